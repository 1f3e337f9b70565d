#include "ActionTestSupport.h"

#include "actions/ActionComposites.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCSet.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"

#include <memory>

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
    bool finite;  // a repeat-forever is stepped, not updated; a speed is no finite action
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
    {"CCRepeat:initWithAction: ", true, [](Probe* p) { return CCRepeat::create(p, 2); },
     [](CCAction* a) { static_cast<CCRepeat*>(a)->initWithAction(CCDelayTime::create(1), 3); }},
    {"CCRepeatForever:setInnerAction: ", false, [](Probe* p) { return CCRepeatForever::create(p); },
     [](CCAction* a) { static_cast<CCRepeatForever*>(a)->setInnerAction(CCDelayTime::create(1)); }},
    {"CCRepeatForever:initWithAction: ", false, [](Probe* p) { return CCRepeatForever::create(p); },
     [](CCAction* a) { static_cast<CCRepeatForever*>(a)->initWithAction(CCDelayTime::create(1)); }},
    {"CCSpeed:setInnerAction: ", false, [](Probe* p) { return CCSpeed::create(p, 1); },
     [](CCAction* a) { static_cast<CCSpeed*>(a)->setInnerAction(CCDelayTime::create(1)); }},
    {"CCSpeed:initWithAction: ", false, [](Probe* p) { return CCSpeed::create(p, 1); },
     [](CCAction* a) { static_cast<CCSpeed*>(a)->initWithAction(CCDelayTime::create(1), 2); }},
    {"CCEaseIn:initWithAction: ", true, [](Probe* p) { return CCEaseIn::create(p, 2); },
     [](CCAction* a) { static_cast<CCEaseIn*>(a)->initWithAction(CCDelayTime::create(1), 2); }},
    {"CCEaseElasticOut:initWithAction: ", true, [](Probe* p) { return CCEaseElasticOut::create(p, 0.3f); },
     [](CCAction* a) { static_cast<CCEaseElasticOut*>(a)->initWithAction(CCDelayTime::create(1), 0.3f); }},
    {"CCEaseSineInOut:initWithAction: ", true, [](Probe* p) { return CCEaseSineInOut::create(p); },
     [](CCAction* a) { static_cast<CCEaseSineInOut*>(a)->initWithAction(CCDelayTime::create(1)); }},
    {"CCReverseTime:initWithAction: ", true, [](Probe* p) { return CCReverseTime::create(p); },
     [](CCAction* a) { static_cast<CCReverseTime*>(a)->initWithAction(CCDelayTime::create(1)); }},
    {"CCTargetedAction:initWithTarget: ", true, [](Probe* p) { return CCTargetedAction::create(CCNode::create(), p); },
     [](CCAction* a) { static_cast<CCTargetedAction*>(a)->initWithTarget(CCNode::create(), CCDelayTime::create(1)); }},
    {"CCTargetedAction:setForcedTarget: ", true,
     [](Probe* p) { return CCTargetedAction::create(CCNode::create(), p); },
     [](CCAction* a) { static_cast<CCTargetedAction*>(a)->setForcedTarget(CCNode::create()); }},
    {"CCAccelAmplitude:initWithAction: ", true, [](Probe* p) { return CCAccelAmplitude::create(p, 10); },
     [](CCAction* a) { static_cast<CCAccelAmplitude*>(a)->initWithAction(CCDelayTime::create(1), 1); }},
};

// Whoever steps the action that runs the probe: the manager, or a script
// calling its step or update itself (both are bound), the action alone or
// as a part of a sequence.
enum class Stepper { kManager, kManagerInASequence, kStepByHand, kUpdateByHand, kStepByHandInASequence };

struct StepperRow {
    const char* name;
    Stepper stepper;
    bool finiteOnly;
};

const StepperRow kSteppers[] = {
    {"the manager", Stepper::kManager, false},
    {"the manager, inside a sequence", Stepper::kManagerInASequence, true},
    {"step by hand", Stepper::kStepByHand, false},
    {"update by hand", Stepper::kUpdateByHand, true},
    {"step by hand, inside a sequence", Stepper::kStepByHandInASequence, true},
};

// Steps composite once the way the stepper does, on node; the probe's
// first update is inside that step.
void stepAs(Stepper stepper, CCAction* composite, CCNode* node, CCActionManager* manager)
{
    CCAction* stepped = composite;
    if (stepper == Stepper::kManagerInASequence || stepper == Stepper::kStepByHandInASequence) {
        stepped = CCSequence::createWithTwoActions(static_cast<CCFiniteTimeAction*>(composite), CCDelayTime::create(1));
    }
    switch (stepper) {
    case Stepper::kManager:
    case Stepper::kManagerInASequence:
        manager->addAction(stepped, node, false);
        // What the test made is held by what runs it alone, as what a
        // script made in an earlier frame is.
        CCPoolManager::sharedPoolManager()->pop();
        manager->update(0.1f);
        manager->removeAllActions();
        return;
    case Stepper::kStepByHand:
    case Stepper::kStepByHandInASequence:
        stepped->retain();
        CCPoolManager::sharedPoolManager()->pop();
        run(stepped, node, {0.1f, 0.1f});
        stepped->release();
        return;
    case Stepper::kUpdateByHand:
        composite->startWithTarget(node);
        CCPoolManager::sharedPoolManager()->pop();
        composite->update(0.05f);
        return;
    }
}

