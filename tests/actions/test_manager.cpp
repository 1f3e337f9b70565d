#include "ActionTestSupport.h"

#include "actions/CCActionEase.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCSet.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

// The manager's walk when actions change the registry from inside their
// own step. Every case runs under the sanitizers: a freed action touched
// by the walk fails the run.
class ManagerTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        manager = new CCActionManager();
    }
    void TearDown() override
    {
        manager->release();
        ActionTest::TearDown();
    }
    // A probe of a second that does something at its first update.
    Probe* probe(const char* name, std::function<void()> atFirstUpdate = nullptr)
    {
        Probe* p = Probe::create(name, 10, &out);
        if (atFirstUpdate) {
            auto done = std::make_shared<bool>(false);
            p->onUpdate = [atFirstUpdate, done](float) {
                if (*done) return;
                *done = true;
                atFirstUpdate();
            };
        }
        return p;
    }
    CCActionManager* manager = nullptr;
};

TEST_F(ManagerTest, AnActionThatRemovesItselfIsReleasedAfterItsStep)
{
    CCNode* node = CCNode::create();
    Probe* b = probe("b");
    Probe* a = probe("a", [&] { manager->removeAction(a); });
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    manager->update(0.1f);
    // b moved into a's slot and is still stepped in the same pass.
    EXPECT_EQ("a start; b start; a 0; b 0", out.take());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(node));
    manager->update(0.1f);
    EXPECT_EQ("b 0.01", out.take());
}

TEST_F(ManagerTest, RemovingTheActionBeforeSkipsNothing)
{
    CCNode* node = CCNode::create();
    Probe* a = probe("a");
    Probe* c = probe("c");
    Probe* b = probe("b", [&] { manager->removeAction(a); });
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    manager->addAction(c, node, false);
    out.take();
    manager->update(0.1f);
    EXPECT_EQ("a 0; b 0; c 0", out.take());
    manager->update(0.1f);
    EXPECT_EQ("b 0.01; c 0.01", out.take());
}

TEST_F(ManagerTest, StoppingEveryActionOfTheNodeFromInsideAStep)
{
    CCNode* node = CCNode::create();
    const unsigned int held = node->retainCount();
    Probe* a = probe("a", [&] { manager->removeAllActionsFromTarget(node); });
    manager->addAction(a, node, false);
    manager->addAction(probe("b"), node, false);
    out.take();
    manager->update(0.1f);
    // a finished its step; b was removed before its turn; no stop calls.
    EXPECT_EQ("a 0", out.take());
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(node));
    manager->update(0.1f);
    EXPECT_EQ("", out.take());
    // The entry is gone: the manager no longer holds the node.
    EXPECT_EQ(held, node->retainCount());
}

TEST_F(ManagerTest, AnEntryEmptiedButRefilledDuringItsPassStays)
{
    CCNode* node = CCNode::create();
    Probe* a = probe("a", [&] {
        manager->removeAllActionsFromTarget(node);
        manager->addAction(probe("late"), node, false);
    });
    manager->addAction(a, node, false);
    out.take();
    manager->update(0.1f);
    // The walk's place is past the emptied array: the new action is
    // first stepped in the next frame, and the entry stays for it.
    EXPECT_EQ("a 0; late start", out.take());
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(node));
    manager->update(0.1f);
    EXPECT_EQ("late 0", out.take());
}

TEST_F(ManagerTest, AStepRemovingItsTargetsLastReferenceIsSafe)
{
    CCNode* parent = CCNode::create();
    CCNode* node = CCNode::create();
    parent->addChild(node);
    node->setActionManager(manager);
    Probe* a = probe("a", [&] { node->removeFromParentAndCleanup(true); });
    manager->addAction(a, node, false);
    manager->addAction(probe("other"), parent, false);
    out.take();
    manager->update(0.1f);
    EXPECT_EQ("a 0; other 0", out.take());
    EXPECT_EQ(0u, parent->getChildrenCount());
}

