// Scene transitions under a running director: the scene events and the
// hand-over, what each transition does to its scenes, its refusals, and
// touch delivery around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EAGL/EAGLContext.h"
#include "MenuStage.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "ImageIO/ImageCodec.h"
#include "LogCapture.h"
#include "cocoa/CCPoolManager.h"
#include "effects/CCGrid.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "layers_scenes_transitions_nodes/CCTransitionPageTurn.h"
#include "layers_scenes_transitions_nodes/CCTransitionProgress.h"
#include "touch_dispatcher/CCTouchDelegate.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;
using actiontest::Transcript;

namespace {

// A scene that writes its events down and shows one colour.
class Recorder : public CCScene {
public:
    // Builds a scene with one colour layer, so that a transition has something to draw. The object
    // is autoreleased: a caller that needs it after the current pool is popped must retain it, as
    // SetUp does. Name and transcript are set after init, so nothing run from init may write a
    // line.
    static Recorder* make(const std::string& name, Transcript* out, ccColor4B colour)
    {
        Recorder* r = new Recorder();
        r->init();
        r->m_name = name;
        r->m_out = out;
        r->addChild(CCLayerColor::create(colour));
        r->autorelease();
        return r;
    }
    void onEnter() override
    {
        // In these handlers the base class runs first, so a line is written once the scene has
        // dealt with the event itself. The tests compare the lines word for word, and their order
        // is part of what is checked.
        CCScene::onEnter();
        m_out->add(m_name + " enter");
    }
    // "entered" marks the end of the transition. "enter" comes earlier, from onEnter, when the
    // transition starts showing the scene.
    void onEnterTransitionDidFinish() override
    {
        CCScene::onEnterTransitionDidFinish();
        m_out->add(m_name + " entered");
    }
    // "leaving" is written while the scene is still on screen under the transition; "exit" follows
    // once the transition is over.
    void onExitTransitionDidStart() override
    {
        CCScene::onExitTransitionDidStart();
        m_out->add(m_name + " leaving");
    }
    void onExit() override
    {
        CCScene::onExit();
        m_out->add(m_name + " exit");
    }
    void cleanup() override
    {
        CCScene::cleanup();
        m_out->add(m_name + " cleanup");
    }

private:
    std::string m_name;
    // Borrowed, not owned. The transcript must outlive the scene, since exit and cleanup lines can
    // come long after the scene was made.
    Transcript* m_out = nullptr;
};

// Counts the touches that reach it.
class Finger : public CCObject, public CCTouchDelegate {
public:
    // Returning true claims the touch. A targeted delegate gets the matching end only for a touch
    // it has claimed, so with false here ended would stay at 0.
    bool ccTouchBegan(CCTouch*, CCEvent*) override
    {
        ++began;
        return true;
    }
    void ccTouchEnded(CCTouch*, CCEvent*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

using Make = std::function<CCTransitionScene*(float, CCScene*)>;

// The name goes into the failure trace. The maker is a function rather than a ready object,
// because a transition has to be created while the scene it leaves is the running one.
struct Kind {
    const char* name;
    Make make;
};

// Every transition a script can run, made the way its two-argument
// create makes it.
const std::vector<Kind>& everyTransition()
{
    // Built once, on the first call. The page turn is listed twice because its create also takes a
    // direction. A new transition has to be added here to be covered by the test that looks for
    // scenes left moved, scaled or turned.
    static const std::vector<Kind> kinds = {
        {"RotoZoom", [](float t, CCScene* s) { return CCTransitionRotoZoom::create(t, s); }},
        {"JumpZoom", [](float t, CCScene* s) { return CCTransitionJumpZoom::create(t, s); }},
        {"MoveInL", [](float t, CCScene* s) { return CCTransitionMoveInL::create(t, s); }},
        {"MoveInR", [](float t, CCScene* s) { return CCTransitionMoveInR::create(t, s); }},
        {"MoveInT", [](float t, CCScene* s) { return CCTransitionMoveInT::create(t, s); }},
        {"MoveInB", [](float t, CCScene* s) { return CCTransitionMoveInB::create(t, s); }},
        {"SlideInL", [](float t, CCScene* s) { return CCTransitionSlideInL::create(t, s); }},
        {"SlideInR", [](float t, CCScene* s) { return CCTransitionSlideInR::create(t, s); }},
        {"SlideInT", [](float t, CCScene* s) { return CCTransitionSlideInT::create(t, s); }},
        {"SlideInB", [](float t, CCScene* s) { return CCTransitionSlideInB::create(t, s); }},
        {"ShrinkGrow", [](float t, CCScene* s) { return CCTransitionShrinkGrow::create(t, s); }},
        {"FlipX", [](float t, CCScene* s) { return CCTransitionFlipX::create(t, s); }},
        {"FlipY", [](float t, CCScene* s) { return CCTransitionFlipY::create(t, s); }},
        {"FlipAngular", [](float t, CCScene* s) { return CCTransitionFlipAngular::create(t, s); }},
        {"ZoomFlipX", [](float t, CCScene* s) { return CCTransitionZoomFlipX::create(t, s); }},
        {"ZoomFlipY", [](float t, CCScene* s) { return CCTransitionZoomFlipY::create(t, s); }},
        {"ZoomFlipAngular", [](float t, CCScene* s) { return CCTransitionZoomFlipAngular::create(t, s); }},
        {"Fade", [](float t, CCScene* s) { return CCTransitionFade::create(t, s); }},
        {"CrossFade", [](float t, CCScene* s) { return CCTransitionCrossFade::create(t, s); }},
        {"TurnOffTiles", [](float t, CCScene* s) { return CCTransitionTurnOffTiles::create(t, s); }},
        {"SplitCols", [](float t, CCScene* s) { return CCTransitionSplitCols::create(t, s); }},
        {"SplitRows", [](float t, CCScene* s) { return CCTransitionSplitRows::create(t, s); }},
        {"FadeTR", [](float t, CCScene* s) { return CCTransitionFadeTR::create(t, s); }},
        {"FadeBL", [](float t, CCScene* s) { return CCTransitionFadeBL::create(t, s); }},
        {"FadeUp", [](float t, CCScene* s) { return CCTransitionFadeUp::create(t, s); }},
        {"FadeDown", [](float t, CCScene* s) { return CCTransitionFadeDown::create(t, s); }},
        {"PageTurn", [](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, false); }},
        {"PageTurnBack", [](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, true); }},
        {"ProgressRadialCCW", [](float t, CCScene* s) { return CCTransitionProgressRadialCCW::create(t, s); }},
        {"ProgressRadialCW", [](float t, CCScene* s) { return CCTransitionProgressRadialCW::create(t, s); }},
        {"ProgressHorizontal", [](float t, CCScene* s) { return CCTransitionProgressHorizontal::create(t, s); }},
        {"ProgressVertical", [](float t, CCScene* s) { return CCTransitionProgressVertical::create(t, s); }},
        {"ProgressInOut", [](float t, CCScene* s) { return CCTransitionProgressInOut::create(t, s); }},
        {"ProgressOutIn", [](float t, CCScene* s) { return CCTransitionProgressOutIn::create(t, s); }},
    };
    return kinds;
}

const ccColor4B kRed = {200, 40, 40, 255};
const ccColor4B kBlue = {40, 40, 200, 255};

class Transitions : public actiontest::MenuStage {
protected:
    void SetUp() override
    {
        MenuStage::SetUp();
        // When the base set-up skips the test, nothing is made and a and b stay null. TearDown
        // still runs then, which is why it tests both pointers before releasing them.
        if (IsSkipped()) return;
        // No test here reads the presented frames: reading each one back
        // would only slow the run.
        sdk::setPresentHook(nullptr);
        a = Recorder::make("A", &out, kRed);
        b = Recorder::make("B", &out, kBlue);
        // The fixture's own references. They let a test read the position or visibility of a scene
        // that the director has already dropped.
        a->retain();
        b->retain();
        director->replaceScene(a);
        // The frame makes A the running scene. Taking the transcript afterwards throws away the
        // lines this caused, so a test starts with an empty one.
        frame();
        out.take();
    }
    void TearDown() override
    {
        if (a) a->release();
        if (b) b->release();
        MenuStage::TearDown();
    }
    // Frames of dt until the director runs `until`; the frames it took, or
    // -1 when it never came.
    int runUntil(CCScene* until, float dt = 0.1f, int limit = 100)
    {
        // A frame is run before the check, so the smallest result is 1. With the defaults the
        // limit is 100 frames of 0.1, which is ten seconds of scene time; a transition longer than
        // dt times limit gives -1 even if it works.
        for (int i = 1; i <= limit; ++i) {
            frame(dt);
            if (director->getRunningScene() == until) return i;
        }
        return -1;
    }
    Recorder* a = nullptr;
    Recorder* b = nullptr;
};

// Follows one hand-over from start to end. The transcript is taken twice, so the events of the
// start and those of the end are checked apart, and an event sent in the wrong half fails the
// test.
TEST_F(Transitions, ReplaceHandsOverAndSendsTheOutgoingSceneItsEventsLate)
{
    CCTransitionScene* t = CCTransitionFade::create(1.0f, b);
    ASSERT_NE(nullptr, t);
    director->replaceScene(t);
    frame();
    // While it runs, the transition is itself the running scene. A has been told that it is
    // leaving but has not exited, since it is still being drawn, and touch dispatch is off until
    // the end.
    EXPECT_EQ(t, director->getRunningScene());
    EXPECT_EQ("A leaving; B enter", out.take());
    EXPECT_FALSE(touches->isDispatchEvents());

    EXPECT_GT(runUntil(b), 0);
    // The outgoing scene exits and is cleaned only when the transition
    // has been replaced; the incoming scene is not entered twice.
    EXPECT_EQ("A exit; B entered; A cleanup", out.take());
    EXPECT_TRUE(touches->isDispatchEvents());
    EXPECT_TRUE(b->isVisible());
}

// Uses a transition that scales and turns the outgoing scene. With a push, A has to come back
// later, so it must not be cleaned and must get its scale, rotation and position back, or popping
// would show it shrunk or tilted.
TEST_F(Transitions, PushLeavesTheOutgoingSceneOnTheStackInPlace)
{
    director->pushScene(CCTransitionRotoZoom::create(0.4f, b));
    ASSERT_GT(runUntil(b, 0.25f), 0);
    // A search rather than an exact match: the other events are free to vary here, and only a
    // cleanup of A would be wrong, since A is still on the stack.
    EXPECT_EQ(std::string::npos, out.take().find("A cleanup"));
    director->popScene();
    frame();
    ASSERT_EQ(a, director->getRunningScene());
    EXPECT_TRUE(a->isVisible());
    EXPECT_FLOAT_EQ(1.0f, a->getScale());
    EXPECT_FLOAT_EQ(0.0f, a->getRotation());
    EXPECT_FLOAT_EQ(0.0f, a->getPosition().x);
}

// Runs the transitions one after another on the same two scenes. Whatever one of them fails to put
// back is caught in its own pass, and the trace names it.
TEST_F(Transitions, EveryTransitionEndsWithBothScenesPutBack)
{
    CCScene* from = a;
    CCScene* to = b;
    for (const Kind& k : everyTransition()) {
        SCOPED_TRACE(k.name);
        CCTransitionScene* t = k.make(0.2f, to);
        ASSERT_NE(nullptr, t);
        director->replaceScene(t);
        // The frame is as long as the transition, so a single step covers its whole length. The
        // remaining frames go to the hand-over and the switch.
        ASSERT_GT(runUntil(to, 0.2f), 0);
        EXPECT_TRUE(touches->isDispatchEvents());
        for (CCScene* s : {from, to}) {
            EXPECT_FLOAT_EQ(1.0f, s->getScale());
            EXPECT_FLOAT_EQ(0.0f, s->getRotation());
            EXPECT_FLOAT_EQ(0.0f, s->getPosition().x);
            EXPECT_FLOAT_EQ(0.0f, s->getPosition().y);
        }
        EXPECT_TRUE(to->isVisible());
        // The scene that carried a grid has it switched off.
        for (CCScene* s : {from, to}) EXPECT_TRUE(!s->getGrid() || !s->getGrid()->isActive());
        // The scene just entered is the running one now, so it becomes the outgoing scene of the
        // next pass. Without the swap the next transition would lead into the running scene and be
        // refused.
        std::swap(from, to);
    }
}

// Checks two things for a choice of transitions: the drawing order, known as soon as the object
// exists, and the place of the incoming scene before any movement. The window is 320 x 480, so a
// move from the left starts at -320 and one from the top at 480. The slides start half a point
// closer, at 319.5 or 479.5.
TEST_F(Transitions, WhereTheIncomingSceneStartsAndWhichSceneIsOnTop)
{
    struct Case {
        Make make;
        float x, y;
        bool inOnTop;
    };
    const std::vector<Case> cases = {
        {[](float t, CCScene* s) { return CCTransitionMoveInL::create(t, s); }, -320, 0, true},
        {[](float t, CCScene* s) { return CCTransitionMoveInR::create(t, s); }, 320, 0, true},
        {[](float t, CCScene* s) { return CCTransitionMoveInT::create(t, s); }, 0, 480, true},
        {[](float t, CCScene* s) { return CCTransitionMoveInB::create(t, s); }, 0, -480, true},
        {[](float t, CCScene* s) { return CCTransitionSlideInL::create(t, s); }, -319.5f, 0, false},
        {[](float t, CCScene* s) { return CCTransitionSlideInR::create(t, s); }, 319.5f, 0, true},
        {[](float t, CCScene* s) { return CCTransitionSlideInT::create(t, s); }, 0, 479.5f, false},
        {[](float t, CCScene* s) { return CCTransitionSlideInB::create(t, s); }, 0, -479.5f, true},
        {[](float t, CCScene* s) { return CCTransitionJumpZoom::create(t, s); }, 320, 0, true},
        {[](float t, CCScene* s) { return CCTransitionTurnOffTiles::create(t, s); }, 0, 0, false},
        {[](float t, CCScene* s) { return CCTransitionFadeTR::create(t, s); }, 0, 0, false},
        {[](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, false); }, 0, 0, false},
        {[](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, true); }, 0, 0, true},
        {[](float t, CCScene* s) { return CCTransitionProgressInOut::create(t, s); }, 0, 0, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CCTransitionScene* t = cases[i].make(1.0f, b);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(cases[i].inOnTop, t->isInSceneOnTop());
        director->replaceScene(t);
        // A frame of no length starts the transition without moving its actions on, so the
        // position read next is the starting one. With a longer frame the scene would already be
        // on its way.
        frame(0);
        EXPECT_FLOAT_EQ(cases[i].x, b->getPosition().x);
        EXPECT_FLOAT_EQ(cases[i].y, b->getPosition().y);
        ASSERT_GT(runUntil(b, 0.5f), 0);
        // Puts A back as the running scene, since the next case again leads into B and would be
        // refused if B were still running.
        director->replaceScene(a);
        frame();
    }
}