// A callback from an action's step that gives the action, or an action
// that runs it, a new part is refused with a line naming the class and
// the call, and the parts stay, whoever steps it: the manager, or a
// script that calls step or update itself. (A script's own step was let
// through before: the callback's call was taken halfway through the step
// that made it.) Outside a step the same call is taken, and the part given
// away lives until the frame's autorelease pool drains.
TEST_F(ManagerTest, NewPartsFromAStepsOwnCallbackAreRefusedWhoeverSteps) {
    for (const NewPartsRow& row : kNewPartsRows) {
        for (const StepperRow& stepper : kSteppers) {
            if (stepper.finiteOnly && !row.finite) continue;
            SCOPED_TRACE(std::string(row.refusal) + stepper.name);
            CCAction* composite = nullptr;
            Probe* p = probe("p", [&] { row.give(composite); });
            composite = row.make(p);
            ASSERT_NE(composite, nullptr);
            composite->retain();
            CCNode* node = CCNode::create();
            node->retain();
            talvotest::LogCapture log;
            stepAs(stepper.stepper, composite, node, manager);
            EXPECT_EQ(log.count(row.refusal), 1) << log.all();
            EXPECT_EQ(composite->part(0), p) << "the parts stay";

            const unsigned int pooled = p->autoreleaseCount();
            row.give(composite);
            EXPECT_EQ(log.count(row.refusal), 1) << "taken outside a step";
            if (composite->part(0) != p) {
                EXPECT_EQ(p->autoreleaseCount(), pooled + 1) << "let go when the pool drains";
            }
            composite->release();
            node->release();
            CCPoolManager::sharedPoolManager()->pop();
        }
    }
}

// A part of the action being stepped is refused too while its own step is
// not on the stack: a sequence's first part from a callback of its second,
// a spawn's first part from a callback of its second, and a part of a list
// of a hundred (stepped by the loop for deep lists) from its last
// element's callback, each stepped by hand. The list's own top is refused
// as well, on both roads.
TEST_F(ManagerTest, APartOfTheSteppedActionIsRefusedWhileItsOwnStepIsNotOnTheStack) {
    struct TreeRow {
        const char* what;
        bool byTheLoop;  // the direct road's depth held full, as 48 sequences stepping above would
        // Builds the tree around the probe; sets what the callback gives new parts.
        std::function<CCFiniteTimeAction*(Probe*, CCSequence**)> build;
    };
    auto delays = [](int n) {
        CCArray* list = CCArray::create();
        for (int i = 0; i < n; ++i) list->addObject(CCDelayTime::create(0.01f));
        return list;
    };
    const TreeRow rows[] = {
        {"a sequence's finished first part", false,
         [](Probe* p, CCSequence** given) {
             *given = CCSequence::createWithTwoActions(CCDelayTime::create(0.01f), CCDelayTime::create(0.01f));
             return CCSequence::createWithTwoActions(*given, p);
         }},
        {"a spawn's first part, updated before the second", false,
         [](Probe* p, CCSequence** given) {
             *given = CCSequence::createWithTwoActions(CCDelayTime::create(5), CCDelayTime::create(5));
             return CCSpawn::createWithTwoActions(*given, p);
         }},
        {"a part 60 levels down a list of 100", false,
         [&](Probe* p, CCSequence** given) {
             CCArray* list = delays(99);
             list->addObject(p);
             CCSequence* top = CCSequence::create(list);
             CCSequence* at = top;
             for (int level = 0; level < 60; ++level) at = static_cast<CCSequence*>(at->getFirstAction());
             *given = at;
             return top;
         }},
        {"the top of a list of 100", false,
         [&](Probe* p, CCSequence** given) {
             CCArray* list = delays(99);
             list->addObject(p);
             *given = CCSequence::create(list);
             return *given;
         }},
        {"the top of a list of 100, by the loop", true,
         [&](Probe* p, CCSequence** given) {
             CCArray* list = delays(99);
             list->addObject(p);
             *given = CCSequence::create(list);
             return *given;
         }},
    };
    for (const TreeRow& row : rows) {
        SCOPED_TRACE(row.what);
        CCSequence* given = nullptr;
        Probe* p = probe("p", [&] {
            given->initWithTwoActions(CCDelayTime::create(1), CCDelayTime::create(1));
        });
        CCFiniteTimeAction* tree = row.build(p, &given);
        CCFiniteTimeAction* held = given->getFirstAction();
        tree->retain();
        CCNode* node = CCNode::create();
        node->retain();
        CCPoolManager::sharedPoolManager()->pop();
        talvotest::LogCapture log;
        {
            std::unique_ptr<CompositeSteps::Direct[]> full(
                row.byTheLoop ? new CompositeSteps::Direct[CompositeSteps::kDirectDepth] : nullptr);
            run(tree, node, {0, 20});
        }
        EXPECT_EQ(log.count("CCSequence:initWithTwoActions: the action is being stepped"), 1) << log.all();
        EXPECT_EQ(given->getFirstAction(), held) << "the parts stay";
        tree->release();
        node->release();
    }
}

