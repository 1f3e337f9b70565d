// How deep actions and nodes may nest, and what long flat lists become.
#include "ActionTestSupport.h"

#include "actions/CCActionEase.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "support/NestingLimit.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

using NestingTest = ActionTest;

// A delay nested `levels` levels deep, in eases and sequences by turns: a
// sequence counts a level inside an ease, an ease inside a sequence.
CCFiniteTimeAction* nestedActions(int levels)
{
    CCFiniteTimeAction* s = CCDelayTime::create(1);
    for (int i = 0; i < levels && s; ++i) {
        s = i % 2 == 0 ? static_cast<CCFiniteTimeAction*>(CCEaseIn::create(static_cast<CCActionInterval*>(s), 2))
                       : static_cast<CCFiniteTimeAction*>(CCSequence::createWithTwoActions(s, CCDelayTime::create(1)));
    }
    return s;
}

}  // namespace

// A list far longer than any package's plays in order. Chained from the
// left, it is a sequence (or spawn) inside the next once per element, but
// those are run, copied and reversed by a loop: the list is as deep as
// its deepest element, and stepping it, copying it and running the copy
// stay shallow on the stack.
TEST_F(NestingTest, ALongListPlaysInOrderWithoutNestingDeep)
{
    // Twenty times the nesting limit.
    const int n = 20 * kNestingDepthLimit;
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "sequence" : "spawn");
        // A sequence of steps of one point each; a spawn of delays of
        // one to seven thousandths.
        CCArray* list = CCArray::createWithCapacity(n);
        for (int i = 0; i < n; ++i) {
            list->addObject(kind == 0 ? static_cast<CCAction*>(CCMoveBy::create(0.001f, CCPoint(1, 0)))
                                      : static_cast<CCAction*>(CCDelayTime::create(0.001f * float(1 + i % 7))));
        }
        CCActionInterval* made = kind == 0 ? static_cast<CCActionInterval*>(CCSequence::create(list))
                                           : static_cast<CCActionInterval*>(CCSpawn::create(list));
        ASSERT_NE(made, nullptr);
        // One level: the list's own, around parts that run nothing (the
        // delays a spawn pads its shorter parts with are sequences too).
        EXPECT_EQ(made->getNestingDepth(), 1u);
        CCActionInterval* copy = static_cast<CCActionInterval*>(made->copy());
        copy->autorelease();
        EXPECT_EQ(copy->getNestingDepth(), 1u);
        CCActionInterval* reversed = made->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(reversed->getNestingDepth(), 1u);
        for (CCActionInterval* action : {made, copy}) {
            CCNode* node = CCNode::create();
            action->startWithTarget(node);
            action->step(0);
            int steps = 0;
            while (!action->isDone() && steps < 100) {
                action->step(kind == 0 ? 7.0f : 0.002f);
                ++steps;
            }
            action->stop();
            EXPECT_TRUE(action->isDone());
            if (kind == 0) EXPECT_EQ(node->getPositionX(), float(n)) << "every step, in order";
            else EXPECT_FLOAT_EQ(action->getDuration(), 0.007f);
        }
    }
}

// Actions nest up to the limit, and no deeper, however they are made: a
// sequence, a repeat or an ease of a part at the limit is refused with a
// line that names the limit.
TEST_F(NestingTest, ActionsNestUpToTheLimitAndNoDeeper)
{
    talvotest::LogCapture log;
    CCFiniteTimeAction* atLimit = nestedActions(kNestingDepthLimit - 1);
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(atLimit->getNestingDepth(), unsigned(kNestingDepthLimit - 1));
    CCFiniteTimeAction* deepest = CCRepeat::create(atLimit, 2);
    ASSERT_NE(deepest, nullptr) << log.all();
    EXPECT_EQ(deepest->getNestingDepth(), unsigned(kNestingDepthLimit));
    EXPECT_EQ(CCSequence::createWithTwoActions(deepest, CCDelayTime::create(1)), nullptr);
    EXPECT_EQ(CCRepeat::create(deepest, 2), nullptr);
    EXPECT_EQ(CCEaseIn::create(static_cast<CCActionInterval*>(deepest), 2), nullptr);
    EXPECT_EQ(CCSpeed::create(static_cast<CCActionInterval*>(deepest), 2), nullptr);
    EXPECT_TRUE(log.contains("actions nested deeper than the nesting limit of 1000 levels; refused")) << log.all();

    // The deepest allowed runs, is copied and is reversed.
    CCNode* node = CCNode::create();
    CCActionManager* manager = new CCActionManager();
    manager->addAction(deepest, node, false);
    for (int i = 0; i < 10; ++i) manager->update(0.5f);
    CCObject* copy = deepest->copy();
    EXPECT_NE(copy, nullptr);
    CC_SAFE_RELEASE(copy);
    EXPECT_NE(static_cast<CCActionInterval*>(deepest)->reverse(), nullptr);
    manager->release();
}