// Three transitions in a row, A to B, B to A and A to B, each run to its end before the next is
// made. The grid is looked for on the outgoing scene in the first two and on the transition itself
// in the third.
TEST_F(Transitions, GridSizesFollowTheWindow)
{
    // 320 x 480: twelve rows and 12 * 2/3 = 8 columns of tiles; the page
    // turn's portrait grid is 12 x 16; the split's grid is the transition's.
    director->replaceScene(CCTransitionTurnOffTiles::create(1.0f, b));
    // Two short frames: the first brings the transition in, and by the end of the second its grid
    // must exist. At 0.2 of 1.0 seconds the effect is still far from over, so the grid has not
    // been switched off yet.
    frame(0.1f);
    frame(0.1f);
    ASSERT_NE(nullptr, a->getGrid());
    EXPECT_TRUE(a->getGrid()->getGridSize().equals(CCSizeMake(8, 12)));
    ASSERT_GT(runUntil(b, 0.5f), 0);

    director->replaceScene(CCTransitionPageTurn::create(1.0f, a, false));
    frame(0.1f);
    frame(0.1f);
    ASSERT_NE(nullptr, b->getGrid());
    EXPECT_TRUE(b->getGrid()->getGridSize().equals(CCSizeMake(12, 16)));
    ASSERT_GT(runUntil(a, 0.5f), 0);

    CCTransitionScene* split = CCTransitionSplitCols::create(1.0f, b);
    director->replaceScene(split);
    frame(0.1f);
    frame(0.1f);
    ASSERT_NE(nullptr, split->getGrid());
    // Early in the split the outgoing scene is still the one shown, so the incoming one has to be
    // hidden.
    EXPECT_FALSE(b->isVisible());
    ASSERT_GT(runUntil(b, 0.5f), 0);
}