TEST_F(ManagerTest, AnActionRemovingAnotherTargetsActions)
{
    CCNode* first = CCNode::create();
    CCNode* second = CCNode::create();
    Probe* a = probe("a", [&] { manager->removeAllActionsFromTarget(second); });
    manager->addAction(a, first, false);
    manager->addAction(probe("b"), second, false);
    out.take();
    manager->update(0.1f);
    EXPECT_EQ("a 0", out.take());
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(second));
}

// An action that runs another, and the call that gives it a new one in
// place of the probe it was made with.
struct NewPartsRow {
    const char* refusal;
    bool stepsInASequence;  // a repeat-forever is stepped, not updated; a speed is no finite action
    std::function<CCAction*(Probe*)> make;
    std::function<void(CCAction*)> give;
};

const NewPartsRow kNewPartsRows[] = {
    {"CCSequence:initWithTwoActions: ", true,
     [](Probe* p) { return CCSequence::createWithTwoActions(p, CCDelayTime::create(1)); },
     [](CCAction* a) {
         static_cast<CCSequence*>(a)->initWithTwoActions(CCDelayTime::create(1), CCDelayTime::create(1));
     }},
    {"CCSpawn:initWithTwoActions: ", true,
     [](Probe* p) { return CCSpawn::createWithTwoActions(p, CCDelayTime::create(10)); },
     [](CCAction* a) { static_cast<CCSpawn*>(a)->initWithTwoActions(CCDelayTime::create(1), CCDelayTime::create(1)); }},
    {"CCRepeat:setInnerAction: ", true, [](Probe* p) { return CCRepeat::create(p, 2); },
     [](CCAction* a) { static_cast<CCRepeat*>(a)->setInnerAction(CCDelayTime::create(1)); }},
    {"CCRepeatForever:setInnerAction: ", false, [](Probe* p) { return CCRepeatForever::create(p); },
     [](CCAction* a) { static_cast<CCRepeatForever*>(a)->setInnerAction(CCDelayTime::create(1)); }},
    {"CCSpeed:setInnerAction: ", false, [](Probe* p) { return CCSpeed::create(p, 1); },
     [](CCAction* a) { static_cast<CCSpeed*>(a)->setInnerAction(CCDelayTime::create(1)); }},
    {"CCEaseIn:initWithAction: ", true, [](Probe* p) { return CCEaseIn::create(p, 2); },
     [](CCAction* a) { static_cast<CCEaseIn*>(a)->initWithAction(CCDelayTime::create(1), 2); }},
    {"CCReverseTime:initWithAction: ", true, [](Probe* p) { return CCReverseTime::create(p); },
     [](CCAction* a) { static_cast<CCReverseTime*>(a)->initWithAction(CCDelayTime::create(1)); }},
    {"CCTargetedAction:initWithTarget: ", true, [](Probe* p) { return CCTargetedAction::create(CCNode::create(), p); },
     [](CCAction* a) { static_cast<CCTargetedAction*>(a)->initWithTarget(CCNode::create(), CCDelayTime::create(1)); }},
};

