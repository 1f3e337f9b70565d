// The scene-file classes as scripts see them: the proxy's reader and
// read, node kinds, handler ids on menu items, the player's runs and the
// refusals raised inside a script call.
#include "LuaHarness.h"
#include "SceneTestSupport.h"

#include "CCLuaEngine.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "menu_nodes/CCMenuItem.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"
#include "tolua_fix.h"

#include <string>

using namespace talvo2d;

namespace {

class SceneBindings : public scenetest::StageTest, protected talvotest::LuaHarness {
protected:
    void SetUp() override
    {
        // The stage comes up before Lua and goes down before it, so scripts can use scene objects
        // from their first line.
        StageTest::SetUp();
        start(true);
    }
    void TearDown() override
    {
        // Clears the script's globals and collects them while both the stage and the Lua state
        // still exist. A test that keeps objects under other names has to clear those itself if
        // they must go by then.
        run("proxy = nil reader = nil root = nil mgr = nil collectgarbage()");
        StageTest::TearDown();
        stop();
    }
    // A handler id for a script function held by the host's registry.
    int handlerFor(const std::string& function)
    {
        // Each call registers the function anew, so two calls with the same name give two
        // different ids. The final settop empties the whole stack, so nothing a caller still needs
        // may be on it.
        luaL_dostring(L, ("return " + function).c_str());
        const int id = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        return id;
    }
};

}  // namespace

TEST_F(SceneBindings, ProxyReadsAFileAndNamesItsNodes)
{
    // The script's retain keeps the proxy alive over the frames stepped below and is paired with
    // the release at the end.
    run("proxy = CCBProxy:create() proxy:retain()"
        "reader = proxy:createCCBreader()"
        "root = proxy:readCCBFromFile('demo', reader, true)");
    EXPECT_EQ("CCLayerColor", eval("proxy:getNodeTypeName(root)"));
    const struct {
        int index;
        const char* kind;
    } children[] = {{0, "CCSprite"}, {1, "CCLabelTTF"}, {2, "CCLabelBMFont"}, {3, "CCMenu"},
                    {4, "CCParticleSystemQuad"}, {5, "CCLayerColor"}, {6, "CCControlButton"},
                    {7, "CCScale9Sprite"}, {8, "CCLayer"}};
    // The cast to CCNode changes only the type Lua sees. The name comes from the object itself,
    // and the most derived kind has to win: child 5 is a CCLayerColor and must not be reported as
    // the CCLayer it also is.
    for (const auto& c : children)
        EXPECT_EQ(c.kind, eval("proxy:getNodeTypeName(tolua.cast(root:getChildren():objectAtIndex(" +
                               std::to_string(c.index) + "), 'CCNode'))"));
    // The proxy is itself a layer and gets a name like one. A node of a kind without a name gives
    // "No Support", while nil gives nil.
    EXPECT_EQ("CCLayer", eval("proxy:getNodeTypeName(proxy)"));
    EXPECT_EQ("No Support", eval("proxy:getNodeTypeName(CCScene:create())"));
    EXPECT_EQ("nil", eval("proxy:getNodeTypeName(nil)"));
    EXPECT_EQ("nil", eval("proxy:readCCBFromFile('', reader)"));
    EXPECT_EQ("nil", eval("proxy:readCCBFromFile('demo', nil)"));
    // The read had the proxy as its owner.
    EXPECT_EQ("true", eval("reader:getOwner() == proxy"));
    EXPECT_EQ("show", eval("reader:getAnimationManager():getRunningSequenceName()"));
    // On the stage the auto-play timeline moves the sprite from x 16 to
    // x 112 over two seconds.
    lua_getglobal(L, "root");
    // The pointer stays good after the stack is cleared, as the global still refers to the object.
    CCNode* root = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, root);
    stage()->addChild(root);
    CCNode* mover = static_cast<CCNode*>(root->getChildren()->objectAtIndex(0));
    // The step of 0 lets the actions start, so the next one counts in full: after one of two
    // seconds x is 16 + 96 / 2 = 64. The step of 1.1 then goes past the end and x stays at 112.
    step(0);
    step(1.0f);
    EXPECT_NEAR(64, mover->getPositionX(), 0.5);
    step(1.1f);
    EXPECT_NEAR(112, mover->getPositionX(), 0.01);
    EXPECT_EQ("show", eval("reader:getAnimationManager():getLastCompletedSequenceName()"));
    run("proxy:release()");
}

TEST_F(SceneBindings, SetCallbackTakesOnlyTheScriptsOwnHandlerIds)
{
    run("taps = 0 function onTap(tag, item) taps = taps + 1 end");
    const int first = handlerFor("onTap");
    const int second = handlerFor("onTap");
    run("proxy = CCBProxy:create() proxy:retain() item = CCMenuItemImage:create('dot.png', 'dot.png')"
        "layer = CCLayer:create()");
    run("proxy:setCallback(item, " + std::to_string(first) + ")");
    // The id arrives as a number with a fraction, such as 2.7, and is cut to the whole id before
    // it is looked up.
    run("proxy:setCallback(item, " + std::to_string(second) + ".7)");
    lua_getglobal(L, "item");
    CCMenuItem* item = static_cast<CCMenuItem*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(second, item->getScriptTapHandler());
    // One tap counts once, so the second handler replaced the first and was not added beside it.
    item->activate();
    EXPECT_EQ("1", eval("taps"));
    // The replaced id was given back by the item.
    toluafix_get_function_by_refid(L, first);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // An id this script never registered is refused; nil and plain layers change nothing.
    EXPECT_NE(std::string::npos, errorOf("proxy:setCallback(item, 999999)").find("names no function of this script"));
    // A refused id leaves the handler in place, so the check must come before the old one is given
    // up.
    EXPECT_EQ(second, item->getScriptTapHandler());
    EXPECT_EQ("", errorOf("proxy:setCallback(nil, 1) proxy:setCallback(layer, " + std::to_string(second) + ")"));
    // The function itself is not accepted, only a number from the registry, and the error names
    // the call.
    EXPECT_NE(std::string::npos, errorOf("proxy:setCallback(item, onTap)").find("function 'setCallback'"));
    run("proxy:release()");
}