// An action already inside another keeps the depth that other counted:
// a new part that would make it deeper is refused; one no deeper is taken.
TEST_F(NestingTest, APartTakesNoDeeperInnerActionLater)
{
    talvotest::LogCapture log;
    CCSequence* holder = CCSequence::createWithTwoActions(CCDelayTime::create(1), CCDelayTime::create(1));
    CCRepeat* repeat = CCRepeat::create(CCDelayTime::create(1), 3);
    ASSERT_TRUE(holder && repeat);
    CCSequence* outer = CCSequence::createWithTwoActions(repeat, CCDelayTime::create(1));
    ASSERT_NE(outer, nullptr);
    repeat->setInnerAction(holder);
    EXPECT_NE(repeat->getInnerAction(), holder);
    EXPECT_TRUE(log.contains("no part nested deeper than its own 1 level(s)")) << log.all();
    CCDelayTime* plain = CCDelayTime::create(2);
    repeat->setInnerAction(plain);
    EXPECT_EQ(repeat->getInnerAction(), plain);
    EXPECT_EQ(outer->getNestingDepth(), 2u);
}

// Nodes nest up to the limit counted from the root of the tree they join,
// whichever way the tree is built; a child whose own subtree would reach
// past it is refused, and is taken once its subtree is shorter.
TEST_F(NestingTest, NodesNestUpToTheLimitAndNoDeeper)
{
    talvotest::LogCapture log;
    // Downwards: each new node below the last.
    CCNode* root = CCNode::create();
    CCNode* last = root;
    int levels = 1;
    for (int i = 0; i < 2 * kNestingDepthLimit; ++i) {
        CCNode* n = CCNode::create();
        last->addChild(n);
        if (n->getParent() != last) break;
        last = n;
        ++levels;
    }
    EXPECT_EQ(levels, kNestingDepthLimit);
    EXPECT_TRUE(log.contains("addChild: nodes nested deeper than the nesting limit of 1000 levels; refused"))
        << log.all();

    // Upwards: each new node above the tree made so far.
    CCNode* top = CCNode::create();
    levels = 1;
    for (int i = 0; i < 2 * kNestingDepthLimit; ++i) {
        CCNode* n = CCNode::create();
        n->addChild(top);
        if (top->getParent() != n) break;
        top = n;
        ++levels;
    }
    EXPECT_EQ(levels, kNestingDepthLimit);

    // A subtree too deep to join, then cut short, joins.
    CCNode* holder = CCNode::create();
    CCNode* tall = root->getChildren() ? static_cast<CCNode*>(root->getChildren()->objectAtIndex(0)) : nullptr;
    ASSERT_NE(tall, nullptr);
    root->removeChild(tall, true);
    CCNode* base = CCNode::create();
    holder->addChild(base);
    base->addChild(tall);
    EXPECT_EQ(tall->getParent(), nullptr) << "a subtree of 999 levels below two";
    CCNode* cut = tall;
    for (int i = 0; i < 10; ++i) cut = static_cast<CCNode*>(cut->getChildren()->objectAtIndex(0));
    cut->removeAllChildrenWithCleanup(true);
    base->addChild(tall);
    EXPECT_EQ(tall->getParent(), base);
    root->addChild(holder);
    EXPECT_EQ(holder->getParent(), root);
}