TEST_F(Transitions, FlipsTakeTheirDefaultOrientation)
{
    struct Case {
        CCTransitionSceneOriented* t;
        tOrientation want;
    };
    // These transitions are created but not run; the orientation is settled by create. The last
    // case passes 5 and expects 5 back, so create must store the given value as it is and not
    // replace it with the default.
    const std::vector<Case> cases = {
        {CCTransitionFlipX::create(1, b), kCCTransitionOrientationRightOver},
        {CCTransitionFlipY::create(1, b), kCCTransitionOrientationUpOver},
        {CCTransitionFlipAngular::create(1, b), kCCTransitionOrientationRightOver},
        {CCTransitionZoomFlipX::create(1, b), kCCTransitionOrientationRightOver},
        {CCTransitionZoomFlipY::create(1, b), kCCTransitionOrientationUpOver},
        {CCTransitionZoomFlipAngular::create(1, b), kCCTransitionOrientationRightOver},
        {CCTransitionFlipX::create(1, b, static_cast<tOrientation>(5)), static_cast<tOrientation>(5)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_NE(nullptr, cases[i].t) << i;
        EXPECT_EQ(cases[i].want, cases[i].t->getOrientation()) << i;
    }
    // A fade keeps only the colour; its layer starts transparent.
    CCTransitionFade* white = CCTransitionFade::create(1, b, ccWHITE);
    ASSERT_NE(nullptr, white);
    EXPECT_EQ(255, white->getFadeColor().r);
    EXPECT_EQ(0, white->getFadeColor().a);
}

// Each refusal must give null and also log its reason, since the two are checked together. A is
// the running scene here, which makes it the forbidden target, and the factories with other
// arguments are tried as well to show that they pass the refusal on.
TEST_F(Transitions, RefusedTransitionsAreNull)
{
    struct Case {
        const char* what;
        std::function<CCTransitionScene*()> make;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no scene", [] { return CCTransitionScene::create(1, nullptr); }, "Argument scene must be non-nil"},
        {"the running scene", [this] { return CCTransitionScene::create(1, a); },
         "Incoming scene must be different from the outgoing scene"},
        {"oriented without scene",
         [] { return CCTransitionSceneOriented::create(1, nullptr, kCCTransitionOrientationLeftOver); },
         "Argument scene must be non-nil"},
        {"flip into itself", [this] { return CCTransitionFlipX::create(1, a); },
         "Incoming scene must be different from the outgoing scene"},
        {"fade without scene", [] { return CCTransitionFade::create(1, nullptr, ccWHITE); },
         "Argument scene must be non-nil"},
        {"page turn into itself", [this] { return CCTransitionPageTurn::create(1, a, true); },
         "Incoming scene must be different from the outgoing scene"},
        {"plain progress", [this] { return CCTransitionProgress::create(1, b); }, "override me - abstract class"},
    };
    // Of the cases above, only the plain progress one is given B, so this count watches that
    // refusal: a scene retained by the failed object and not let go would leave it higher.
    const unsigned int held = b->retainCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so a message logged by one case cannot satisfy the next.
        talvotest::LogCapture log;
        EXPECT_EQ(nullptr, c.make());
        EXPECT_TRUE(log.contains(c.logged));
    }
    // A refused transition keeps nothing of what it was given.
    EXPECT_EQ(held, b->retainCount());
}

