// The frame's CPU budget as the engine's walks keep it: a drawing or an
// entering whose shape costs exponential time stops where the budget is
// spent, and leaves the matrix stacks, the frame buffer and the nodes'
// running state as a whole walk would. The budget reads a clock the test
// moves (a millisecond a look), so whether a walk goes over depends on
// its work alone.

#include "EffectsTestSupport.h"

#include "CCDirector.h"
#include "EAGL/GLDriverThreads.h"
#include "Foundation/CallDeadline.h"
#include "ProcessAllocator/HeapCount.h"
#include "kmath/GL/kmGL.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCSprite.h"
#include "support/FrameBudget.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <GLES2/gl2.h>

#include <vector>

using namespace talvo2d;
using namespace effectstest;

namespace {

double s_clockNow = 0;
double steppedClock() { return s_clockNow += 0.001; }

// A sprite that counts its draws.
class CountedSprite : public CCSprite {
public:
    static CountedSprite* make(CCTexture2D* texture)
    {
        CountedSprite* s = new CountedSprite();
        s->initWithTexture(texture);
        s->autorelease();
        return s;
    }
    void draw() override
    {
        ++draws;
        CCSprite::draw();
    }
    static unsigned long draws;
};
unsigned long CountedSprite::draws = 0;

// One sprite drawn 2^levels times at a depth of 2 * levels: at each level a
// sprite holds two render textures whose sprite is the level below.
CCSprite* sharedSprite(CCTexture2D* texture, int levels)
{
    CCSprite* below = CountedSprite::make(texture);
    for (int k = 0; k < levels; ++k) {
        CCSprite* above = CCSprite::createWithTexture(texture);
        for (int j = 0; j < 2; ++j) {
            CCRenderTexture* rt = CCRenderTexture::create(4, 4);
            rt->setSprite(below);
            above->addChild(rt);
        }
        below = above;
    }
    return below;
}

// A scene entered 2^levels times: each level a scene holding two
// transitions whose incoming scene is the level below. The bottom scene
// holds a layer that takes touches.
CCScene* sharedScenes(int levels, CCLayer** touched)
{
    CCScene* below = CCScene::create();
    CCLayer* layer = CCLayer::create();
    layer->setTouchEnabled(true);
    below->addChild(layer);
    *touched = layer;
    for (int k = 0; k < levels; ++k) {
        CCScene* above = CCScene::create();
        for (int j = 0; j < 2; ++j) above->addChild(CCTransitionFade::create(1, below));
        below = above;
    }
    return below;
}

GLint boundFramebuffer()
{
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

class FrameBudgetWalks : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        s_clockNow = 0;
        CountedSprite::draws = 0;
        setFrameBudgetClock(&steppedClock);
        texture = newPlainTexture(4, 4, Rgba{255, 0, 0, 255});
    }
    void TearDown() override
    {
        if (texture) texture->release();
        setFrameBudget(0);
        setFrameBudgetClock(nullptr);
        EffectsTest::TearDown();
    }
    CCTexture2D* texture = nullptr;
};

}  // namespace

// Without a budget the shared sprite is drawn once per way down to it;
// with one, a tree that would draw it 2^24 times stops within the budget,
// and the frame is told over. Either way the model-view and projection
// stacks, the frame buffer and the viewport are as before the frame.
TEST_F(FrameBudgetWalks, ASpriteSharedByRenderTexturesIsDrawnWithinTheBudget)
{
    const struct {
        int levels;
        double budget;  // seconds of the test's clock; 0: none
        bool over;
    } rows[] = {{5, 0, false}, {5, 1.0, false}, {24, 1.0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.levels);
        CountedSprite::draws = 0;
        CCSprite* top = sharedSprite(texture, row.levels);
        setFrameBudget(row.budget);
        const size_t modelview = kmGLSaveStacks().modelview.size();
        const size_t projection = kmGLSaveStacks().projection.size();
        const GLint fbo = boundFramebuffer();
        GLint viewport[4], viewportAfter[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        frameWorkBegins();
        talvotest::drawNode(top);
        EXPECT_EQ(frameWorkEnds(), row.over);
        if (row.over)
            EXPECT_LT(CountedSprite::draws, 100000u) << "drawn past the budget";
        else
            EXPECT_EQ(CountedSprite::draws, 1ul << row.levels);
        EXPECT_EQ(kmGLSaveStacks().modelview.size(), modelview);
        EXPECT_EQ(kmGLSaveStacks().projection.size(), projection);
        EXPECT_EQ(boundFramebuffer(), fbo) << "a render texture's begin was left open";
        glGetIntegerv(GL_VIEWPORT, viewportAfter);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewportAfter[i], viewport[i]);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The next frame starts afresh.
        EXPECT_FALSE(frameBudgetSpent());
    }
}

