#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/ScriptPanic.h"
#include "Foundation/NSTimer.h"
#include "Foundation/SDKClock.h"
#include "QuartzCore/CADisplayLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {
class SteppedClock : public ::testing::Test {
protected:
    void SetUp() override { sdk::Clock::useSteppedClock(); }
    void TearDown() override {
        NSAutoreleasePool::drain();
        sdk::Clock::useRealClock();
    }
};
}  // namespace

TEST_F(SteppedClock, DisplayLinkFiresPerSimulatedSecondByInterval) {
    struct Case {
        int interval;
        int expected;
    };
    const Case cases[] = {{1, 60}, {2, 30}, {15, 4}, {0, 60}, {-3, 60}, {60, 1}, {100, 1}};
    for (const Case& c : cases) {
        int fired = 0;
        CADisplayLink* link = CADisplayLink::displayLinkWithAction([&](CADisplayLink*) { ++fired; });
        link->setFrameInterval(c.interval);
        link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
        NSRunLoop::mainRunLoop()->advanceBy(1.0);
        EXPECT_EQ(fired, c.expected) << "interval " << c.interval;
        link->invalidate();
        NSRunLoop::mainRunLoop()->advanceBy(0.1);
        EXPECT_EQ(fired, c.expected) << "no firing after invalidate";
    }
}

TEST_F(SteppedClock, DisplayLinkTimestampsFollowTheRefresh) {
    std::vector<double> stamps;
    double start = CACurrentMediaTime();
    CADisplayLink* link = CADisplayLink::displayLinkWithAction([&](CADisplayLink* l) { stamps.push_back(l->timestamp()); });
    link->setFrameInterval(2);
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_DOUBLE_EQ(stamps[0] - start, 2.0 / 60);
    EXPECT_DOUBLE_EQ(stamps[2] - start, 6.0 / 60);
    link->invalidate();
}

TEST_F(SteppedClock, DisplayLinkOnlyFiresInItsMode) {
    int fired = 0;
    CADisplayLink* link = CADisplayLink::displayLinkWithAction([&](CADisplayLink*) { ++fired; });
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    double end = sdk::Clock::now() + 0.5;
    while (sdk::Clock::now() < end) loop->runModeBeforeDate(UITrackingRunLoopMode, end);
    EXPECT_EQ(fired, 0);
    // The refresh at 0.5 s is due the moment the default mode runs again;
    // the 29 before it are skipped, 30 more follow.
    loop->advanceBy(0.5);
    EXPECT_EQ(fired, 31);
    link->invalidate();
}

TEST_F(SteppedClock, PausedDisplayLinkSkipsMissedRefreshes) {
    int fired = 0;
    CADisplayLink* link = CADisplayLink::displayLinkWithAction([&](CADisplayLink*) { ++fired; });
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
    link->setPaused(true);
    NSRunLoop::mainRunLoop()->advanceBy(1.0);
    EXPECT_EQ(fired, 0);
    link->setPaused(false);
    NSRunLoop::mainRunLoop()->advanceBy(0.5);
    EXPECT_EQ(fired, 30);
    link->invalidate();
}

namespace {
class Caller : public NSObject {
public:
    int calls = 0;
    void doCaller(CADisplayLink*) { ++calls; }
};
}  // namespace

TEST_F(SteppedClock, DisplayLinkRetainsItsTargetUntilInvalidated) {
    Caller* c = new Caller();
    CADisplayLink* link = CADisplayLink::displayLinkWithTargetSelector(c, &Caller::doCaller);
    link->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode);
    EXPECT_EQ(c->retainCount(), 2u);
    NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
    EXPECT_EQ(c->calls, 1);
    link->invalidate();
    EXPECT_EQ(c->retainCount(), 1u);
    c->release();
}

TEST_F(SteppedClock, TimersFireInDateOrder) {
    std::vector<std::string> order;
    NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.3, false, [&](NSTimer*) { order.push_back("b"); });
    NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.1, false, [&](NSTimer*) { order.push_back("a"); });
    int repeats = 0;
    NSTimer* r = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.25, true, [&](NSTimer*) { ++repeats; });
    NSRunLoop::mainRunLoop()->advanceBy(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(repeats, 4);
    r->invalidate();
    NSRunLoop::mainRunLoop()->advanceBy(1.0);
    EXPECT_EQ(repeats, 4);
}

TEST_F(SteppedClock, ZeroIntervalTimerDoesNotSpinForEver) {
    int n = 0;
    NSTimer* t = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0, true, [&](NSTimer*) { ++n; });
    NSRunLoop::mainRunLoop()->advanceBy(0.01);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 101);
    t->invalidate();
}

