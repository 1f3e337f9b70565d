/*
 * Checks that actions without a duration take effect in the step that runs them, that their
 * reverses undo or repeat them, and that callbacks arrive with the right arguments. The tests step
 * their actions by hand, except one that leaves it to an action manager. Native and script
 * callbacks write into the same transcript, and taking its text empties it, so a check sees only
 * what was written since the last taking.
 */
#include "ActionTestSupport.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "sprite_nodes/CCSprite.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

class InstantTest : public ActionTest {};

// A native callback target that writes down what it is called with.
class Receiver : public CCObject {
public:
    explicit Receiver(Transcript* out) : m_out(out) {}
    void plain() { m_out->add("native"); }
    void withNode(CCNode* n) { m_out->add(n ? "native with node" : "native without node"); }
    // Reads the data as a terminated string, so a case has to pass one and not null.
    void withData(CCNode*, void* d) { m_out->add(std::string("native data ") + static_cast<const char*>(d)); }
    void withObject(CCObject* o) { m_out->add(o ? "native object" : "native no object"); }

private:
    // Borrowed, not owned: the transcript has to outlive the receiver.
    Transcript* m_out;
};

TEST_F(InstantTest, EffectsAndTheirReverses)
{
    // A bare sprite: the flips need no texture (and no GL).
    CCSprite* node = new CCSprite();
    node->autorelease();
    node->setVisible(false);
    CCFiniteTimeAction* show = CCShow::create();
    // The length of the step does not matter to an instant: one step of any delta brings the
    // effect and leaves the action done.
    run(show, node, {0.5f});
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(show->isDone());
    EXPECT_NE(nullptr, dynamic_cast<CCHide*>(show->reverse()));
    EXPECT_NE(nullptr, dynamic_cast<CCShow*>(CCHide::create()->reverse()));

    CCToggleVisibility* toggle = CCToggleVisibility::create();
    // Two steps toggle twice, from visible to hidden and back, so the action acts on each step it
    // is given, not once per start.
    run(toggle, node, {0, 0});
    EXPECT_TRUE(node->isVisible());
    EXPECT_NE(nullptr, dynamic_cast<CCToggleVisibility*>(toggle->reverse()));

    CCFlipX* flip = CCFlipX::create(true);
    run(flip, node, {0});
    EXPECT_TRUE(node->isFlipX());
    run(flip->reverse(), node, {0});
    EXPECT_FALSE(node->isFlipX());
    run(CCFlipY::create(true), node, {0});
    EXPECT_TRUE(node->isFlipY());

    // A place reverses into a place at the same point.
    node->setPosition(CCPointMake(1, 1));
    CCFiniteTimeAction* place = CCPlace::create(CCPointMake(30, 40))->reverse();
    run(place, node, {0});
    EXPECT_TRUE(node->getPosition().equals(CCPointMake(30, 40)));
}

TEST_F(InstantTest, RemoveSelfHonoursTheCleanupFlag)
{
    CCNode* parent = CCNode::create();
    CCNode* child = CCNode::create();
    parent->addChild(child);
    CCRemoveSelf* rm = CCRemoveSelf::create(false);
    // This action can't end by itself, so if it is still counted after the removal, the removal
    // left it alone.
    child->runAction(CCRepeatForever::create(CCDelayTime::create(1)));
    run(rm, child, {0});
    EXPECT_EQ(nullptr, child->getParent());
    // Without cleanup the child keeps its actions.
    EXPECT_EQ(1u, child->numberOfRunningActions());
    // Without a parent nothing happens.
    run(rm->reverse(), child, {0});
    EXPECT_EQ(nullptr, child->getParent());
    // The endless action would otherwise stay registered for the child after the test.
    child->stopAllActions();
}

TEST_F(InstantTest, ShowRunByTheManagerIsDoneAndGoneInOneUpdate)
{
    CCActionManager* manager = new CCActionManager();
    CCNode* node = CCNode::create();
    node->setVisible(false);
    manager->addAction(CCShow::create(), node, false);
    EXPECT_EQ(1u, manager->numberOfRunningActionsInTarget(node));
    // A single update has to start the action, step it, find it done and drop it; the count of 1
    // above shows that it was really waiting.
    manager->update(1 / 60.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(node));
    manager->release();
}

TEST_F(InstantTest, CallbacksReachNativeCodeAndScripts)
{
    ScopedEngine engine(&out);
    Receiver* r = new Receiver(&out);
    CCNode* node = CCNode::create();
    // Not const, because the callback takes a plain void*. The action is given the address, so the
    // array has to stay in place while the cases run.
    char data[] = "d1";
    // The actions are all made before the first one runs. Making them must write nothing, or the
    // first case would find extra text in the transcript.
    struct Case {
        const char* name;
        CCCallFunc* action;
        const char* expected;
    } cases[] = {
        {"native no argument", CCCallFunc::create(r, callfunc_selector(Receiver::plain)), "native"},
        {"native with node", CCCallFuncN::create(r, callfuncN_selector(Receiver::withNode)), "native with node"},
        {"native with data", CCCallFuncND::create(r, callfuncND_selector(Receiver::withData), data), "native data d1"},
        {"native with object", CCCallFuncO::create(r, callfuncO_selector(Receiver::withObject), node), "native object"},
        {"script alone", CCCallFunc::create(7), "script 7 alone"},
        {"script with node", CCCallFuncN::create(8), "script 8 with node"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.action, node, {0});
        EXPECT_EQ(c.expected, out.take());
        // The reverse of a callback is a copy of itself.
        EXPECT_EQ(typeid(*c.action), typeid(*c.action->reverse()));
        // Reversing a script callback copies it, and the copy asks the engine for an id of its
        // own. That entry is dropped here so that it does not show up in the next case.
        out.take();
    }
    // ND and O never reach the script engine, whatever their id.
    EXPECT_NE(0, CCCallFuncN::create(1)->getClassTypeInfo());
    // Frees the autoreleased actions, the reverses among them, while the engine is still there to
    // record the ids they give back. Neither the node nor the table's actions may be used after
    // this.
    CCPoolManager::sharedPoolManager()->pop();
    r->release();
    // The script callbacks gave their ids back (and their reverses' copies).
    std::string gone = out.take();
    // Searched for rather than compared whole, since the transcript also holds entries for other
    // ids.
    EXPECT_NE(std::string::npos, gone.find("remove 7"));
    EXPECT_NE(std::string::npos, gone.find("remove 8"));
}

TEST_F(InstantTest, ACopyOwnsAReferenceOfItsOwn)
{
    ScopedEngine engine(&out);
    CCCallFunc* original = CCCallFunc::create(5);
    CCCallFunc* copy = static_cast<CCCallFunc*>(original->copy());
    EXPECT_EQ("reallocate 5 as 105", out.take());
    EXPECT_EQ(105, copy->getScriptHandler());
    run(copy, nullptr, {0});
    EXPECT_EQ("script 105 alone", out.take());
    // The copy was never autoreleased, so this drops its last reference and the id goes back at
    // once, without waiting for the pool.
    copy->release();
    EXPECT_EQ("remove 105", out.take());
    // A copy of an action without a script id asks for none.
    CCCallFunc* none = static_cast<CCCallFunc*>(CCCallFunc::create(0)->copy());
    EXPECT_EQ(0, none->getScriptHandler());
    none->release();
    // Covers both ends: copying wrote no "reallocate" and releasing wrote no "remove".
    EXPECT_EQ("", out.take());
}

}  // namespace
