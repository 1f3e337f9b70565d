// The wrapper mechanism, shown on the node wrapper: lookup, conversions,
// base calls, binding, errors and lifetime.
#include "WrapperTestSupport.h"

#include "wrappers/Lua__CCNode.h"
#include "wrappers/Lua__CCObject.h"
#include "wrappers/Lua__CCString.h"

using namespace talvo2d;

namespace {

class MechanismTest : public WrapperTest {
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        run("node = Lua__CCNode:new() node:tolua__set_instance(node) calls = {}");
        node = global<Lua__CCNode>("node");
        ASSERT_NE(nullptr, node);
    }
    void TearDown() override
    {
        run("node = nil calls = nil");
        node->release();
        WrapperTest::TearDown();
    }
    Lua__CCNode* node = nullptr;
};

TEST_F(MechanismTest, UnboundWrapperBehavesLikeTheEngineClass)
{
    run("other = Lua__CCNode:new() other.getTag = function() return 99 end "
        "other.setPosition = function() error('never') end");
    Lua__CCNode* other = global<Lua__CCNode>("other");
    other->setTag(5);
    other->setPosition(CCPoint(3, 4));
    EXPECT_EQ(5, other->getTag());
    EXPECT_FLOAT_EQ(3, other->getPosition().x);
    EXPECT_FALSE(other->isBound());
    run("other = nil");
    other->release();
}

TEST_F(MechanismTest, OverrideRunsAndBaseCallReachesTheEngine)
{
    run("function node:setPosition(p) calls[#calls+1] = p.x "
        "  self:CCNode__setPosition(CCPoint(p.x + 10, p.y * 2)) end");
    node->setPosition(CCPoint(1, 2));
    EXPECT_FLOAT_EQ(11, node->CCNode__getPosition().x);
    EXPECT_FLOAT_EQ(4, node->CCNode__getPosition().y);
    EXPECT_EQ(1, number("calls[1]"));
}

TEST_F(MechanismTest, OneNameServesEveryOverload)
{
    run("function node:setPosition(...) calls[#calls+1] = select('#', ...) .. type(select(1, ...)) end");
    node->setPosition(1.f, 2.f);
    node->setPosition(CCPoint(1, 2));
    EXPECT_EQ("2number", text("calls[1]"));
    EXPECT_EQ("1userdata", text("calls[2]"));
}

TEST_F(MechanismTest, AddChildOverrideSeesEachForm)
{
    run("function node:addChild(...) calls[#calls+1] = select('#', ...) "
        "  if select('#', ...) < 3 then self:CCNode__addChild(...) else self:CCNode__addChild(...) end end");
    CCNode* child = CCNode::create();
    node->addChild(child);  // one argument, then the engine's three-argument form
    EXPECT_EQ(1, number("calls[1]"));
    EXPECT_EQ(3, number("calls[2]"));
    EXPECT_EQ(node, child->getParent());
}

TEST_F(MechanismTest, ResultConversionsFollowTheDeclaredType)
{
    struct Case {
        const char* ret;
        int tag;
        bool visible;
        float scale;
        unsigned order;
    } cases[] = {
        {"2.9", 2, true, 2.9f, 2},   {"-2.9", -2, true, -2.9f, 0}, {"0", 0, true, 0, 0},
        {"nil", 0, false, 0, 0},     {"'7'", 7, true, 7, 7},       {"'abc'", 0, true, 0, 0},
        {"false", 0, false, 0, 0},   {"1e12", 2147483647, true, 1e12f, 4294967295u},
    };
    for (const Case& c : cases) {
        run(std::string("local v = ") + c.ret +
            " node.getTag = function() return v end node.isVisible = node.getTag "
            "node.getScale = node.getTag node.getOrderOfArrival = node.getTag");
        EXPECT_EQ(c.tag, node->getTag()) << c.ret;
        EXPECT_EQ(c.visible, node->isVisible()) << c.ret;
        EXPECT_FLOAT_EQ(c.scale, node->getScale()) << c.ret;
        EXPECT_EQ(c.order, node->getOrderOfArrival()) << c.ret;
    }
}

TEST_F(MechanismTest, ReferenceResultsAreCopiesAndFallBackOnNil)
{
    node->CCNode__setPosition(CCPoint(5, 6));
    run("function node:getPosition() return CCPoint(7, 8) end");
    const CCPoint& a = node->getPosition();
    run("collectgarbage() collectgarbage()");
    EXPECT_FLOAT_EQ(7, a.x);  // still readable: the wrapper owns the copy
    for (const char* bad : {"nil", "'text'", "42", "CCSize(1, 2)"}) {
        run(std::string("function node:getPosition() return ") + bad + " end");
        EXPECT_FLOAT_EQ(5, node->getPosition().x) << bad;
    }
}

TEST_F(MechanismTest, CFunctionFieldIsNoOverrideAndNilRestores)
{
    run("node.getTag = print");
    node->CCNode__setTag(3);
    EXPECT_EQ(3, node->getTag());
    run("node.getTag = function() return 9 end");
    EXPECT_EQ(9, node->getTag());
    run("node.getTag = nil");
    EXPECT_EQ(3, node->getTag());
}