// Entering 16 levels of transitions that share their incoming scene stops
// at the budget: nodes the walk reached are running, the rest are not,
// and none of those took touches. Leaving afterwards (the package's stop,
// outside any frame) takes every node off the stage and out of the touch
// dispatcher.
TEST_F(FrameBudgetWalks, EnteringSharedScenesStopsAtTheBudgetAndEverythingLeaves)
{
    CCLayer* layer = nullptr;
    CCScene* top = sharedScenes(16, &layer);
    CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher();
    setFrameBudget(1.0);
    frameWorkBegins();
    top->onEnter();
    top->onEnterTransitionDidFinish();
    EXPECT_TRUE(frameWorkEnds()) << "16 levels entered within the budget";
    EXPECT_EQ(touches->findHandler(layer) != nullptr, layer->isRunning())
        << "the layer takes touches exactly when it is on the stage";
    top->onExitTransitionDidStart();
    top->onExit();
    top->cleanup();
    EXPECT_FALSE(top->isRunning());
    EXPECT_FALSE(layer->isRunning());
    EXPECT_EQ(touches->findHandler(layer), nullptr);
}

// The walks' question is also the running call's deadline: yes once the
// call that started the walk is past it (looked at every few hundred
// asks), for as long as that call runs; the next call's walks go on.
TEST_F(FrameBudgetWalks, ACallsDeadlineEndsOnlyTheWalksOfThatCall)
{
    bool passed = false;
    {
        sdk::CallDeadlineScope call([&passed] { return passed; });
        for (int i = 0; i < 1000; ++i) ASSERT_FALSE(frameBudgetSpent());
        passed = true;
        int asks = 1;
        while (!frameBudgetSpent()) ASSERT_LT(++asks, 1000) << "the deadline was not seen";
        EXPECT_TRUE(frameBudgetSpent());
        EXPECT_TRUE(frameBudgetSpent());
    }
    EXPECT_FALSE(frameBudgetSpent()) << "the call that ran out of time is over";
    sdk::CallDeadlineScope next([] { return false; });
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(frameBudgetSpent());
}

// The walks' question is every budget of the package's: once its memory
// went past its limit (the heap's watch passed), the walks of its frame
// stop within a look's asks and the frame is not told over its time, and a
// call's question (the sdk's callDeadlinePassed, which the engine's long
// loops ask) says yes too; outside any frame or call (a stop) the walks go
// on. With the watch set again, the next frame's walks go on.
TEST_F(FrameBudgetWalks, ThePackagesMemoryEndsTheWalksOfItsFramesAndCalls)
{
    // A package's count, and a block made as its work (its thread counts
    // for it while it makes it).
    sdk::startHeapCount();
    setFrameBudget(1000.0);
    sdk::watchHeap(sdk::heapCountedBytes() + (int64_t(4) << 20));
    const bool counting = sdk::countHeapOnThisThread(true);
    std::vector<char> held(size_t(16) << 20, 'x');
    sdk::countHeapOnThisThread(counting);
    ASSERT_TRUE(sdk::heapWatchPassed());
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(frameBudgetSpent()) << "outside any frame or call";
    EXPECT_FALSE(sdk::callDeadlinePassed());

    frameWorkBegins();
    int asks = 1;
    while (!frameBudgetSpent()) ASSERT_LT(++asks, 1000) << "the memory was not seen";
    EXPECT_TRUE(frameBudgetSpent());
    {
        sdk::CallDeadlineScope call([] { return false; });
        EXPECT_TRUE(sdk::callDeadlinePassed()) << "a call of the package past its memory limit";
    }
    EXPECT_FALSE(frameWorkEnds()) << "the frame is not over its time";

    sdk::watchHeap(INT64_MAX);
    frameWorkBegins();
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(frameBudgetSpent());
    EXPECT_FALSE(frameWorkEnds());
    sdk::endHeapCount();
}

// The count of the driver's work is the package's. A look inside a call
// charges the call what the driver's threads spent since this thread last
// looked; drawing that no call counted (a stopped package's last drawing,
// drawn in its stop's wait) is no later call's. A package's start sets the
// mark afresh, and a stop takes what was left since its last look: either
// way the next look is charged only its own work. On the real clocks: the
// rows compare what a look was charged with what the driver spent on the
// uncounted drawing, never with a fixed time.
TEST_F(EffectsTest, TheDriversWorkBeforeAPackagesStartIsChargedToNoCallOfIt)
{
    CCLayerColor* layer = CCLayerColor::create(ccc4(20, 90, 160, 255));
    stage()->addChild(layer);
    double charged = 0;
    auto lookInACall = [&charged] {
        charged = 0;
        sdk::CallDeadlineScope call([] { return false; }, [&charged](double seconds) { charged += seconds; });
        EXPECT_TRUE(drawingLook());
    };
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken at the stop" : "set afresh at the start");
        // The package's call looks: the mark is where it looked.
        lookInACall();
        // Drawing outside any call, waited for: nobody's count.
        const double before = sdk::glDriverCPUSeconds();
        for (int i = 0; i < 3000; ++i) layer->visit();
        glFinish();
        const double driver = sdk::glDriverCPUSeconds() - before;
        if (!(driver > 0)) GTEST_SKIP() << "the driver draws on no thread of its own here";
        if (taken) {
            EXPECT_GE(drawingCountTaken(), driver) << "the stop takes what was drawn since its package's last look";
        } else {
            drawingCountBegins();
        }
        lookInACall();
        EXPECT_LT(charged, driver / 2) << "the next call is charged " << charged << " s of the " << driver
                                       << " s the driver spent before it";
    }
    layer->removeFromParentAndCleanup(true);
}