// A callback from an action's step that gives the action, or an action
// that runs it, a new part is refused with a line naming the class and
// the call, and the parts stay. Outside the manager's step the same call
// is taken, and the part given away lives until the frame's autorelease
// pool drains: a step the script makes by hand (a script may call update
// itself) is still on the stack when the callback returns.
TEST_F(ManagerTest, NewPartsFromAStepsOwnCallbackAreRefused) {
    for (const NewPartsRow& row : kNewPartsRows) {
        for (bool nested : {false, true}) {
            if (nested && !row.stepsInASequence) continue;
            SCOPED_TRACE(std::string(row.refusal) + (nested ? " inside a sequence" : ""));
            CCAction* composite = nullptr;
            Probe* p = probe("p", [&] { row.give(composite); });
            composite = row.make(p);
            ASSERT_NE(composite, nullptr);
            composite->retain();
            CCAction* run = composite;
            if (nested) {
                run = CCSequence::createWithTwoActions(static_cast<CCFiniteTimeAction*>(composite),
                                                       CCDelayTime::create(1));
            }
            talvotest::LogCapture log;
            CCNode* node = CCNode::create();
            manager->addAction(run, node, false);
            // What the test made is held by what runs it alone, as what a
            // script made in an earlier frame is.
            CCPoolManager::sharedPoolManager()->pop();
            manager->update(0.1f);
            EXPECT_EQ(log.count(row.refusal), 1) << log.all();
            EXPECT_EQ(composite->part(0), p) << "the parts stay";
            manager->removeAllActions();

            const unsigned int pooled = p->autoreleaseCount();
            row.give(composite);
            EXPECT_NE(composite->part(0), p) << "taken outside a step";
            EXPECT_EQ(p->autoreleaseCount(), pooled + 1) << "let go when the pool drains";
            EXPECT_EQ(log.count(row.refusal), 1);
            composite->release();
            CCPoolManager::sharedPoolManager()->pop();
        }
    }
    // By hand: the callback's call is taken while the step that made it is
    // on the stack, and that step ends on parts that are still there.
    for (const NewPartsRow& row : kNewPartsRows) {
        SCOPED_TRACE(std::string(row.refusal) + " stepped by hand");
        CCAction* composite = nullptr;
        Probe* p = probe("p", [&] { row.give(composite); });
        composite = row.make(p);
        composite->retain();
        CCNode* node = CCNode::create();
        node->retain();
        CCPoolManager::sharedPoolManager()->pop();
        talvotest::LogCapture log;
        run(composite, node, {0.1f, 0.1f});
        EXPECT_EQ(log.count(row.refusal), 0) << log.all();
        EXPECT_NE(composite->part(0), p);
        composite->release();
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
}

TEST_F(ManagerTest, PausedEntries)
{
    CCNode* node = CCNode::create();
    manager->addAction(probe("a"), node, true);
    // Started at once, stepped only once resumed.
    EXPECT_EQ("a start", out.take());
    manager->update(0.1f);
    EXPECT_EQ("", out.take());
    // A second action keeps the entry paused whatever it asks.
    manager->addAction(probe("b"), node, false);
    manager->update(0.1f);
    EXPECT_EQ("b start", out.take());

    CCNode* running = CCNode::create();
    manager->addAction(probe("c"), running, false);
    out.take();
    CCSet* paused = manager->pauseAllRunningActions();
    EXPECT_EQ(1u, paused->count());
    manager->resumeTargets(paused);
    manager->update(0.1f);
    // The target paused before the call stays paused.
    EXPECT_EQ("c 0", out.take());
    manager->resumeTarget(node);
    manager->update(0.1f);
    EXPECT_EQ("a 0; b 0; c 0.01", out.take());
}

TEST_F(ManagerTest, LookupsAndTheirLogLines)
{
    talvotest::LogCapture log;
    CCNode* node = CCNode::create();
    CCNode* other = CCNode::create();
    Probe* first = probe("first");
    Probe* second = probe("second");
    first->setTag(3);
    second->setTag(3);
    manager->addAction(first, node, false);
    manager->addAction(second, node, false);
    EXPECT_EQ(first, manager->getActionByTag(3, node));
    EXPECT_EQ(nullptr, manager->getActionByTag(5, node));
    EXPECT_TRUE(log.contains("talvo2d : getActionByTag(tag = 5): Action not found"));
    log.clear();
    EXPECT_EQ(nullptr, manager->getActionByTag(5, other));
    EXPECT_EQ("", log.all());
    manager->removeActionByTag(3, node);
    EXPECT_EQ(second, manager->getActionByTag(3, node));
    Probe* loose = probe("loose");
    loose->startWithTarget(other);
    manager->removeAction(loose);
    EXPECT_TRUE(log.contains("talvo2d: removeAction: Target not found"));
}

TEST_F(ManagerTest, DestroyingTheManagerStopsNothing)
{
    CCNode* node = CCNode::create();
    manager->addAction(probe("a"), node, false);
    manager->release();
    manager = new CCActionManager();
    EXPECT_EQ("a start", out.take());
}

}  // namespace
