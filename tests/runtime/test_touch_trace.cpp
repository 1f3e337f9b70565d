/*
 * Follows touches from platform events or direct view calls through the view's touch queue to the
 * delegates registered with the dispatcher. Events only queue up until drawScene, which delivers
 * them on the calling thread. One test logs each callback as text to check slots, pixel positions,
 * claiming, swallowing and order over two frames. The other feeds the queue from a second thread
 * while frames are drawn, and compares totals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "CCDirector.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "Foundation/SDKClock.h"
#include "InputTestSupport.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIScreen.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "touch_dispatcher/CCTouchDelegate.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;
using Lines = std::vector<std::string>;

namespace {

// Writes what it receives as "<name> <phase> <slot>@<x>,<y>" (positions
// in view coordinates) or "<name> <Phase>{slots}".
class TraceReceiver : public CCObject, public CCTouchDelegate {
public:
    // A negative onlySlot claims each touch offered; otherwise just the touch in that slot is
    // claimed.
    TraceReceiver(const char* n, Lines* l, int onlySlot) : name(n), log(l), only(onlySlot) {}
    bool ccTouchBegan(CCTouch* t, CCEvent*) override
    {
        // Logged before the claim is decided, so a refused touch still leaves a began line but no
        // moved or ended line after it.
        one("began", t);
        return only < 0 || t->getID() == only;
    }
    void ccTouchMoved(CCTouch* t, CCEvent*) override { one("moved", t); }
    void ccTouchEnded(CCTouch* t, CCEvent*) override { one("ended", t); }
    void ccTouchCancelled(CCTouch* t, CCEvent*) override { one("cancelled", t); }
    void ccTouchesBegan(CCSet* s, CCEvent*) override { log->push_back(name + " Began" + inputtest::idsOf(s)); }
    void ccTouchesMoved(CCSet* s, CCEvent*) override { log->push_back(name + " Moved" + inputtest::idsOf(s)); }
    void ccTouchesEnded(CCSet* s, CCEvent*) override { log->push_back(name + " Ended" + inputtest::idsOf(s)); }

private:
    void one(const char* phase, CCTouch* t)
    {
        CCPoint p = t->getLocationInView();
        char buf[64];
        // %g prints whole numbers without decimals, so pixel (20, 40) reads as 20,40 in the
        // expected lines.
        snprintf(buf, sizeof buf, " %s %d@%g,%g", phase, t->getID(), p.x, p.y);
        log->push_back(name + buf);
    }
    std::string name;
    // Shared by the receivers of a test, so the log also shows the order in which different
    // delegates were called.
    Lines* log;
    int only;
};

// Counts what arrives, for the threaded run.
class CountingReceiver : public CCObject, public CCTouchDelegate {
public:
    void ccTouchesBegan(CCSet* s, CCEvent*) override { began += s->count(); }
    void ccTouchesMoved(CCSet* s, CCEvent*) override { moved += s->count(); }
    void ccTouchesEnded(CCSet* s, CCEvent*) override { ended += s->count(); }
    // Plain integers are enough, because the callbacks run inside drawScene on the test's thread
    // and not on the producer's.
    int began = 0, moved = 0, ended = 0;
};

// Sets up a view, a director and a running scene for each test, so that drawScene has a complete
// path from queue to dispatcher. The stepped clock is switched on for the whole suite and the real
// one restored after it.
class TouchTraceTest : public inputtest::PoolTest {
protected:
    static void SetUpTestSuite() { sdk::Clock::useSteppedClock(); }
    static void TearDownTestSuite() { sdk::Clock::useRealClock(); }

    void SetUp() override
    {
        PoolTest::SetUp();
        std::string why;
        if (!sdk::glAvailable(&why)) {
            // The skip returns from SetUp here with the pointers below still null. TearDown runs
            // all the same, which is why it tests them.
            GTEST_SKIP() << "no headless GL: " << why;
        }
        eagl = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
            UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x81A5, false, nullptr, false, 0);
        ASSERT_NE(eagl, nullptr);
        // This reference keeps the view alive for the whole test; TearDown gives it back.
        eagl->retain();
        view = CCEGLView::sharedOpenGLView();
        // The frame size read below comes from this refresh, so it has to happen first.
        view->refreshFrameSizeFromPlatformView();
        director = CCDirector::sharedDirector();
        director->setOpenGLView(view);
        CCSize frame = view->getFrameSize();
        // Design units equal to pixels, so positions read back unchanged.
        view->setDesignResolutionSize(frame.width, frame.height, kResolutionExactFit);
        eagl->layoutSubviews();
        director->runWithScene(CCScene::create());
        touches = director->getTouchDispatcher();
        ASSERT_NE(touches, nullptr);
    }
    void TearDown() override
    {
        if (director) {
            // The director is ended while the fixture still holds its view.
            director->syncEnd();
        }
        if (eagl) {
            eagl->release();
        }
        PoolTest::TearDown();
    }

    EAGLView* eagl = nullptr;
    CCEGLView* view = nullptr;
    CCDirector* director = nullptr;
    CCTouchDispatcher* touches = nullptr;
};

// Works on its own copy, so the log keeps its real order for the checks on its last line.
Lines sorted(Lines l)
{
    std::sort(l.begin(), l.end());
    return l;
}

TEST_F(TouchTraceTest, SixFingersThroughThePlatformTouchesReachTheDelegates)
{
    Lines log;
    // A claims only slot 0 and swallows it; B claims the rest but lets
    // them through to the standard delegate S.
    TraceReceiver* a = new TraceReceiver("A", &log, 0);
    TraceReceiver* b = new TraceReceiver("B", &log, -1);
    TraceReceiver* s = new TraceReceiver("S", &log, -1);
    touches->addTargetedDelegate(b, 0, false);
    // B was added first, yet A with priority -10 is asked first. It swallows slot 0, so neither B
    // nor S hears of that finger.
    touches->addTargetedDelegate(a, -10, true);
    touches->addStandardDelegate(s, 0);

    sdk::TouchInjector fingers(eagl);
    fingers.setFixedTarget(eagl);
    std::vector<sdk::TouchPoint> down;
    // Finger f goes down at (10f, 20f) and takes slot f - 1, as far as there are free slots:
    // fingers 1 to 5 get slots 0 to 4.
    for (int f = 1; f <= 6; ++f) down.push_back({f, CGPointMake(10.0 * f, 20.0 * f)});
    fingers.began(down);
    // Three moves of two fingers between frames: only the last is delivered.
    fingers.moved({{1, CGPointMake(11, 21)}, {2, CGPointMake(21, 41)}});
    fingers.moved({{1, CGPointMake(12, 22)}, {2, CGPointMake(22, 42)}});
    fingers.moved({{2, CGPointMake(23, 43)}});
    // All six fingers went down in one begin record, and the three moves merged into one. The
    // surviving move names finger 2 alone, so slot 0 gets no moved line in this frame.
    EXPECT_EQ(view->getTouchQueue().getTouchDataCount(), 2);
    director->drawScene();

    // Scale 2: view point (10, 20) is pixel (20, 40). The sixth finger
    // finds no free slot and is ignored for its whole life.
    EXPECT_EQ(sorted(log), sorted({
        "A began 0@20,40", "A began 1@40,80", "A began 2@60,120", "A began 3@80,160", "A began 4@100,200",
        "B began 1@40,80", "B began 2@60,120", "B began 3@80,160", "B began 4@100,200",
        "S Began{1,2,3,4}",
        "B moved 1@46,86", "S Moved{1}",
    }));
    // Sorting hides the order of delivery, so this checks separately that the move came after the
    // begins.
    EXPECT_EQ(log.back(), "S Moved{1}");

    log.clear();
    fingers.ended({{1, CGPointMake(12, 22)}});
    fingers.moved({{2, CGPointMake(24, 44)}});
    // Five fingers lift in one record, but finger 6 never had a slot, so four endings are
    // expected.
    fingers.ended({{2, CGPointMake(24, 44)}, {3, CGPointMake(30, 60)}, {4, CGPointMake(40, 80)},
                   {5, CGPointMake(50, 100)}, {6, CGPointMake(60, 120)}});
    director->drawScene();
    // Guards the iterator arithmetic below, which would run past the end of a shorter log.
    ASSERT_GE(log.size(), 3u);
    // The first two records carry one finger each, so their lines have a fixed order: A's ending,
    // which S never sees, then the move to B and to S.
    Lines frame2(log.begin(), log.begin() + 3);
    EXPECT_EQ(frame2, Lines({"A ended 0@24,44", "B moved 1@48,88", "S Moved{1}"}));
    Lines rest(log.begin() + 3, log.end());
    EXPECT_EQ(sorted(rest), sorted({"B ended 1@48,88", "B ended 2@60,120", "B ended 3@80,160",
                                    "B ended 4@100,200", "S Ended{1,2,3,4}"}));
    EXPECT_EQ(rest.back(), "S Ended{1,2,3,4}");

    // The receivers write to the local log, so they leave the dispatcher before it goes out of
    // scope.
    touches->removeAllDelegates();
    a->release();
    b->release();
    s->release();
}

TEST_F(TouchTraceTest, TenThousandRecordsFromASecondThreadWhileFramesDrain)
{
    CountingReceiver* r = new CountingReceiver();
    touches->addStandardDelegate(r, 0);
    const int kRounds = 3334;  // begin, move, end: 10,002 records
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Each round is a new finger that lifts before the next comes down. If an end did not
            // free its slot, later begins would find none and the begin total would fall short.
            int id = 1000 + i;
            float x = float(i % 600), y = float(i % 900);
            while (view->getTouchQueue().getTouchDataCount() > 128) std::this_thread::yield();
            // The wait above is made once a round, so with this single producer the queue holds at
            // most 128 + 3 = 131 records.
            view->handleTouchesBegin(1, &id, &x, &y);
            view->handleTouchesMove(1, &id, &x, &y);
            view->handleTouchesEnd(1, &id, &x, &y);
        }
        // Set after the last record is queued, so the drawing loop cannot stop while records are
        // still to be added.
        done = true;
    });
    while (!done) {
        director->drawScene();
    }
    producer.join();
    // Delivers what was queued after the loop's last frame had drained.
    director->drawScene();
    EXPECT_EQ(view->getTouchQueue().getTouchDataCount(), 0);
    EXPECT_EQ(r->began, kRounds);
    EXPECT_EQ(r->ended, kRounds);
    // Each move sits between a begin and an end, so none coalesces.
    EXPECT_EQ(r->moved, kRounds);
    touches->removeAllDelegates();
    r->release();
}

}  // namespace