// One node runs at most so many actions at once: one more is refused with
// a line and does not run, and a place frees once one of them ends, so
// adding and removing stay bounded by the limit however many a package
// asks for.
TEST_F(NestingTest, ANodeRunsAtMostTheLimitOfActionsAtOnce)
{
    talvotest::LogCapture log;
    CCActionManager* manager = new CCActionManager();
    CCNode* node = CCNode::create();
    node->setActionManager(manager);
    for (int i = 0; i < kActionsPerTargetLimit; ++i) node->runAction(CCDelayTime::create(100));
    CCAction* extra = CCDelayTime::create(100);
    node->runAction(extra);
    node->runAction(CCDelayTime::create(100));
    EXPECT_EQ(node->numberOfRunningActions(), unsigned(kActionsPerTargetLimit));
    EXPECT_EQ(log.count("the node runs 10000 actions, its limit"), 1) << log.all();
    EXPECT_EQ(extra->getTarget(), nullptr) << "a refused action was started";

    CCAction* ending = CCDelayTime::create(0.5f);
    node->stopAllActions();
    node->runAction(ending);
    for (int i = 1; i < kActionsPerTargetLimit; ++i) node->runAction(CCDelayTime::create(100));
    manager->resumeTarget(node);  // the node is off the scene: its actions wait paused
    manager->update(0.1f);        // the first step only starts the clock
    manager->update(1.0f);
    EXPECT_EQ(node->numberOfRunningActions(), unsigned(kActionsPerTargetLimit - 1));
    node->runAction(extra);
    EXPECT_EQ(node->numberOfRunningActions(), unsigned(kActionsPerTargetLimit));
    node->stopAllActions();
    manager->release();
}

// An action held twice by a sequence or spawn is copied and reversed
// twice: forty levels of that would be a trillion copies. A copy or a
// reversal counts the paths first, each action looked at once, and is
// refused with a line when its shared parts would be walked more than the
// bound; ten levels (a thousand paths) are copied and reversed in full.
TEST_F(NestingTest, SharedPartsAreCopiedAndReversedWithinTheBound)
{
    struct Row {
        const char* what;
        bool spawn;
        bool reverse;
    } rows[] = {
        {"sequence copied", false, false},
        {"sequence reversed", false, true},
        {"spawn copied", true, false},
        {"spawn reversed", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int levels : {10, 40}) {
            talvotest::LogCapture log;
            CCFiniteTimeAction* a = CCDelayTime::create(1);
            for (int i = 0; i < levels; ++i) {
                a = row.spawn ? static_cast<CCFiniteTimeAction*>(CCSpawn::createWithTwoActions(a, a))
                              : static_cast<CCFiniteTimeAction*>(CCSequence::createWithTwoActions(a, a));
            }
            ASSERT_NE(a, nullptr);
            CCFiniteTimeAction* made = nullptr;
            if (row.reverse) {
                made = a->reverse();
            } else {
                made = static_cast<CCFiniteTimeAction*>(a->copy());
                if (made) made->autorelease();
            }
            if (levels == 10) {
                ASSERT_NE(made, nullptr) << log.all();
                EXPECT_EQ(made->getDuration(), a->getDuration());
                // Every path its own: a part of the made tree is held once.
                CCFiniteTimeAction* left = made;
                while (left->compositeKind() != CCAction::kNotComposite) {
                    CCFiniteTimeAction* one = row.spawn ? static_cast<CCSpawn*>(left)->getFirstAction()
                                                        : static_cast<CCSequence*>(left)->getFirstAction();
                    CCFiniteTimeAction* two = row.spawn ? static_cast<CCSpawn*>(left)->getSecondAction()
                                                        : static_cast<CCSequence*>(left)->getSecondAction();
                    EXPECT_NE(one, two);
                    left = one;
                }
            } else {
                EXPECT_EQ(made, nullptr);
                EXPECT_TRUE(log.contains("the action holds shared parts that would be walked more than 1000000 times; "
                                         "refused"))
                    << log.all();
                // An action that holds such a tree is copied without its
                // part, which its copy refuses with a line, not followed
                // through a null.
                CCActionInterval* tree = static_cast<CCActionInterval*>(a);
                CCAction* holders[] = {CCRepeat::create(a, 2), CCRepeatForever::create(tree),
                                       CCSpeed::create(tree, 2), CCEaseIn::create(tree, 2), CCReverseTime::create(a)};
                for (CCAction* holder : holders) {
                    ASSERT_NE(holder, nullptr);
                    CCObject* copied = holder->copy();
                    ASSERT_NE(copied, nullptr);
                    copied->release();
                }
                EXPECT_TRUE(log.contains("the repeated action is null")) << log.all();
            }
        }
    }
}