// The engine's calls find no override and run the engine's operation;
// every way a script can then put one in place is seen by the next call.
TEST_F(MechanismTest, AnOverrideAssignedAfterCallsWithoutOneIsCalled)
{
    const char* const cases[] = {
        "w.getTag = function() return 77 end",
        "function Lua__CCNode:getTag() return 77 end",
        "tolua.setpeer(w, {getTag = function() return 77 end})",
        "local p = tolua.getpeer(w) p.getTag = function() return 77 end",
        "w:tolua__set_instance({getTag = function() return 77 end})",
        "w.getTag = print w.getTag = function() return 77 end",
    };
    for (const char* assign : cases) {
        // A field first, so that the handle has a peer of its own.
        run("w = Lua__CCNode:new() w:tolua__set_instance(w) w.field = 1 w:CCNode__setTag(3)");
        Lua__CCNode* w = global<Lua__CCNode>("w");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(3, w->getTag()) << assign;
        run(assign);
        EXPECT_EQ(77, w->getTag()) << assign;
        run("w.getTag = nil Lua__CCNode.getTag = nil w = nil");
        w->release();
    }
}

TEST_F(MechanismTest, ErrorFromTheFrameLoopIsLoggedAndTheEngineRuns)
{
    run("function node:setTag(t) error('tag refused') end node.getTag = 12");
    const int depth = lua_gettop(L);
    node->setTag(4);  // no script running: as the frame loop calls it
    EXPECT_EQ(4, node->CCNode__getTag());
    EXPECT_TRUE(logged("[LUA ERROR]"));
    EXPECT_TRUE(logged("tag refused"));
    log.clear();
    EXPECT_EQ(4, node->getTag());  // a number cannot be called
    EXPECT_TRUE(logged("[LUA ERROR]"));
    EXPECT_EQ(depth, lua_gettop(L));
}

TEST_F(MechanismTest, ErrorInsideAScriptCallPropagates)
{
    run("function node:addChild(c, z, t) if z then error('no children') end self:CCNode__addChild(c, z, t) end");
    run("child = Lua__CCNode:new() "
        "ok, msg = pcall(function() node:CCNode__addChild(child) end)");
    EXPECT_EQ("false", text("ok"));
    EXPECT_NE(std::string::npos, text("msg").find("no children"));
    Lua__CCNode* child = global<Lua__CCNode>("child");
    EXPECT_EQ(nullptr, child->getParent());
    run("child = nil");
    child->release();
}

// What an override hands back is read inside the door's call, as the frame
// loop calls it: a table whose __index raises where a struct or an object
// is read, and an object of another class, are the script's error (the
// first ended the process on Lua's panic; the second was read as the class
// the engine expects), and the engine's own value is used. Every row
// leaves the stack as it was.
TEST_F(MechanismTest, AValueHandedBackIsReadInsideTheDoor)
{
    node->CCNode__setPosition(CCPoint(5, 6));
    const int depth = lua_gettop(L);
    const struct {
        const char* script;
        const char* said;
    } rows[] = {
        {"function node:getPosition() return setmetatable({}, {__index = function() error('the value raises') end}) end",
         "the value raises"},
        {"function node:getParent() return setmetatable({}, {__index = function() error('the parent raises') end}) end",
         "the parent raises"},
        {"function node:getParent() return CCPoint(1, 2) end",
         "the override 'getParent' returned a CCPoint where a CCNode is expected"},
        {"function node:getPosition() return CCNode:create() end",
         "the override 'getPosition' returned a CCNode where a CCPoint is expected"},
    };
    for (const auto& row : rows) {
        log.clear();
        run(std::string("node.getPosition = nil node.getParent = nil ") + row.script);
        EXPECT_FLOAT_EQ(5, node->getPosition().x) << row.script;
        EXPECT_EQ(nullptr, node->getParent()) << row.script;
        EXPECT_TRUE(logged(row.said)) << row.script;
        EXPECT_EQ(depth, lua_gettop(L)) << row.script;
    }
    run("node.getPosition = nil node.getParent = nil");
}

// The watch on assignments reads no global: with a class's watch taken off
// and "tolua" replaced by a table whose __index raises, the engine's calls
// (which look for the watch on the class again) run as before (they ended
// the process on Lua's panic).
TEST_F(MechanismTest, TheWatchReadsNoGlobal)
{
    node->CCNode__setTag(3);
    run("saved = tolua rawset(Lua__CCNode, '__newindex', nil) "
        "tolua = setmetatable({}, {__index = function(_, k) error('read ' .. k) end})");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(3, node->getTag());
    EXPECT_FALSE(logged("[LUA ERROR]"));
    // No lookup was remembered past what the watch sees: an override put
    // on the class now is called.
    run("tolua = saved saved = nil Lua__CCNode.getTag = function() return 77 end");
    EXPECT_EQ(77, node->getTag());
    run("Lua__CCNode.getTag = nil");
}

