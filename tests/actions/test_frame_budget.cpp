// Stepping actions looks at the frame's budget: once it is spent, nothing
// more is stepped in that frame, however the actions multiply the work,
// and while it is not, every step is as it was. The budget reads a clock
// the test moves itself, so what goes over depends on the work alone.
#include "ActionTestSupport.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "support/FrameBudget.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

// An interval action that counts its starts and updates.
class Counted : public CCActionInterval {
public:
    static Counted* create(float duration)
    {
        Counted* c = new Counted();
        c->initWithDuration(duration);
        c->autorelease();
        return c;
    }
    void startWithTarget(CCNode* target) override
    {
        CCActionInterval::startWithTarget(target);
        ++starts;
    }
    void update(float) override { ++updates; }
    unsigned long long starts = 0;
    unsigned long long updates = 0;
};

// Each reading of the test's clock is a millisecond later than the last.
double s_now = 0;
double steppingClock()
{
    s_now += 0.001;
    return s_now;
}

class FrameBudgetTest : public ActionTest {
protected:
    void TearDown() override
    {
        frameWorkEnds();
        setFrameBudget(0);
        setFrameBudgetClock(nullptr);
        ActionTest::TearDown();
    }
};

// One action as both parts of a spawn, again and again: every level
// doubles what a step of the top calls.
CCFiniteTimeAction* sharedSpawn(Counted* leaf, int levels)
{
    CCFiniteTimeAction* a = leaf;
    for (int i = 0; i < levels; ++i) a = CCSpawn::createWithTwoActions(a, a);
    return a;
}

}  // namespace

// A spawn holding one action twice, 20 levels deep (a million updates a
// step), stepped directly and, below a list of 100 sequences, by the loop
// that steps deep lists (which starts it in the frame, a million starts):
// the frame's budget of 50 clock readings is spent after a few thousand
// calls, the step goes no further, and the next node's action is not
// stepped in that frame. The next frame steps again.
TEST_F(FrameBudgetTest, ASpawnOfOneActionTwiceStopsOnceTheBudgetIsSpent)
{
    const int levels = 20;
    for (bool belowAList : {false, true}) {
        SCOPED_TRACE(belowAList ? "below a list of 100 sequences" : "on its own");
        Counted* leaf = Counted::create(1000);
        CCFiniteTimeAction* spawn = sharedSpawn(leaf, levels);
        ASSERT_NE(spawn, nullptr);
        CCFiniteTimeAction* action = spawn;
        if (belowAList) {
            for (int i = 0; i < 100; ++i) action = CCSequence::createWithTwoActions(action, CCDelayTime::create(1));
        }
        Counted* after = Counted::create(1000);
        CCActionManager* manager = new CCActionManager();
        CCNode* first = CCNode::create();
        CCNode* second = CCNode::create();
        manager->addAction(action, first, false);
        manager->addAction(after, second, false);
        leaf->starts = 0;

        setFrameBudgetClock(steppingClock);
        setFrameBudget(0.05);
        frameWorkBegins();
        manager->update(1.0f / 60);  // the first step of each: update(0)
        EXPECT_TRUE(frameWorkEnds());
        EXPECT_GT(leaf->starts + leaf->updates, 0u);
        EXPECT_LT(leaf->starts + leaf->updates, 100000u) << "stepped on after the budget was spent";
        EXPECT_EQ(after->updates, 0u) << "the next node's action was stepped after the budget was spent";

        // Without a budget the same step makes every call.
        setFrameBudget(0);
        leaf->updates = 0;
        manager->update(1.0f / 60);
        EXPECT_EQ(leaf->updates, 1ull << levels);
        EXPECT_EQ(after->updates, 1u);
        manager->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// Sequences, spawns and a list deeper than the direct steps go, under a
// budget that is never spent, step exactly as with none: the same calls,
// with the same times, in the same frames.
TEST_F(FrameBudgetTest, ActionsStepAsBeforeWhileTheBudgetIsNotSpent)
{
    auto play = [](bool budget) {
        Transcript out;
        CCArray* list = CCArray::create();
        for (int i = 0; i < 80; ++i) list->addObject(Probe::create(i % 2 ? "b" : "a", 0.05f * float(i % 3), &out));
        CCFiniteTimeAction* actions[] = {
            CCSequence::create(Probe::create("one", 0.5f, &out), CCHide::create(), Probe::create("two", 0.25f, &out), nullptr),
            CCSpawn::createWithTwoActions(Probe::create("left", 0.5f, &out), Probe::create("right", 1, &out)),
            CCSequence::create(list),
        };
        CCActionManager* manager = new CCActionManager();
        for (CCFiniteTimeAction* a : actions) manager->addAction(a, CCNode::create(), false);
        s_now = 0;
        setFrameBudgetClock(steppingClock);
        setFrameBudget(budget ? 1e9 : 0);
        for (int frame = 0; frame < 400; ++frame) {
            frameWorkBegins();
            manager->update(1.0f / 30);
            EXPECT_FALSE(frameWorkEnds());
        }
        manager->release();
        CCPoolManager::sharedPoolManager()->pop();
        return out.take();
    };
    const std::string without = play(false);
    const std::string with = play(true);
    EXPECT_FALSE(without.empty());
    EXPECT_EQ(with, without);
}