TEST_F(Transitions, FinishAndCleanupCalledAgainSwitchOnce)
{
    CCTransitionScene* t = CCTransitionRotoZoom::create(1.0f, b);
    director->replaceScene(t);
    frame(0.1f);
    // Ends the transition long before its 1.0 seconds are up, and twice. A second switch would
    // show as repeated events in the transcript below. The draw after it must cope with a
    // transition that has already finished.
    t->finish();
    t->finish();
    t->draw();
    frame(0.1f);
    frame(0.1f);
    ASSERT_EQ(b, director->getRunningScene());
    EXPECT_EQ("A leaving; B enter; A exit; B entered; A cleanup", out.take());
    // The director has cleaned the transition; a second cleanup does
    // nothing, and the actions it stopped never finish again.
    t->retain();
    t->cleanup();
    // Twenty frames of 0.1 are two seconds, twice the length of the transition, so an action that
    // was still alive would have finished by now and left a line or changed the running scene.
    for (int i = 0; i < 20; ++i) frame(0.1f);
    EXPECT_EQ(b, director->getRunningScene());
    EXPECT_EQ("", out.take());
    t->release();
}

// Transitions that draw the scenes into a texture must still hand over when that texture cannot be
// made. The duration is ten seconds while runUntil is given ten frames of 0.1, so a transition
// that ran its full length would return -1.
TEST_F(Transitions, WithoutRenderTexturesTheSnapshotTransitionsEndAtOnce)
{
    const std::vector<Make> makes = {
        [](float t, CCScene* s) { return CCTransitionCrossFade::create(t, s); },
        [](float t, CCScene* s) { return CCTransitionProgressRadialCW::create(t, s); },
    };
    CCScene* from = a;
    CCScene* to = b;
    for (const Make& make : makes) {
        talvotest::LogCapture log;
        // The limit lies outside the fixture and would carry over into other tests, so it is reset
        // right after the run. Keep fatal assertions out from between set and reset, as they would
        // leave the test with the limit still in place.
        sdk::imagePixelLimit().set(16);
        director->replaceScene(make(10.0f, to));
        // Entered in the first frame, handed over in the next, switched
        // in the third: nowhere near the ten seconds asked for.
        EXPECT_EQ(3, runUntil(to, 0.1f, 10));
        sdk::imagePixelLimit().reset();
        EXPECT_TRUE(touches->isDispatchEvents());
        EXPECT_TRUE(log.contains("no render texture; the transition ends at once"));
        // Ending early must not go on to remove a child that was never added.
        EXPECT_FALSE(log.contains("child not found"));
        std::swap(from, to);
    }
}

