/*
 * Drives a scheduler by hand with chosen frame times and checks which targets it calls, in what
 * order and with what dt. Recorder targets write their calls to a shared log and can run a hook
 * from inside a call, which is how the tests change the schedule while an update is under way. A
 * timer's first update only starts it, so the expected counts are one frame behind the number of
 * updates. Retain counts show whether the scheduler has let go of a target. A script engine double
 * covers scheduled script functions, which run after the timers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCScheduler.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCSet.h"
#include "RecordingScriptEngine.h"
#include "script_support/CCScriptEngineManager.h"

using namespace talvo2d;

namespace {

// A target that records every call it receives.
class Recorder : public CCObject
{
public:
    // The log is borrowed, not owned, so it has to outlive the recorder.
    explicit Recorder(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
    void update(float dt) override
    {
        lastDt = dt;
        // The call is recorded before the hook runs, so a hook that unschedules the target still
        // leaves this call in the log.
        m_log->push_back(m_name + ".update");
        if (onUpdate) onUpdate();
    }
    void tick(float dt)
    {
        fired.push_back(dt);
        m_log->push_back(m_name + ".tick");
        if (onTick) onTick();
    }
    void tock(float dt)
    {
        (void)dt;
        m_log->push_back(m_name + ".tock");
    }
    std::vector<std::string>* m_log;
    std::string m_name;
    std::vector<float> fired;
    // Stays at -1 until the first update, which tells no call apart from a call with dt 0.
    float lastDt = -1;
    // Runs inside update(), while the scheduler is still going through its entries.
    std::function<void()> onUpdate;
    std::function<void()> onTick;
};

class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler = new CCScheduler();
        // Each recorder starts with the fixture's one reference, so a retain count of 1 in a test
        // means the scheduler holds none.
        a = new Recorder(&log, "a");
        b = new Recorder(&log, "b");
        c = new Recorder(&log, "c");
    }
    void TearDown() override
    {
        // The scheduler goes first and lets go of the targets it still holds while the fixture's
        // own references keep them alive.
        scheduler->release();
        a->release();
        b->release();
        c->release();
    }
    std::vector<std::string> log;
    CCScheduler* scheduler;
    Recorder* a;
    Recorder* b;
    Recorder* c;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrder)
{
    scheduler->scheduleUpdateForTarget(a, 3, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    scheduler->scheduleUpdateForTarget(c, -5, false);
    Recorder d(&log, "d");
    // Same priority as a but scheduled later, so d runs after a; the negative priority of c puts
    // it first.
    scheduler->scheduleUpdateForTarget(&d, 3, false);
    scheduler->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"c.update", "b.update", "a.update", "d.update"}), log);
    // d lives on the stack, so it has to leave the scheduler before this function returns.
    scheduler->unscheduleUpdateForTarget(&d);
}

TEST_F(SchedulerTest, TimerRepeatDelayAndFirstFrameOnlyStarts)
{
    // In the last row the first of 13 frames starts the timer and the other 12 add up to 3.0
    // seconds. With a delay of 1.0 and an interval of 0.5 it fires at 1.0, 1.5, 2.0, 2.5 and 3.0,
    // five times.
    struct Case {
        float interval;
        unsigned int repeat;
        float delay;
        int frames;
        float dt;
        size_t expectedFirings;
    } cases[] = {
        {0.0f, 0, 0.0f, 5, 0.1f, 1},                // repeat 0 fires once
        {0.0f, 2, 0.0f, 6, 0.1f, 3},                // repeat 2 fires three times
        {0.0f, kCCRepeatForever, 0.0f, 4, 0.1f, 3},  // first frame only starts
        {0.5f, kCCRepeatForever, 1.0f, 13, 0.25f, 5},
    };
    for (const Case& k : cases) {
        Recorder* r = new Recorder(&log, "r");
        scheduler->scheduleSelector(schedule_selector(Recorder::tick), r, k.interval, k.repeat, k.delay, false);
        for (int i = 0; i < k.frames; i++) scheduler->update(k.dt);
        EXPECT_EQ(k.expectedFirings, r->fired.size()) << "interval " << k.interval << " repeat " << k.repeat;
        // The timers that repeat forever would otherwise keep running and keep holding their
        // recorder during the next case.
        scheduler->unscheduleAllForTarget(r);
        r->release();
    }
}

TEST_F(SchedulerTest, DelayFiresWithAccumulatedTimeAndCarriesExcess)
{
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), a, 0.5f, kCCRepeatForever, 1.0f, false);
    for (int i = 0; i < 5; i++) scheduler->update(0.375f);
    // start, 0.375, 0.75, 1.125 -> fires with 1.125 keeping 0.125, 0.5 -> fires
    ASSERT_EQ(2u, a->fired.size());
    EXPECT_FLOAT_EQ(1.125f, a->fired[0]);
    // The times here are multiples of 0.125, which floats hold exactly, so 0.125 carried over plus
    // 0.375 reaches the 0.5 interval on the last frame.
    EXPECT_FLOAT_EQ(0.5f, a->fired[1]);
}

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesInterval)
{
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), a, 1.0f, false);
    // The same selector and target with interval 0: one frame starts the timer and two fire it. A
    // second timer would give four firings, and an interval still at 1.0 would give none.
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), a, 0.0f, false);
    for (int i = 0; i < 3; i++) scheduler->update(0.1f);
    EXPECT_EQ(2u, a->fired.size());
}

TEST_F(SchedulerTest, TimerUnschedulingItselfLetsTheNextTimerRun)
{
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), a, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::tock), a, 0.0f, false);
    // Removes the timer from inside its own call, while the scheduler still has the target's next
    // timer to visit.
    a->onTick = [this] { scheduler->unscheduleSelector(schedule_selector(Recorder::tick), a); };
    scheduler->update(0.1f);
    // The first frame started both timers without firing them; from here on the log holds one
    // frame at a time.
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"a.tick", "a.tock"}), log);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"a.tock"}), log);
}

TEST_F(SchedulerTest, CallbackUnschedulingAllOfItsTargetIsSafe)
{
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), a, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::tock), a, 0.0f, false);
    scheduler->scheduleUpdateForTarget(a, 0, false);
    // Takes away the timer being called, the tock timer behind it and the update entry, all during
    // the call.
    a->onTick = [this] { scheduler->unscheduleAllForTarget(a); };
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // Frame one starts the timers, frame two fires tick, and frame three finds nothing left to
    // call.
    EXPECT_EQ(1u, a->fired.size());
    EXPECT_EQ(1u, a->retainCount());
}

TEST_F(SchedulerTest, UpdateUnscheduledAndRescheduledInOneFrameKeepsItsEntry)
{
    // a is paused and has a later priority than b, so its entry has not been reached when b's hook
    // removes it and adds it again.
    scheduler->scheduleUpdateForTarget(a, 5, true);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    b->onUpdate = [this] {
        scheduler->unscheduleUpdateForTarget(a);
        scheduler->scheduleUpdateForTarget(a, -3, false);
    };
    scheduler->update(0.1f);
    // The second scheduling asked for an unpaused entry, so a target that is still paused shows
    // that the old entry was kept with its pause state.
    EXPECT_TRUE(scheduler->isTargetPaused(a));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryDt)
{
    scheduler->scheduleUpdateForTarget(a, 0, false);
    scheduler->setTimeScale(2.0f);
    scheduler->update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, a->lastDt);
    // With scale 0 each dt becomes 0. A timer with interval 0 still fires on the three frames
    // after its start, while one with interval 0.5 never gathers any time.
    scheduler->setTimeScale(0.0f);
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), b, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), c, 0.5f, false);
    for (int i = 0; i < 4; i++) scheduler->update(1.0f);
    EXPECT_EQ(3u, b->fired.size());
    EXPECT_EQ(0u, c->fired.size());
    scheduler->unscheduleAll();
}

TEST_F(SchedulerTest, PauseAndResumeTargets)
{
    scheduler->scheduleUpdateForTarget(a, -1, false);
    scheduler->scheduleUpdateForTarget(b, 1, false);
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), c, 0.0f, false);
    // Objects autoreleased by the pause call go at the pop below, so the returned set must not be
    // used after it.
    CCPoolManager::sharedPoolManager()->push();
    CCSet* paused = scheduler->pauseAllTargetsWithMinPriority(0);
    // b, with priority 1, and c, which has only a timer and no update priority; a at -1 lies below
    // the minimum and is left running.
    EXPECT_EQ(2, paused->count());
    EXPECT_FALSE(scheduler->isTargetPaused(a));
    EXPECT_TRUE(scheduler->isTargetPaused(b));
    EXPECT_TRUE(scheduler->isTargetPaused(c));
    scheduler->resumeTargets(paused);
    EXPECT_FALSE(scheduler->isTargetPaused(b));
    CCPoolManager::sharedPoolManager()->pop();
    scheduler->unscheduleAll();
}

// A script engine whose scheduled functions run a test's function.
class ScheduledFunctionEngine : public inputtest::RecordingScriptEngine
{
public:
    // The engine's own records go to the log given here, kept apart from the targets' log that the
    // test compares.
    explicit ScheduledFunctionEngine(std::vector<std::string>* log) : RecordingScriptEngine(log) {}
    int executeSchedule(int, float, CCNode*) override
    {
        if (onSchedule) onSchedule();
        return 0;
    }
    std::function<void()> onSchedule;
};

// The script functions run after the timers: a timer they unschedule has
// its record taken at once, its target let go of, whichever record the
// timers loop passed last. The last one stayed the current target after
// the loop (it may have been freed there), and its record was kept for
// good, holding its target.
TEST_F(SchedulerTest, AScriptFunctionUnschedulingTheLastTimerLetsItsTargetGo)
{
    std::vector<std::string> events;
    ScheduledFunctionEngine* engine = new ScheduledFunctionEngine(&events);
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    scheduler->scheduleSelector(schedule_selector(Recorder::tick), a, 0.0f, false);
    // Runs on each frame that fires the script function, so on the third frame it unschedules a
    // timer that is already gone.
    engine->onSchedule = [this] { scheduler->unscheduleSelector(schedule_selector(Recorder::tick), a); };
    const unsigned int handler = scheduler->scheduleScriptFunc(1, 0.0f, false);
    // The first frame starts the timers; the second fires them.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"a.tick"}), log);
    // Checked right after the frame that removed the timer: the target must be let go by then, not
    // at some later update.
    EXPECT_EQ(1u, a->retainCount());
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
    // The entry goes before the engine that would run it, and the engine goes before the local
    // list it writes to leaves scope.
    scheduler->unscheduleScriptEntry(handler);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdates)
{
    scheduler->scheduleUpdateForTarget(a, kCCPrioritySystem, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    // a's system priority lies below this minimum and stays, while b at 0 is removed.
    scheduler->unscheduleAllWithMinPriority(kCCPriorityNonSystemMin);
    scheduler->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"a.update"}), log);
    scheduler->unscheduleAll();
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
}

}  // namespace