// A sprite of a script's class runs its script when an animation shows it
// a frame: here, the call it makes then.
class CallingSprite : public CCSprite {
public:
    static CallingSprite* make()
    {
        // Not initialised: no texture and no GL needed.
        CallingSprite* s = new CallingSprite();
        s->autorelease();
        return s;
    }
    void setDisplayFrame(CCSpriteFrame*) override
    {
        if (onFrame) onFrame();
    }
    std::function<void()> onFrame;
};

CCAnimation* twoFrames()
{
    CCArray* frames = CCArray::create();
    for (int i = 0; i < 2; ++i) {
        CCAnimationFrame* frame = new CCAnimationFrame();
        frame->initWithSpriteFrame(CCSpriteFrame::createWithTexture(nullptr, CCRectMake(0, 0, 1, 1)), 1, nullptr);
        frame->autorelease();
        frames->addObject(frame);
    }
    return CCAnimation::create(frames, 0.1f, 1);
}

// An animation given another animation from the frame it shows is refused,
// naming the call, whoever steps it; the animation stays.
TEST_F(ManagerTest, AnAnimationIsNotGivenAnotherFromTheFrameItShows) {
    const struct {
        const char* refusal;
        std::function<void(CCAnimate*)> give;
    } rows[] = {
        {"CCAnimate:initWithAnimation: ", [](CCAnimate* a) { a->initWithAnimation(twoFrames()); }},
        {"CCAnimate:setAnimation: ", [](CCAnimate* a) { a->setAnimation(twoFrames()); }},
    };
    for (const auto& row : rows) {
        for (bool byHand : {false, true}) {
            SCOPED_TRACE(std::string(row.refusal) + (byHand ? "step by hand" : "the manager"));
            CCAnimate* animate = CCAnimate::create(twoFrames());
            CCAnimation* shown = animate->getAnimation();
            CallingSprite* sprite = CallingSprite::make();
            bool called = false;
            sprite->onFrame = [&] {
                if (called) return;
                called = true;
                row.give(animate);
            };
            talvotest::LogCapture log;
            if (byHand) {
                run(animate, sprite, {0});
            } else {
                manager->addAction(animate, sprite, false);
                manager->update(0);
                manager->removeAllActions();
            }
            EXPECT_TRUE(called);
            EXPECT_EQ(log.count(row.refusal), 1) << log.all();
            EXPECT_EQ(animate->getAnimation(), shown);
        }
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

// An error raised in a step unwinds through the pass (a script's error is a
// C++ exception here): the pass ends with no target current, so the
// target's entry, its action and the target are let go of at once, by the
// pass itself when the step had removed its own action first, else by the
// removal that follows. Both were kept for good (the entry stayed current,
// the action salvaged), and the pass goes on stepping the node's actions.
TEST_F(ManagerTest, AnErrorInAStepLeavesNothingKeptForGood)
{
    struct Raised {};
    const struct {
        const char* what;
        bool removesItselfFirst;
    } rows[] = {
        {"the step raises", false},
        {"the step removes its own action, then raises", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CCNode* node = CCNode::create();
        node->retain();
        Probe* a = probe("a");
        a->retain();
        a->onUpdate = [&](float) {
            if (row.removesItselfFirst) manager->removeAction(a);
            throw Raised{};
        };
        manager->addAction(a, node, false);
        EXPECT_THROW(manager->update(0.1f), Raised);
        manager->removeAllActionsFromTarget(node);
        CCPoolManager::sharedPoolManager()->pop();
        // Only the test's own references are left.
        EXPECT_EQ(1u, node->retainCount());
        EXPECT_EQ(1u, a->retainCount());
        EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(node));
        a->onUpdate = nullptr;
        manager->addAction(probe("b"), node, false);
        out.take();
        manager->update(0.1f);
        EXPECT_EQ("b 0", out.take());
        manager->removeAllActionsFromTarget(node);
        EXPECT_EQ(1u, node->retainCount());
        a->release();
        node->release();
    }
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
