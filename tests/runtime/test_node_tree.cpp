/*
 * Checks the order in which a node tree draws, how nodes enter, exit and leave the tree, and which
 * events reach a script engine. TraceNode appends its calls to the global g_events, which a test
 * compares with an expected list and clears between phases. RecordingEngine instead keeps the
 * events a node sends to scripts, once it has been set on the engine manager. That must happen
 * before the node is created, because a node made earlier sends nothing. The fixture clears
 * g_events and gives each test its own autorelease pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "RuntimeTestSupport.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;

namespace {

// Shared by all TraceNode objects, so a test that looks at one phase has to clear it after the
// setup calls.
std::vector<std::string> g_events;

// A node that writes its draws and lifecycle calls into g_events.
class TraceNode : public CCNode
{
public:
    explicit TraceNode(const std::string& name) : m_name(name) {}
    // Returns an autoreleased node: the caller owns no reference, and the node lasts as long as
    // its parent or the current pool keeps it.
    static TraceNode* make(const std::string& name)
    {
        TraceNode* n = new TraceNode(name);
        n->init();
        n->autorelease();
        return n;
    }
    void draw() override { g_events.push_back("draw " + m_name); }
    void onEnter() override
    {
        // The base class runs first here and in the two overrides below, so whatever it sets off
        // is recorded ahead of this node's own line.
        CCNode::onEnter();
        g_events.push_back("enter " + m_name);
    }
    void onExit() override
    {
        CCNode::onExit();
        g_events.push_back("exit " + m_name);
    }
    void cleanup() override
    {
        CCNode::cleanup();
        g_events.push_back("cleanup " + m_name);
    }
    std::string m_name;
};

// Records the node events the engine sends to scripts.
class RecordingEngine : public CCScriptEngineProtocol
{
public:
    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByCCObject(CCObject*) override {}
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int executeNodeEvent(CCNode* pNode, int nAction) override
    {
        // Keeps the bare pointer without a retain, so an entry does not keep its node alive. The
        // tests compare only the action number.
        events.push_back(std::make_pair(pNode, nAction));
        return 0;
    }
    int executeMenuItemEvent(CCMenuItem*) override { return 0; }
    int executeNotificationEvent(CCNotificationCenter*, const char*) override { return 0; }
    int executeCallFuncActionEvent(CCCallFunc*, CCObject*) override { return 0; }
    int executeSchedule(int, float, CCNode*) override { return 0; }
    int executeLayerTouchesEvent(CCLayer*, int, CCSet*) override { return 0; }
    int executeLayerTouchEvent(CCLayer*, int, CCTouch*) override { return 0; }
    int executeLayerGestureEvent(CCLayer*, int, CCScriptValue*) override { return 0; }
    int executeLayerKeypadEvent(CCLayer*, int) override { return 0; }
    int executeAccelerometerEvent(CCLayer*, CCAcceleration*) override { return 0; }
    int executeEvent(int, const char*, CCObject*, const char*) override { return 0; }
    bool handleAssert(const char*) override { return false; }
    int executeScriptFunctionByHandler(int, CCScriptValue**, int) override { return 0; }
    std::vector<std::pair<CCNode*, int>> events;
};

class NodeTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCPoolManager::sharedPoolManager()->push();
        // Drops lines written during earlier tests, since the list outlives each fixture object.
        g_events.clear();
    }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

// Children with negative z draw before their parent, the rest after it. They are added as 1, 0, -1
// so that arrival order alone cannot give the right result, and minus1.child shows that a child's
// whole subtree is drawn before the parent.
TEST_F(NodeTreeTest, ZOrderVisitOrderAroundTheParentsDraw)
{
    TraceNode* root = TraceNode::make("root");
    root->addChild(TraceNode::make("plus1"), 1);
    root->addChild(TraceNode::make("zero"), 0);
    TraceNode* minus = TraceNode::make("minus1");
    root->addChild(minus, -1);
    minus->addChild(TraceNode::make("minus1.child"), 0);
    root->visit();
    EXPECT_EQ((std::vector<std::string>{"draw minus1", "draw minus1.child", "draw root", "draw zero", "draw plus1"}),
              g_events);
}

TEST_F(NodeTreeTest, EqualZKeepsArrivalAndReorderSendsChildBehind)
{
    TraceNode* root = TraceNode::make("root");
    TraceNode* first = TraceNode::make("first");
    root->addChild(first, 0);
    root->addChild(TraceNode::make("second"), 0);
    root->visit();
    EXPECT_EQ((std::vector<std::string>{"draw root", "draw first", "draw second"}), g_events);
    g_events.clear();
    // The z value stays 0, yet the call still counts as a new arrival and puts the child behind
    // its equals.
    root->reorderChild(first, 0);
    root->visit();
    EXPECT_EQ((std::vector<std::string>{"draw root", "draw second", "draw first"}), g_events);
}

TEST_F(NodeTreeTest, InvisibleNodeSkipsItsSubtree)
{
    TraceNode* root = TraceNode::make("root");
    TraceNode* hidden = TraceNode::make("hidden");
    hidden->addChild(TraceNode::make("inner"));
    hidden->setVisible(false);
    root->addChild(hidden);
    root->visit();
    EXPECT_EQ((std::vector<std::string>{"draw root"}), g_events);
    // A visit to a hidden node leaves its status alone, so it does not count towards the show
    // event.
    EXPECT_EQ(0, hidden->getStatus());
}

TEST_F(NodeTreeTest, ChildrenQueriesAndRemovals)
{
    CCNode* root = CCNode::create();
    EXPECT_EQ(0u, root->getChildrenCount());
    EXPECT_EQ(nullptr, root->getChildByTag(7));
    // Asking for a tag that no child has, removing a node that is not a child and detaching a node
    // without a parent must all leave the tree as it is. The last of these is checked only by the
    // call returning.
    root->removeChildByTag(7);
    CCNode* child = CCNode::create();
    root->addChild(child, 2, 7);
    EXPECT_EQ(child, root->getChildByTag(7));
    EXPECT_EQ(root, child->getParent());
    CCNode* other = CCNode::create();
    root->removeChild(other);
    EXPECT_EQ(1u, root->getChildrenCount());
    child->removeFromParent();
    EXPECT_EQ(0u, root->getChildrenCount());
    // The child can still be read after its removal because the pool from SetUp() holds it until
    // TearDown().
    EXPECT_EQ(nullptr, child->getParent());
    other->removeFromParent();
}

TEST_F(NodeTreeTest, AddingToARunningParentEntersAtOnce)
{
    TraceNode* root = TraceNode::make("root");
    root->onEnter();
    g_events.clear();
    TraceNode* child = TraceNode::make("child");
    root->addChild(child);
    EXPECT_EQ((std::vector<std::string>{"enter child"}), g_events);
    EXPECT_TRUE(child->isRunning());
    g_events.clear();
    // Passing false skips the cleanup, so only the exit is recorded and no "cleanup child"
    // follows.
    root->removeChild(child, false);
    EXPECT_EQ((std::vector<std::string>{"exit child"}), g_events);
    // Takes root out of its running state before the pool releases it.
    root->onExit();
    root->cleanup();
}

// Follows the status through the visits: 2 after the first visible one, 5 after the second, with
// the hidden visit between them not counted. The third visible visit sends the show event, and a
// fourth sends no more. Setting the status to 6 asks for the destroy event, which the next visit
// sends before leaving the status at 3.
TEST_F(NodeTreeTest, ShowEventOnThirdVisibleVisitAndDestroyOnRequest)
{
    RecordingEngine& engine = *new RecordingEngine();
    // The engine is set before the node is created, or the node would stay silent. The test never
    // deletes the engine itself and reads its events only before removeScriptEngine().
    CCScriptEngineManager::sharedManager()->setScriptEngine(&engine);
    CCNode* node = CCNode::create();
    node->visit();
    EXPECT_EQ(2, node->getStatus());
    node->setVisible(false);
    node->visit();
    node->setVisible(true);
    node->visit();
    EXPECT_EQ(5, node->getStatus());
    EXPECT_TRUE(engine.events.empty());
    node->visit();
    ASSERT_EQ(1u, engine.events.size());
    EXPECT_EQ(KCCNodeOnShow, engine.events[0].second);
    node->visit();
    EXPECT_EQ(1u, engine.events.size());
    node->setStatus(6);
    node->visit();
    ASSERT_EQ(2u, engine.events.size());
    EXPECT_EQ(KCCNodeOnDestroy, engine.events[1].second);
    EXPECT_EQ(3, node->getStatus());
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// The node is older than the engine, so neither enter, exit nor four visits, one more than the
// show event needs, may send anything.
TEST_F(NodeTreeTest, NodeMadeWithoutScriptEngineSendsNoEvents)
{
    CCNode* node = CCNode::create();
    RecordingEngine& engine = *new RecordingEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(&engine);
    node->onEnter();
    for (int i = 0; i < 4; i++) node->visit();
    node->onExit();
    EXPECT_TRUE(engine.events.empty());
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// Five lifecycle calls give three events: the two transition calls send none to an engine of the
// Lua type.
TEST_F(NodeTreeTest, EnterAndExitEventsWithLuaTypeEngine)
{
    RecordingEngine& engine = *new RecordingEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(&engine);
    CCNode* node = CCNode::create();
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    ASSERT_EQ(3u, engine.events.size());
    EXPECT_EQ(kCCNodeOnEnter, engine.events[0].second);
    EXPECT_EQ(kCCNodeOnExit, engine.events[1].second);
    EXPECT_EQ(kCCNodeOnCleanup, engine.events[2].second);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// An update scheduled on a node that has not entered waits until onEnter() and is paused again by
// onExit().
TEST_F(NodeTreeTest, SchedulesMadeBeforeEnterStartPaused)
{
    CCNode* node = CCNode::create();
    node->scheduleUpdate();
    CCScheduler* scheduler = node->getScheduler();
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    node->onEnter();
    EXPECT_FALSE(scheduler->isTargetPaused(node));
    node->onExit();
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    node->cleanup();
    // Unscheduling again after cleanup() must do no harm.
    node->unscheduleUpdate();
}

TEST_F(NodeTreeTest, UserObjectAndTouchableRect)
{
    CCNode* node = CCNode::create();
    CCNode* object = CCNode::create();
    node->setUserObject(object);
    node->setUserObject(object);
    // One reference comes from create() and one from the node. Setting the same object twice must
    // not add a third, nor free it in between.
    EXPECT_EQ(2u, object->retainCount());
    node->setContentSize(CCSizeMake(40, 20));
    node->setPosition(ccp(100, 100));
    node->setAnchorPoint(ccp(0.3f, 0.9f));
    CCRect r = node->getTouchableRect();
    // The rectangle is centred on the position whatever the anchor: 100 - 40 / 2 = 80 and 100 - 20
    // / 2 = 90. Using the anchor (0.3, 0.9) would give 88 and 82.
    EXPECT_FLOAT_EQ(80, r.origin.x);
    EXPECT_FLOAT_EQ(90, r.origin.y);
    EXPECT_FLOAT_EQ(40, r.size.width);
    EXPECT_FLOAT_EQ(20, r.size.height);
    EXPECT_EQ(4.0, node->getFPS());
}

}  // namespace
