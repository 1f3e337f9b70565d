/*
 * Tests the director with the parts around it: how the view fits a design size into a frame, how
 * the display link's interval follows the rates nodes ask for, the scene stack, ending and
 * starting again, and one frame drawn and read back. The director is a shared object that syncEnd
 * discards and sharedDirector makes afresh, so a pointer taken before an end must not be used
 * after it. Most of the frame tests move a stepped clock through the run loop instead of waiting
 * in real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "CCDisplayLinkDirector.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "QuartzCore/CADisplayLink.h"
#include "RuntimeTestSupport.h"
#include "UIKit/UIScreen.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;

namespace {

// A node asking for a given frame rate.
CCNode* nodeWithFPS(double fps)
{
    CCNode* node = CCNode::create();
    node->setFPS((float)fps);
    return node;
}

// A rectangle of its content size in one colour, drawn with the built-in
// uniform-colour program from client memory.
class ColourRect : public CCNode
{
public:
    // The node is autoreleased, so it lasts only if a parent takes it before the pool is emptied.
    // The shader cache has to be usable by now, because the program is looked up here and not in
    // draw.
    static ColourRect* make(const CCRect& rect, const ccColor4F& colour)
    {
        ColourRect* node = new ColourRect();
        node->init();
        node->autorelease();
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        node->m_tColour = colour;
        node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor));
        return node;
    }
    void draw() override
    {
        CCGLProgram* program = getShaderProgram();
        ASSERT_NE(nullptr, program);
        program->use();
        program->setUniformsForBuiltins();
        // Passes the address of r as an array of four floats, which relies on the colour's r, g, b
        // and a lying next to each other in that order.
        program->setUniformLocationWith4fv(program->getUniformLocationForName("u_color"), &m_tColour.r, 1);
        program->setUniformLocationWith1f(program->getUniformLocationForName("u_pointSize"), 1.0f);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
        const CCSize& s = getContentSize();
        // The corners run bottom left, bottom right, top left, top right, the order in which a
        // four-vertex strip forms a rectangle. GL reads this local array during glDrawArrays, so
        // the draw must happen before the function returns.
        GLfloat vertices[] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        CC_INCREMENT_GL_DRAWS(1);
    }
    ccColor4F m_tColour;
};

// The resolution policies on a 640 x 1136 frame with a 640 x 960 design.
class PolicyView : public CCEGLViewProtocol
{
public:
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

TEST(GLViewProtocol, ResolutionPoliciesOn640x1136)
{
    CCPoolManager::sharedPoolManager()->push();
    struct Case {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        CCRect viewport;
        CCSize visible;
        CCPoint origin;
        // The axis ratios are 640 / 640 = 1 and 1136 / 960 = 1.18333. No-border takes the larger:
        // the viewport is 640 * 1.18333 = 757.333 wide and starts at (640 - 757.333) / 2 =
        // -58.667, which is 49.58 design units hidden on the left. Show-all takes the smaller and
        // leaves (1136 - 960) / 2 = 88 below. Exact-fit scales each axis by itself. Keep-height
        // widens or narrows the design to 640 / 1.18333, rounded up to 541.
        CCSize design;
    } cases[] = {
        {kResolutionNoBorder, 1.18333f, 1.18333f, CCRectMake(-58.6667f, 0, 757.333f, 1136), CCSizeMake(540.845f, 960),
         ccp(49.5775f, 0), CCSizeMake(640, 960)},
        {kResolutionShowAll, 1, 1, CCRectMake(0, 88, 640, 960), CCSizeMake(640, 960), ccp(0, 0), CCSizeMake(640, 960)},
        {kResolutionExactFit, 1, 1.18333f, CCRectMake(0, 0, 640, 1136), CCSizeMake(640, 960), ccp(0, 0),
         CCSizeMake(640, 960)},
        {kResolutionKeepHeight, 1.18333f, 1.18333f, CCRectMake(0.0f, 0, 640.18f, 1136), CCSizeMake(541, 960), ccp(0, 0),
         CCSizeMake(541, 960)},
    };
    for (const Case& k : cases) {
        PolicyView view;
        view.setFrameSize(640, 1136);
        view.setDesignResolutionSize(640, 960, k.policy);
        SCOPED_TRACE(k.policy);
        EXPECT_NEAR(k.scaleX, view.getScaleX(), 1e-4);
        EXPECT_NEAR(k.scaleY, view.getScaleY(), 1e-4);
        EXPECT_NEAR(k.viewport.origin.x, view.getViewPortRect().origin.x, 0.1);
        EXPECT_NEAR(k.viewport.origin.y, view.getViewPortRect().origin.y, 0.1);
        // The width gets a wider tolerance than the other values; rounding the design width up to
        // 541 makes the keep-height viewport 640.18 wide, slightly more than the frame.
        EXPECT_NEAR(k.viewport.size.width, view.getViewPortRect().size.width, 0.2);
        EXPECT_NEAR(k.viewport.size.height, view.getViewPortRect().size.height, 0.1);
        EXPECT_NEAR(k.visible.width, view.getVisibleSize().width, 0.1);
        EXPECT_NEAR(k.visible.height, view.getVisibleSize().height, 0.1);
        EXPECT_NEAR(k.origin.x, view.getVisibleOrigin().x, 0.1);
        EXPECT_NEAR(k.origin.y, view.getVisibleOrigin().y, 0.1);
        EXPECT_FLOAT_EQ(k.design.width, view.getDesignResolutionSize().width);
        EXPECT_FLOAT_EQ(k.design.height, view.getDesignResolutionSize().height);
        // The director's window follows the design resolution.
        EXPECT_FLOAT_EQ(k.design.width, CCDirector::sharedDirector()->getWinSize().width);
    }
    PolicyView zero;
    zero.setFrameSize(640, 1136);
    // A design width of 0 is refused as a whole: the design size stays that of the frame and the
    // policy stays unset.
    zero.setDesignResolutionSize(0, 960, kResolutionShowAll);
    EXPECT_FLOAT_EQ(640, zero.getDesignResolutionSize().width);
    EXPECT_FLOAT_EQ(1136, zero.getDesignResolutionSize().height);
    EXPECT_EQ(kResolutionUnKnown, zero.getResolutionPolicy());
    CCPoolManager::sharedPoolManager()->pop();
}

// Frame-driven director tests: a stepped clock, the test application and
// a display link on this thread's run loop.
class DirectorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sdk::Clock::useSteppedClock(); }
    static void TearDownTestSuite() { sdk::Clock::useRealClock(); }
    // Ends the shared director so that the next test starts with a fresh one, then advances the
    // run loop to let work still waiting there run first.
    void TearDown() override
    {
        CCDirector::sharedDirector()->syncEnd();
        NSRunLoop::currentRunLoop()->advanceBy(0.1);
    }
    // Frames the director drew while the run loop ran for seconds.
    unsigned int runFor(double seconds)
    {
        // The count belongs to the director that is current at the start. If it ends meanwhile,
        // the new one counts from 0 and the unsigned difference means nothing, so ignore the
        // result in such a case.
        unsigned int before = CCDirector::sharedDirector()->getTotalFrames();
        NSRunLoop::currentRunLoop()->advanceBy(seconds);
        return CCDirector::sharedDirector()->getTotalFrames() - before;
    }
    int frameInterval()
    {
        CADisplayLink* link = CCDirectorCaller::sharedDirectorCaller()->displayLink();
        // -1 means that there is no display link, a value no real interval can have.
        return link ? link->frameInterval() : -1;
    }
};

TEST_F(DirectorTest, DisplayLinkFollowsTheHighestRateOnStage)
{
    testApplication()->run();
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::create();
    scene->addChild(nodeWithFPS(4));
    director->runWithScene(scene);
    // Throws away the lines logged so far, so that the search at the end sees only what this
    // test's rate changes wrote.
    takeLogLines();

    runFor(1.0);
    // The link ticks 60 times a second and the interval is the number of ticks per frame: 60 / 4 =
    // 15, and likewise 2 for a rate of 30 and 1 for 60.
    EXPECT_EQ(15, frameInterval());
    EXPECT_NEAR(4u, runFor(1.0), 1u);

    CCNode* thirty = nodeWithFPS(30);
    scene->addChild(thirty);
    // A higher rate takes effect as soon as the node joins the stage, with no frame in between.
    EXPECT_EQ(2, frameInterval());
    EXPECT_NEAR(30u, runFor(1.0), 1u);

    CCNode* sixty = nodeWithFPS(60);
    scene->addChild(sixty);
    EXPECT_EQ(1, frameInterval());
    EXPECT_NEAR(60u, runFor(1.0), 1u);

    sixty->removeFromParent();
    // After a removal the highest remaining rate has to be found again by walking the nodes, which
    // takes place while frames run; hence the wait before the check.
    runFor(0.1);
    EXPECT_EQ(2, frameInterval());
    thirty->removeFromParent();
    runFor(0.5);
    EXPECT_EQ(15, frameInterval());

    bool saw30 = false;
    bool saw4 = false;
    for (const std::string& line : takeLogLines()) {
        // The 30 comes from the walk after the 60 node left, the 4 from the walk after the 30 node
        // left.
        saw30 |= line.find("[DYNAMIC FPS]  traverseFPS finished, highest fps is: 30.000000") != std::string::npos;
        saw4 |= line.find("[DYNAMIC FPS]  traverseFPS finished, highest fps is: 4.000000") != std::string::npos;
    }
    EXPECT_TRUE(saw30);
    EXPECT_TRUE(saw4);
}

TEST_F(DirectorTest, LoweringARateWaitsForTheEndOfThePass)
{
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::create();
    CCNode* node = nodeWithFPS(30);
    scene->addChild(node);
    director->runWithScene(scene);
    testApplication()->run();
    runFor(0.5);
    EXPECT_EQ(2, frameInterval());
    node->setFPS(10);
    EXPECT_TRUE(director->isTraverseRequested());
    // Lowering the rate only asks for a walk over the nodes, as another node might still need 30.
    // The interval stays at 2 until that walk ends, then becomes 60 / 10 = 6.
    EXPECT_EQ(2, frameInterval());
    runFor(0.5);
    EXPECT_EQ(6, frameInterval());
    // A rate of none is refused: the node keeps its 10, and the interval
    // in force stays.
    node->setFPS(0);
    scene->setFPS(-5);
    EXPECT_EQ(10.0, node->getFPS());
    EXPECT_FALSE(director->isTraverseRequested());
    runFor(0.5);
    EXPECT_EQ(6, frameInterval());
    EXPECT_NEAR(1.0 / 10, director->getAnimationInterval(), 1e-6);
}

TEST_F(DirectorTest, FrameIntervalsForRates)
{
    const struct {
        double seconds;
        int interval;
    } cases[] = {{1 / 60.0, 1}, {1 / 45.0, 1}, {1 / 30.0, 2}, {1 / 24.0, 2}, {1 / 20.0, 3},
                 {1 / 4.0, 15}, {1.0, 60}, {1 / 120.0, 1}, {0.0, 1}, {10.0, 60}};
    for (const auto& k : cases) {
        EXPECT_EQ(k.interval, CCDirectorCaller::frameIntervalForSeconds(k.seconds)) << k.seconds;
    }
}

TEST_F(DirectorTest, SceneStackOperations)
{
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* first = CCScene::create();
    director->runWithScene(first);
    // A scene change is carried out by a frame, so the test runs the loop before asking which
    // scene is running.
    runFor(0.3);
    CCScene* second = CCScene::create();
    EXPECT_EQ(first, director->getRunningScene());
    director->pushScene(second);
    runFor(0.3);
    EXPECT_EQ(second, director->getRunningScene());
    EXPECT_TRUE(first->retainCount() >= 1);
    // The stack holds two scenes, so a level of 5 is already satisfied and nothing is popped.
    director->popToSceneStackLevel(5);
    EXPECT_EQ(second, director->getRunningScene());
    director->popScene();
    runFor(0.3);
    EXPECT_EQ(first, director->getRunningScene());
    EXPECT_FALSE(director->isPaused());
    director->pause();
    // Pausing slows the director to four frames a second instead of stopping it.
    EXPECT_NEAR(0.25, director->getAnimationInterval(), 1e-9);
    director->resume();
    EXPECT_FALSE(director->isPaused());
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirectorAndAFreshOneWorks)
{
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(CCScene::create());
    testApplication()->run();
    runFor(0.2);
    // With no scene left beneath it, this pop ends the director during the next frames. The old
    // pointer is not used from here on; sharedDirector returns a new one with no scene and a frame
    // count of 0.
    director->popScene();
    runFor(0.1);
    CCDirector* fresh = CCDirector::sharedDirector();
    EXPECT_EQ(0u, fresh->getTotalFrames());
    EXPECT_EQ(nullptr, fresh->getRunningScene());
    fresh->runWithScene(CCScene::create());
    // The application is run again because the fresh director does not draw until it has been
    // started.
    testApplication()->run();
    runFor(0.5);
    EXPECT_GT(fresh->getTotalFrames(), 0u);
}

TEST_F(DirectorTest, SyncEndFromAnotherThreadWhileFramesRun)
{
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::create();
    for (int i = 0; i < 50; i++) {
        CCNode* node = CCNode::create();
        node->scheduleUpdate();
        scene->addChild(node);
    }
    director->runWithScene(scene);
    // Empties the pool that took the new scene and nodes, so their autoreleased references are
    // gone before other threads start and the tree is kept alive by the director alone.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();

    std::atomic<bool> stop(false);
    std::atomic<int> passes(0);
    std::thread frames([&] {
        while (!stop.load()) {
            // The shared director is looked up anew on each pass, so the loop holds no pointer
            // across the end that the other thread brings about.
            CCDisplayLinkDirector::mainLoopOfSharedDirector();
            passes++;
        }
    });
    // Waits for 20 passes so that the end really falls among running frames. The second wait, for
    // 20 more, makes sure that passes also ran after it.
    while (passes.load() < 20) {
        std::this_thread::yield();
    }
    std::thread ender([] { CCDirector::sharedDirector()->syncEnd(); });
    ender.join();
    int after = passes.load();
    while (passes.load() < after + 20) {
        std::this_thread::yield();
    }
    stop = true;
    // The thread uses stop and passes by reference, so it has to be joined before they go out of
    // scope.
    frames.join();

    // The passes after the end ran on a fresh, empty director.
    CCDirector* fresh = CCDirector::sharedDirector();
    EXPECT_EQ(nullptr, fresh->getRunningScene());
}

TEST_F(DirectorTest, HeadlessFrameDrawnWithTheBuiltInShaders)
{
    std::string reason;
    if (!sdk::glAvailable(&reason)) {
        GTEST_SKIP() << "no headless GL: " << reason;
    }
    EAGLView* eagl = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x81A5, false, nullptr, false, 0);
    ASSERT_NE(nullptr, eagl);
    // Takes a reference of the test's own, so that the view lasts through syncEnd below; the
    // release at the end gives it back.
    eagl->retain();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->refreshFrameSizeFromPlatformView();
    EXPECT_FLOAT_EQ(640, view->getFrameSize().width);
    EXPECT_FLOAT_EQ(1136, view->getFrameSize().height);

    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(640, 960, kResolutionShowAll);
    eagl->layoutSubviews();

    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    // The hook writes to this function's locals by reference, so the previous hook must be back in
    // place before they go. Each presented frame replaces the one before, and the checks see the
    // last.
    sdk::PresentHook previous = sdk::setPresentHook([&](const sdk::PresentedFrame& frame) {
        pixels = frame.readPixels();
        width = frame.width();
        height = frame.height();
    });

    CCScene* scene = CCScene::create();
    scene->addChild(ColourRect::make(CCRectMake(0, 0, 640, 960), ccc4f(1, 0, 0, 1)));
    scene->addChild(ColourRect::make(CCRectMake(160, 240, 320, 480), ccc4f(0, 0, 1, 1)));
    director->runWithScene(scene);
    director->drawScene();
    director->drawScene();
    sdk::setPresentHook(previous);

    ASSERT_EQ(640, width);
    ASSERT_EQ(1136, height);
    ASSERT_EQ((size_t)width * height * 4, pixels.size());
    // Rows top first; show-all leaves 88-pixel black bars above and below.
    auto at = [&](int x, int yFromTop) { return &pixels[((size_t)yFromTop * width + x) * 4]; };
    const uint8_t* bar = at(320, 40);
    EXPECT_EQ(0, bar[0]);
    EXPECT_EQ(0, bar[2]);
    const uint8_t* red = at(20, 120);
    EXPECT_NEAR(255, red[0], 1);
    EXPECT_NEAR(0, red[2], 1);
    // The blue rectangle spans 320 to 800 design units from the top edge's 88-pixel bar downwards
    // as 328 to 808 pixels, so y 568 is its middle. The red sample at (20, 120) lies below the bar
    // and left of the blue, which starts at x 160.
    const uint8_t* blue = at(320, 568);
    EXPECT_NEAR(0, blue[0], 1);
    EXPECT_NEAR(255, blue[2], 1);
    // The blue rectangle's edges: design x 160 is pixel 160.
    EXPECT_NEAR(255, at(158, 568)[0], 1);
    // Two pixels to either side of the edge at 160 are tested, so a shift or a wrong scale of more
    // than that shows up.
    EXPECT_NEAR(255, at(162, 568)[2], 1);

    // The director is ended before the test gives up its view; TearDown calling syncEnd once more
    // then acts on a fresh director.
    director->syncEnd();
    eagl->release();
}

}  // namespace
