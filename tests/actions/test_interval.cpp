/*
 * Checks how time flows through actions with a duration: deltas become a normalised time from 0 to
 * 1, and composites turn that time into starts, updates and stops of their parts. Probe parts
 * write what they are told into the fixture's transcript, which is compared as text and emptied by
 * each taking. Running an action here starts it and steps it once per delta but does not stop it,
 * so a part still current at the end shows no stop. Times are written to three significant digits,
 * 1/3 as 0.333.
 */
#include "ActionTestSupport.h"

#include <cfloat>
#include <functional>

#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

class IntervalTest : public ActionTest {};

// The normalised times an interval action is given for a run of deltas.
struct StepCase {
    const char* name;
    float duration;
    std::vector<float> deltas;
    const char* expected;
    bool doneAfter;
};

TEST_F(IntervalTest, StepsTurnDeltasIntoNormalisedTimes)
{
    // The first step sets the elapsed time to 0 whatever its delta, so 5, 0.5 and 0.5 give 0, 0.5
    // and 1. Each time is the elapsed time over the duration, held between 0 and 1: after 0.5 a
    // delta of -2 leaves -1.5 elapsed, which is given as 0 and is not done.
    const StepCase cases[] = {
        {"quarters", 1, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, "p start; p 0; p 0.25; p 0.5; p 0.75; p 1", true},
        {"first delta not counted", 1, {5, 0.5f, 0.5f}, "p start; p 0; p 0.5; p 1", true},
        {"zero duration lasts one step", 0, {0.1f, 0.1f}, "p start; p 0; p 1", true},
        {"overshoot clamps at 1", 1, {0, 3}, "p start; p 0; p 1", true},
        {"negative delta clamps at 0", 1, {0, 0.5f, -2}, "p start; p 0; p 0.5; p 0", false},
        {"not yet done", 2, {0, 1}, "p start; p 0; p 0.5", false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* p = Probe::create("p", c.duration, &out);
        // A duration of 0 is stored as the smallest step above 1, which keeps the division by it
        // defined. The first step still gives 0, and the next, 0.1 over that tiny value, is
        // clamped to 1.
        if (c.duration == 0) { EXPECT_EQ(FLT_EPSILON, p->getDuration()); }
        run(p, nullptr, c.deltas);
        EXPECT_EQ(c.expected, out.take());
        EXPECT_EQ(c.doneAfter, p->isDone());
    }
}

// Composites at the boundaries of their parts: a table of builders, the
// deltas they are stepped with, and what their parts were told.
struct CompositeCase {
    const char* name;
    std::function<CCFiniteTimeAction*(Transcript*)> make;
    std::vector<float> deltas;
    const char* expected;
    bool doneAfter;
};

// A sequence splits its time at the first part's share. With two parts of 1 s the split is 0.5, so
// 1.5 s is time 0.75: the first part is brought to 1 and stopped, and the second gets (0.75 - 0.5)
// / 0.5 = 0.5. Two instants put the split at 0, so the first step already runs both, and later
// steps find the second done and skip it.
TEST_F(IntervalTest, CompositesDriveTheirPartsAtTheBoundaries)
{
    // In the spawn, the 1 s part is followed by a 2 s delay to match the 3 s one. That makes it a
    // sequence, which starts its part only at the first update, so b starts before a. After 1 s
    // the time is 1/3, exactly the split, and a gets its 1 and its stop.
    const CompositeCase cases[] = {
        {"sequence in order",
         [](Transcript* o) { return CCSequence::create(Probe::create("a", 1, o), Probe::create("b", 1, o), nullptr); },
         {0, 0.5f, 0.5f, 0.5f, 0.5f},
         "a start; a 0; a 0.5; a 1; a stop; b start; b 0; b 0.5; b 1", true},
        {"sequence jumping past the split",
         [](Transcript* o) { return CCSequence::create(Probe::create("a", 1, o), Probe::create("b", 1, o), nullptr); },
         {0, 1.5f},
         "a start; a 0; a 1; a stop; b start; b 0.5", false},
        {"sequence of two instants runs each once",
         [](Transcript* o) { return CCSequence::create(InstantProbe::create("x", o), InstantProbe::create("y", o), nullptr); },
         {0, 1, 1},
         "x!; y!", true},
        {"one-action sequence",
         [](Transcript* o) { return CCSequence::create(Probe::create("a", 1, o), nullptr); },
         {0, 1},
         "a start; a 0; a 1; a stop", true},
        {"repeat three turns",
         [](Transcript* o) { return CCRepeat::create(Probe::create("a", 1, o), 3); },
         {0, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f},
         "a start; a 0; a 0.6; a 1; a stop; a start; a 0.0667; a 0.8; a 1; a stop; a start; a 0.133; a 1; a stop",
         true},
        {"repeat of an instant runs one time fewer",
         [](Transcript* o) { return CCRepeat::create(InstantProbe::create("x", o), 3); },
         {0, 1},
         "x!; x!", true},
        {"repeat of an instant once runs nothing",
         [](Transcript* o) { return CCRepeat::create(InstantProbe::create("x", o), 1); },
         {0},
         "", true},
        {"spawn pads the shorter",
         [](Transcript* o) { return CCSpawn::create(Probe::create("a", 1, o), Probe::create("b", 3, o), nullptr); },
         {0, 1, 2},
         "b start; a start; a 0; b 0; a 1; a stop; b 0.333; b 1", true},
        {"reverse time plays backwards",
         [](Transcript* o) { return CCReverseTime::create(Probe::create("a", 1, o)); },
         {0, 0.5f, 0.5f},
         "a start; a 1; a 0.5; a 0", true},
        {"delay does nothing for its time",
         [](Transcript*) { return CCDelayTime::create(2); },
         {0, 1, 1},
         "", true},
    };
    CCNode* node = CCNode::create();
    for (const CompositeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCFiniteTimeAction* a = c.make(&out);
        ASSERT_NE(nullptr, a);
        // Only what the run does to the parts is compared, so anything written while building is
        // dropped.
        out.take();
        run(a, node, c.deltas);
        EXPECT_EQ(c.expected, out.take());
        EXPECT_EQ(c.doneAfter, a->isDone());
    }
}

TEST_F(IntervalTest, DurationsOfComposites)
{
    EXPECT_FLOAT_EQ(3, CCRepeat::create(CCDelayTime::create(1), 3)->getDuration());
    EXPECT_FLOAT_EQ(3, CCSpawn::create(CCDelayTime::create(1), CCDelayTime::create(3), nullptr)->getDuration());
    EXPECT_FLOAT_EQ(2.5f, CCSequence::create(CCDelayTime::create(1), CCDelayTime::create(1.5f), nullptr)->getDuration());
    // [a, b, c] chains from the left.
    CCArray* list = CCArray::create(CCDelayTime::create(1), CCDelayTime::create(2), CCDelayTime::create(4), nullptr);
    CCSequence* s = CCSequence::create(list);
    ASSERT_NE(nullptr, s);
    EXPECT_FLOAT_EQ(7, s->getDuration());
    EXPECT_EQ(nullptr, CCSequence::create(CCArray::create()));
    // The cast picks the overload that takes actions, since a bare nullptr would fit the array one
    // as well. A null first action is an empty list and gives no composite.
    EXPECT_EQ(nullptr, CCSequence::create(static_cast<CCFiniteTimeAction*>(nullptr)));
    EXPECT_EQ(nullptr, CCSpawn::create(static_cast<CCFiniteTimeAction*>(nullptr)));
    EXPECT_EQ(0, ExtraAction::create()->reverse()->getDuration());
}

TEST_F(IntervalTest, RepeatForeverCarriesTheOvershootIntoTheNextTurn)
{
    Probe* a = Probe::create("a", 1, &out);
    CCRepeatForever* forever = CCRepeatForever::create(a);
    // At 1.2 s the inner action is given 1 and started again with 0.2 s left over. As the first
    // step after a start does not count its delta, a step of 0 comes before the 0.2.
    run(forever, nullptr, {0, 1.2f});
    EXPECT_EQ("a start; a 0; a 1; a start; a 0; a 0.2", out.take());
    EXPECT_FALSE(forever->isDone());
    forever->step(0.5f);
    EXPECT_EQ("a 0.7", out.take());
}

TEST_F(IntervalTest, SpeedScalesTheInnerTime)
{
    Probe* a = Probe::create("a", 1, &out);
    CCSpeed* fast = CCSpeed::create(a, 2);
    // The first delta is not counted, even when scaled. After it each 0.25 s counts as 0.5 s, so
    // the inner second is over after two more steps.
    run(fast, nullptr, {0.3f, 0.25f});
    EXPECT_FALSE(fast->isDone());
    fast->step(0.25f);
    EXPECT_TRUE(fast->isDone());
    EXPECT_EQ("a start; a 0; a 0.5; a 1", out.take());

    CCSpeed* still = CCSpeed::create(Probe::create("b", 1, &out), 0);
    // At speed 0 every delta becomes 0, so the inner action is updated each step but never gets
    // beyond its start.
    run(still, nullptr, {0, 5, 5});
    EXPECT_FALSE(still->isDone());
    EXPECT_EQ("b start; b 0; b 0; b 0", out.take());
}

TEST_F(IntervalTest, TargetedActionRunsOnItsForcedTarget)
{
    CCNode* a = CCNode::create();
    CCNode* b = CCNode::create();
    CCTargetedAction* t = CCTargetedAction::create(b, CCMoveBy::create(1, CCPointMake(10, 0)));
    run(t, a, {0, 1});
    EXPECT_FLOAT_EQ(10, b->getPosition().x);
    EXPECT_FLOAT_EQ(0, a->getPosition().x);
    t->stop();
    // The forced target concerns the inner action only: the outer one still names the node it was
    // run on, even after a stop.
    EXPECT_EQ(a, t->getTarget());
}

// Copies and reverses: each family copies into its own class with its
// own parts, and reverses into the documented partner.
TEST_F(IntervalTest, CopiesOwnTheirPartsAndReversesSwapThem)
{
    // A copied probe adds ' to its name and a reversed one adds r, so the transcript tells whether
    // the originals or their copies were driven.
    CCSequence* seq = CCSequence::create(Probe::create("a", 1, &out), Probe::create("b", 2, &out), nullptr);
    seq->setTag(7);
    CCSequence* copy = static_cast<CCSequence*>(seq->copy()->autorelease());
    EXPECT_EQ(7, copy->getTag());
    EXPECT_FLOAT_EQ(3, copy->getDuration());
    run(copy, nullptr, {0, 3});
    // The second step jumps from 0 to the end, past the split at 1/3, so the first copy is caught
    // up and stopped, and the second is given 1 without a 0 before it.
    EXPECT_EQ("a' start; a' 0; a' 1; a' stop; b' start; b' 1", out.take());

    CCActionInterval* rev = seq->reverse();
    run(rev, nullptr, {0, 3});
    // Both the order and the parts are reversed: b, now first, takes the first 2 s of 3.
    EXPECT_EQ("br start; br 0; br 1; br stop; ar start; ar 1", out.take());

    // A repeat of an instant copies and reverses with the count it was given.
    for (CCFiniteTimeAction* r : {static_cast<CCFiniteTimeAction*>(CCRepeat::create(InstantProbe::create("x", &out), 3)->copy()->autorelease()),
                                  static_cast<CCFiniteTimeAction*>(CCRepeat::create(InstantProbe::create("x", &out), 3)->reverse())}) {
        run(r, nullptr, {0, 1});
        EXPECT_EQ("x!; x!", out.take());
    }

    CCSpeed* speed = CCSpeed::create(Probe::create("s", 1, &out), 3);
    CCSpeed* speedCopy = static_cast<CCSpeed*>(speed->copy()->autorelease());
    // With a shared inner action, running one of the two would move the other's time on.
    EXPECT_NE(speed->getInnerAction(), speedCopy->getInnerAction());
    EXPECT_FLOAT_EQ(3, speedCopy->getSpeed());

    CCSpawn* spawn = CCSpawn::create(Probe::create("a", 1, &out), Probe::create("b", 2, &out), nullptr);
    // The padded part reverses with its delay first.
    run(spawn->reverse(), nullptr, {0, 1, 1});
    // The shorter part has become a 1 s delay followed by ar. At 1 s, time 0.5, the delay is over
    // and ar starts at 0, so both parts end together.
    EXPECT_EQ("br start; br 0; ar start; ar 0; br 0.5; ar 1; br 1", out.take());
}

// Driven by update alone (as a part of a repeat or spawn is), a sequence
// given a time past its split at once still brings its first action to
// its end before the second starts.
TEST_F(IntervalTest, SequenceUpdatedPastItsSplitFinishesTheFirstAction)
{
    CCSequence* seq = CCSequence::create(Probe::create("a", 1, &out), Probe::create("b", 1, &out), nullptr);
    // The start works out the split and forgets which part ran last, so it has to come before an
    // update made by hand.
    seq->startWithTarget(nullptr);
    seq->update(0.75f);
    EXPECT_EQ("a start; a 1; a stop; b start; b 0.5", out.take());
    // Going back past the split (as under a reverse) resets the second.
    seq->update(0.25f);
    // The second part is taken back to 0 before its stop, and the first is started afresh at 0.25
    // / 0.5 = 0.5.
    EXPECT_EQ("b 0; b stop; a start; a 0.5", out.take());
}

}  // namespace
