/*
 * Checks how the engine turns its events into calls of Lua handlers. The fixture starts an
 * interpreter and keeps a reference to a Lua recorder, and each test registers a handler on an
 * engine object, fires an event through the engine and compares the text left in a Lua global. The
 * result of the call is checked too: the recorders return 1, so a 1 means the handler ran, while a
 * 0 stands for an unknown event code, an absent handler or a handler that failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "LuaHarness.h"
#include "CCLuaEngine.h"
#include "LuaTestLog.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCSet.h"
#include "actions/CCActionInstant.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "menu_nodes/CCMenuItem.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"
#include "script_support/CCScriptValue.h"
#include "tolua_fix.h"
#include "touch_dispatcher/CCTouch.h"

using namespace talvo2d;

// Engine events reach script handlers with their fixed arguments; the
// handler records them in the global "got" as one text.
class EventTest : public ::testing::Test, protected talvotest::LuaHarness {
protected:
    void SetUp() override
    {
        start();
        // Keys are sorted by their text because pairs has no fixed order, so a table always
        // flattens to the same string. Counting with select('#', ...) keeps nil arguments in the
        // record.
        engine->executeString(
            "function flatten(v) if type(v) ~= 'table' then return tostring(v) end "
            "local keys = {} for k in pairs(v) do keys[#keys + 1] = k end "
            "table.sort(keys, function(a, b) return tostring(a) < tostring(b) end) "
            "local out = {} for _, k in ipairs(keys) do out[#out + 1] = tostring(k) .. '=' .. flatten(v[k]) end "
            "return '{' .. table.concat(out, ',') .. '}' end "
            "function record(...) local parts = {} for i = 1, select('#', ...) do "
            "parts[#parts + 1] = flatten((select(i, ...))) end got = table.concat(parts, ' ') return 1 end");
        // The chunk leaves the function on top of the stack, so lua_gettop gives the index to
        // reference; the stack is then emptied for the tests that expect it at 0.
        luaL_dostring(L, "return record");
        handler = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
    }
    void TearDown() override
    {
        // The pool goes before the interpreter, so autoreleased objects that still hold a handler
        // are released while its Lua state exists.
        CCPoolManager::sharedPoolManager()->pop();
        stop();
    }
    // Reading also clears the global, so a later "(none)" proves that no handler ran since the
    // last read. The text is copied before the pop, after which Lua may collect it.
    std::string got()
    {
        lua_getglobal(L, "got");
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_setglobal(L, "got");
        return s;
    }
    int handler = 0;
};

TEST_F(EventTest, NodeEvents)
{
    CCNode* node = CCNode::create();
    node->registerScriptHandler(handler);
    EXPECT_EQ(1, engine->executeNodeEvent(node, 5));
    EXPECT_EQ("show", got());
    EXPECT_EQ(1, engine->executeNodeEvent(node, 6));
    EXPECT_EQ("destroy", got());
    // Code 7 maps to no event name, so the handler isn't called and the result is 0.
    EXPECT_EQ(0, engine->executeNodeEvent(node, 7));
    EXPECT_EQ("(none)", got());
    node->unregisterScriptHandler();
}

TEST_F(EventTest, SlideAndTouches)
{
    CCLayer* layer = CCLayer::create();
    layer->registerScriptTouchHandler(handler, false, 0, false);
    CCTouch* touch = new CCTouch();
    touch->autorelease();
    touch->setTouchInfo(4, 10, 20);
    // Only the first two slide values reach the handler, as x and y; the 10 and 20 set as the
    // touch position don't appear.
    touch->setSlideScreenInfo(1.5f, 2.5f, 3, 4, 5, 6);
    EXPECT_EQ(1, engine->executeLayerTouchEvent(layer, CCTOUCHSLIDE, touch));
    EXPECT_EQ("slidescreen 1.5 2.5", got());
    EXPECT_EQ(0, engine->executeLayerTouchEvent(layer, 5, touch));
    EXPECT_EQ("(none)", got());

    CCTouch* second = new CCTouch();
    second->autorelease();
    second->setTouchInfo(7, 30, 40);
    second->setSlideScreenInfo(8, 9, 0, 0, 0, 0);
    CCSet* set = CCSet::create();
    set->addObject(touch);
    set->addObject(second);
    EXPECT_EQ(1, engine->executeLayerTouchesEvent(layer, CCTOUCHSLIDE, set));
    // Set order is the set's own; both touches appear as x, y, id.
    const std::string text = got();
    // Each touch adds three entries in a row: the first gives 1.5, 2.5 and its id 4, the second 8,
    // 9 and its id 7.
    EXPECT_TRUE(text == "slidescreen {1=1.5,2=2.5,3=4,4=8,5=9,6=7}" ||
                text == "slidescreen {1=8,2=9,3=7,4=1.5,5=2.5,6=4}") << text;
    // An empty set still calls the handler, with an empty table.
    EXPECT_EQ(1, engine->executeLayerTouchesEvent(layer, CCTOUCHBEGAN, CCSet::create()));
    EXPECT_EQ("began {}", got());
    layer->unregisterScriptTouchHandler();
}

TEST_F(EventTest, KeypadAndGestures)
{
    CCLayer* layer = CCLayer::create();
    layer->registerScriptKeypadHandler(handler);
    // Of the codes tried here only 1 reaches the handler; 0 and 3 return 0 and record nothing.
    EXPECT_EQ(0, engine->executeLayerKeypadEvent(layer, 0));
    EXPECT_EQ(0, engine->executeLayerKeypadEvent(layer, 3));
    EXPECT_EQ("(none)", got());
    EXPECT_EQ(1, engine->executeLayerKeypadEvent(layer, 1));
    EXPECT_EQ("backClicked", got());

    // The comma operator runs the chunk first, so lua_gettop then gives the index of the function
    // it pushed.
    int gesture = toluafix_ref_function(L, (luaL_dostring(L, "return record"), lua_gettop(L)), 0);
    lua_settop(L, 0);
    layer->registerScriptGestureHandler(gesture);
    CCScriptValue* fling = CCScriptValue::createObject();
    fling->addObjectValue("x1", CCScriptValue::createNumber(1));
    fling->addObjectValue("velocityX", CCScriptValue::createNumber(9));
    EXPECT_EQ(0, engine->executeLayerGestureEvent(layer, 0, fling));
    EXPECT_EQ(1, engine->executeLayerGestureEvent(layer, 2, fling));
    // velocityX comes first because the recorder sorts the keys, though x1 was added before it.
    EXPECT_EQ("fling {velocityX=9,x1=1}", got());
    layer->unregisterScriptGestureHandler();
    layer->unregisterScriptKeypadHandler();
}

TEST_F(EventTest, ErrorInAHandlerIsLoggedAndTheStackIsEmpty)
{
    LuaTestLog log;
    luaL_dostring(L, "return function() error('handler broke') end");
    int failing = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_settop(L, 0);
    CCNode* node = CCNode::create();
    node->registerScriptHandler(failing);
    EXPECT_EQ(0, engine->executeNodeEvent(node, 0));
    // Lua names a chunk loaded from a string after its source, so the prefix and the line with its
    // message are matched separately.
    EXPECT_TRUE(log.contains("[LUA ERROR] [string "));
    EXPECT_TRUE(log.contains(":1: handler broke"));
    // Neither the error message nor the handler may stay on the stack after a failed call.
    EXPECT_EQ(0, lua_gettop(L));
    node->unregisterScriptHandler();
}

// A tapped menu item calls its tap handler with its tag and itself; a
// call-function action calls its handler with the target node when there
// is one, with nothing otherwise. Without a handler nothing is called.
TEST_F(EventTest, MenuItemAndCallFuncEventsCallTheirHandlers)
{
    // Values other than numbers are recorded by type alone, since the text of a userdata holds an
    // address that changes between runs.
    engine->executeString("function shape(...) local parts = {} for i = 1, select('#', ...) do "
                          "local v = select(i, ...) parts[#parts + 1] = type(v) == 'number' and tostring(v) or type(v) "
                          "end got = table.concat(parts, ' ') return 1 end");
    auto shapeHandler = [this] {
        luaL_dostring(L, "return shape");
        int ref = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        return ref;
    };

    CCMenuItem* item = CCMenuItem::create();
    item->setTag(5);
    EXPECT_EQ(0, engine->executeMenuItemEvent(item));
    item->registerScriptTapHandler(shapeHandler());
    EXPECT_EQ(1, engine->executeMenuItemEvent(item));
    EXPECT_EQ("5 userdata", got());

    CCCallFunc* noTarget = CCCallFunc::create(shapeHandler());
    EXPECT_EQ(1, engine->executeCallFuncActionEvent(noTarget, nullptr));
    // An empty text means the handler ran with no arguments; had it not run, this would be
    // "(none)".
    EXPECT_EQ("", got());
    CCNode* node = CCNode::create();
    CCCallFuncN* withTarget = CCCallFuncN::create(shapeHandler());
    EXPECT_EQ(1, engine->executeCallFuncActionEvent(withTarget, node));
    EXPECT_EQ("userdata", got());
    // A handler of 0 counts as none, so the action calls nothing even with a target.
    EXPECT_EQ(0, engine->executeCallFuncActionEvent(CCCallFunc::create(0), node));
    EXPECT_EQ(0, lua_gettop(L));
}