TEST_F(SteppedClock, TimeOfDayFollowsTheVirtualClock) {
    sdk::Clock::useSteppedClock(1000000000.0);
    struct timeval a, b;
    sdk::Clock::timeOfDay(&a);
    EXPECT_EQ(a.tv_sec, 1000000000);
    EXPECT_EQ(a.tv_usec, 0);
    NSRunLoop::mainRunLoop()->advanceBy(1.5);
    sdk::Clock::timeOfDay(&b);
    EXPECT_EQ(b.tv_sec, 1000000001);
    EXPECT_EQ(b.tv_usec, 500000);
}

// A landing of a package's unprotected script error is counted open only
// where its catch stands: the blocks a pass runs each stand in one, the
// autorelease pool's drain after them (whose releases may run anything's
// destructor) in none, so that a panic there meets the process's net
// instead of a throw that nothing catches.
TEST(RunLoop, ALandingIsOpenOnlyWhereItsCatchStands) {
    struct Witness : NSObject {
        bool* landsAtDrain;
        explicit Witness(bool* at) : landsAtDrain(at) {}
        ~Witness() override { *landsAtDrain = sdk::scriptPanicLands(); }
    };
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    bool landsInBlock = false;
    bool landsAtDrain = true;
    bool endedAtItsLanding = false;
    loop->performBlock([&] {
        landsInBlock = sdk::scriptPanicLands();
        (new Witness(&landsAtDrain))->autorelease();
    });
    loop->performBlock([&] {
        sdk::throwScriptPanic();
    });
    loop->performBlock([&] {
        endedAtItsLanding = !sdk::scriptPanicOnItsWay();
        loop->stop();
    });
    loop->run();
    EXPECT_TRUE(landsInBlock);
    EXPECT_FALSE(landsAtDrain);
    EXPECT_TRUE(endedAtItsLanding);
    EXPECT_FALSE(sdk::scriptPanicLands());
}

TEST(RunLoop, BlocksPostedFromOtherThreadsRunOnThePass) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    int ran = 0;
    std::thread t([&] {
        for (int i = 0; i < 10; ++i) loop->performBlock([&] { ++ran; });
        loop->performBlock([loop] { loop->stop(); });
    });
    t.join();
    loop->run();
    EXPECT_EQ(ran, 10);
}

// A block posted from another thread ends the wait of the pass it lands
// in, even when its wake-up arrives while the pass looks at its
// descriptors without waiting. The worker posts each block a varying
// moment after the one before has run, so a block is always queued or about to be: a pass
// that waits out its limit lost a wake-up. The limit is far beyond any
// scheduling delay; it bounds the failure, it measures nothing.
TEST(RunLoop, NoPassSleepsWithABlockQueued) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    constexpr int kBlocks = 50000;
    constexpr double kLimit = 10;
    std::atomic<int> ran{0};
    std::atomic<bool> quit{false};
    std::thread worker([&] {
        unsigned spread = 12345;
        for (int i = 0; i < kBlocks && !quit; ++i) {
            // A varying pause, so that posts land all along the loop's pass.
            spread = spread * 1103515245u + 12345u;
            for (volatile unsigned k = (spread >> 16) % 4000; k > 0; k = k - 1) {
            }
            loop->performBlock([&] { ++ran; });
            while (ran <= i && !quit) std::this_thread::yield();
        }
    });
    bool waitedOut = false;
    while (ran < kBlocks && !waitedOut) {
        const auto start = std::chrono::steady_clock::now();
        loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + kLimit);
        waitedOut = std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(kLimit);
    }
    quit = true;
    worker.join();
    EXPECT_FALSE(waitedOut) << "a pass waited out its limit after " << ran << " blocks";
    EXPECT_EQ(ran, kBlocks);
}

TEST(RunLoop, FileDescriptorSourceRunsWhenReadable) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    std::string got;
    int token = loop->addFileDescriptor(fds[0], POLLIN, [&](int fd, short) {
        char buf[16];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
        loop->stop();
    });
    ASSERT_EQ(write(fds[1], "ping", 4), 4);
    loop->run();
    EXPECT_EQ(got, "ping");
    loop->removeFileDescriptor(token);
    close(fds[0]);
    close(fds[1]);
}

TEST(RunLoop, EachThreadHasItsOwnLoop) {
    NSRunLoop* other = nullptr;
    std::thread t([&] { other = NSRunLoop::currentRunLoop(); });
    t.join();
    EXPECT_NE(other, NSRunLoop::mainRunLoop());
    EXPECT_EQ(NSRunLoop::currentRunLoop(), NSRunLoop::mainRunLoop());
}