// The same touch is made twice, once in the middle of a transition and once after it. The first
// must leave no trace, not even a late delivery when dispatch is switched on again, which is why
// the final counts are exactly 1.
TEST_F(Transitions, TouchesDuringATransitionAreLostAndLaterOnesArrive)
{
    Finger* finger = new Finger();
    touches->addTargetedDelegate(finger, 0, true);
    // Gives the dispatcher a frame with the new delegate before the transition starts. The removal
    // below is likewise followed by a frame before the test gives up its own reference, as Finger
    // is not autoreleased.
    frame();
    director->replaceScene(CCTransitionSlideInL::create(1.0f, b));
    frame(0.1f);
    touchDown(100, 100);
    frame(0.1f);
    touchUp(100, 100);
    frame(0.1f);
    EXPECT_EQ(0, finger->began);
    ASSERT_GT(runUntil(b, 0.25f), 0);
    touchDown(100, 100);
    frame(0.1f);
    touchUp(100, 100);
    frame(0.1f);
    EXPECT_EQ(1, finger->began);
    EXPECT_EQ(1, finger->ended);
    touches->removeDelegate(finger);
    frame();
    finger->release();
}

// Creates transitions that never reach the director and destroys them, to see what their
// destruction alone does to B. A fade leaves it alone, while a move-in cleans it.
TEST_F(Transitions, DroppedBeforeRunningOnlyTheMoveInCleansItsIncomingScene)
{
    {
        CCTransitionScene* t = CCTransitionFade::create(1.0f, b);
        // The retain carries the object through the pop, which drops the pool's reference. The
        // release that follows is then the last one, so the destruction happens at that point and
        // before the transcript is read.
        t->retain();
        CCPoolManager::sharedPoolManager()->pop();
        t->release();
    }
    EXPECT_EQ("", out.take());
    {
        CCTransitionScene* t = CCTransitionMoveInL::create(1.0f, b);
        t->retain();
        CCPoolManager::sharedPoolManager()->pop();
        t->release();
    }
    EXPECT_EQ("B cleanup", out.take());
}

TEST_F(Transitions, TheTransitionNodeSetsTheFrameRate)
{
    // Left at the node default, a transition runs at the default rate of
    // four frames a second; a script raises it on the transition node.
    director->replaceScene(CCTransitionFade::create(1.0f, b));
    frame(0.25f);
    frame(0.25f);
    EXPECT_NEAR(4.0, 1.0 / director->getAnimationInterval(), 1e-3);
    ASSERT_GT(runUntil(b, 0.5f), 0);

    CCTransitionScene* fast = CCTransitionFade::create(1.0f, a);
    // Set before the transition is handed to the director, so the rate is in place from its first
    // frame.
    fast->setFPS(30);
    director->replaceScene(fast);
    frame(0.25f);
    frame(0.25f);
    EXPECT_NEAR(30.0, 1.0 / director->getAnimationInterval(), 1e-3);
    ASSERT_GT(runUntil(a, 0.5f), 0);
}

}  // namespace