TEST_F(MechanismTest, StackDepthUnchangedAfterEveryForwardedCall)
{
    const int depth = lua_gettop(L);
    CCNode* child = CCNode::create();
    node->addChild(child, 1, 2);
    node->setPosition(3, 4);
    float x = 0, y = 0;
    node->getPosition(&x, &y);
    node->getContentSize();
    node->nodeToWorldTransform();
    node->getTouchableRect();
    node->isClicked(CCPoint(1, 1));
    node->removeChildByTag(2);
    node->setGLServerState(node->getGLServerState());
    node->registerScriptHandler(0);
    node->removeComponent("none");
    EXPECT_EQ(depth, lua_gettop(L));
    EXPECT_FLOAT_EQ(3, x);
    run("function node:getPosition(a, b) calls[#calls+1] = type(a) .. type(b) return 1, 2 end");
    node->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(3, x);  // results of the two-pointer form are discarded
    EXPECT_EQ("userdatauserdata", text("calls[1]"));
    EXPECT_EQ(depth, lua_gettop(L));
}

TEST_F(MechanismTest, HandlerIdsReachTheOverrideAsNumbers)
{
    run("function node:registerScriptHandler(h) calls[#calls+1] = h end");
    node->registerScriptHandler(42);
    EXPECT_EQ(42, number("calls[1]"));
}

TEST_F(MechanismTest, BindingAPlainTableReadsThatTable)
{
    run("proxy = { getTag = function(self) calls.self = self return 77 end } node:tolua__set_instance(proxy)");
    EXPECT_EQ(77, node->getTag());
    EXPECT_EQ("true", text("calls.self == proxy"));
}

TEST_F(MechanismTest, RebindingGivesTheFirstValueBack)
{
    run("weak = setmetatable({}, {__mode = 'v'}) "
        "do local t = {} weak[1] = t node:tolua__set_instance(t) end "
        "node:tolua__set_instance(node) collectgarbage() collectgarbage()");
    EXPECT_EQ("nil", text("weak[1]"));
}

TEST_F(MechanismTest, BindingWithoutAnArgumentIsRefused)
{
    run("ok, msg = pcall(function() node:tolua__set_instance() end)");
    EXPECT_EQ("false", text("ok"));
    EXPECT_NE(std::string::npos, text("msg").find("tolua__set_instance"));
    run("ok, msg = pcall(function() node.CCNode__setTag(nil, 1) end)");
    EXPECT_EQ("false", text("ok"));
    run("ok, msg = pcall(function() node:CCNode__setPosition('x') end)");
    EXPECT_NE(std::string::npos, text("msg").find("error in function 'CCNode__setPosition'"));
}

TEST_F(MechanismTest, BaseCallOutParametersComeBackAsResults)
{
    node->CCNode__setPosition(CCPoint(8, 9));
    EXPECT_EQ("89", text("table.concat({select(1, node:CCNode__getPosition(0, 0))}, '')"));
}

// A wrapper that the collector owns and that dies through its reference
// count is not deleted a second time when its script value is collected.
TEST_F(MechanismTest, CollectedWrapperDeadByReferenceCount)
{
    run("owned = Lua__CCNode()");
    Lua__CCNode* owned = global<Lua__CCNode>("owned");
    owned->release();
    run("owned = nil collectgarbage() collectgarbage()");
    // And one still held elsewhere survives its script value.
    run("held = Lua__CCNode:new_local()");
    Lua__CCNode* held = global<Lua__CCNode>("held");
    node->CCNode__addChild(held);
    run("held = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(node, held->getParent());
    EXPECT_EQ(1u, held->retainCount());
    node->CCNode__removeAllChildrenWithCleanup(true);
}


class ObjectWrapperTest : public WrapperTest {};

TEST_F(ObjectWrapperTest, StringCarriesItsTextAndComparesLikeTheEngine)
{
    run("s = Lua__CCString:new('abc') t = Lua__CCString:new() s:tolua__set_instance(s) "
        "seen = nil function s:update(dt) seen = dt end");
    Lua__CCString* s = global<Lua__CCString>("s");
    Lua__CCString* t = global<Lua__CCString>("t");
    EXPECT_STREQ("abc", s->getCString());
    CCString other("abc");
    EXPECT_TRUE(s->isEqual(&other));
    EXPECT_FALSE(s->isEqual(t));
    s->update(0.5f);
    EXPECT_EQ(0.5, number("seen"));
    run("function s:isEqual(o) return true end");
    EXPECT_TRUE(s->isEqual(t));
    EXPECT_FALSE(s->CCString__isEqual(t));
    run("s = nil t = nil");
    s->release();
    t->release();
}

TEST_F(ObjectWrapperTest, ObjectWrapperForwardsUpdate)
{
    run("o = Lua__CCObject:new() o:tolua__set_instance(o) n = 0 function o:update(dt) n = n + dt end");
    Lua__CCObject* o = global<Lua__CCObject>("o");
    o->update(1.5f);
    o->CCObject__update(1.5f);
    EXPECT_EQ(1.5, number("n"));
    run("o = nil");
    o->release();
}

}  // namespace