TEST_F(SceneBindings, SetCallbackKeysAButtonsHandlerUnderTouchUpInside)
{
    run("presses = 0 function onPress() presses = presses + 1 end");
    const int first = handlerFor("onPress");
    const int second = handlerFor("onPress");
    run("proxy = CCBProxy:create() proxy:retain() reader = proxy:createCCBreader()"
        "root = proxy:readCCBFromFile('demo', reader)"
        "button = tolua.cast(root:getChildren():objectAtIndex(6), 'CCNode')");
    run("proxy:setCallback(button, " + std::to_string(first) + ")");
    run("proxy:setCallback(button, " + std::to_string(second) + ")");
    lua_getglobal(L, "button");
    // tolua gives a void pointer, which carries no type. It is read as the CCNode it was cast to
    // in the script and then narrowed with dynamic_cast, which gives null for another class;
    // casting straight to the button could yield a wrong address.
    auto* button = dynamic_cast<extension::CCControlButton*>(static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr)));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(second, button->getHandleOfControlEvent(extension::CCControlEventTouchUpInside));
    // The handler is filed under touch-up-inside, so another event must leave the count at 0.
    button->sendActionsForControlEvents(extension::CCControlEventTouchUpOutside);
    EXPECT_EQ("0", eval("presses"));
    button->sendActionsForControlEvents(extension::CCControlEventTouchUpInside);
    EXPECT_EQ("1", eval("presses"));
    EXPECT_NE(std::string::npos, errorOf("proxy:setCallback(button, 999999)").find("names no function of this script"));
    EXPECT_EQ(second, button->getHandleOfControlEvent(extension::CCControlEventTouchUpInside));
    // TearDown does not clear this global, so the button is let go here.
    run("proxy:release() button = nil");
}

TEST_F(SceneBindings, PlayerRunsByNameOrIdAndRefusesWhatItLacks)
{
    // Objects made with new belong to the script and need the matching delete below. This player
    // has no sequences, so each run that follows must fail its lookup, and the failure reaches the
    // script as an error.
    run("mgr = CCBAnimationManager:new()");
    EXPECT_EQ("nil", eval("mgr:getRunningSequenceName()"));
    // The name, taken as a string object by reference, comes back as the
    // setter's one result.
    EXPECT_EQ("1", eval("select('#', mgr:setDocumentControllerName('name'))"));
    EXPECT_EQ("name", eval("mgr:getDocumentControllerName()"));
    EXPECT_EQ("0", eval("mgr:getAutoPlaySequenceId()"));
    EXPECT_NE(std::string::npos, errorOf("mgr:runAnimations('none')").find("Sequence id couldn't be found"));
    EXPECT_NE(std::string::npos, errorOf("mgr:runAnimations(1, 0.5)").find("Sequence id couldn't be found"));
    // A number alone passes the name overload: no sequence is named "1".
    EXPECT_NE(std::string::npos, errorOf("mgr:runAnimations(1)").find("Sequence id couldn't be found"));
    run("mgr:delete() mgr = nil");

    run("reader = CCBReader:new()");
    // A reader made this way has no node loader library and builds nothing. The file is not the
    // cause: the proxy's readers load the same one in the next test.
    EXPECT_EQ("nil", eval("reader:readNodeGraphFromFile('minimal')"));
    EXPECT_EQ("nil", eval("reader:getAnimatedProperties()"));
    // Byte-level reads stop at the end of the data.
    EXPECT_EQ("0", eval("reader:readInt(false)"));
    EXPECT_EQ("", eval("reader:readUTF8()"));
    EXPECT_EQ("file", eval("CCBReader:lastPathComponent('dir.old/file')"));
    EXPECT_EQ("dir", eval("CCBReader:deletePathExtension('dir.old/file')"));
    EXPECT_EQ("true", eval("CCBReader:endsWith('a.ccbi', '.ccbi')"));
    run("reader:delete() reader = nil");
}

TEST_F(SceneBindings, TwoReadersFromTheProxyShareTheSharedLibrary)
{
    // Both readers build a graph one after the other, so the first read must leave the loader
    // library usable for the second.
    run("proxy = CCBProxy:create() proxy:retain()"
        "a = proxy:createCCBreader() b = proxy:createCCBreader()"
        "ra = a:readNodeGraphFromFile('minimal') rb = b:readNodeGraphFromFile('minimal')");
    EXPECT_EQ("CCNode", eval("tolua.type(ra)"));
    EXPECT_EQ("CCNode", eval("tolua.type(rb)"));
    // These names are not among those TearDown clears.
    run("proxy:release() a = nil b = nil ra = nil rb = nil");
}
