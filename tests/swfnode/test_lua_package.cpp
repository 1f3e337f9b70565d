#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LuaHarness.h"
#include "CCLuaEngine.h"
#include "LogCapture.h"
#include "ScriptCpuMeter.h"
#include "SwfNodeStage.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "node/ZEZavoDAV.h"
#include "node/ZUZAVNode.h"
#include "script_support/CCScriptSupport.h"
#include "talvo2dIOS/LuaTalvo2dIOS.h"
#include "talvo2dIOS/Lua__ZUZAVNode.h"

using namespace talvo2d;

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "class NAME BASE" lines, then "  entry static|method" lines, as the
// manifest and as the generated registration read.
std::string manifestOf(const std::string& path)
{
    std::istringstream in(readText(path));
    std::string line, out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

std::string registeredOf(const std::string& generated)
{
    const std::regex cclass(R"re(tolua_cclass\(tolua_S,"([^"]+)","[^"]+","([^"]*)",)re");
    const std::regex begin(R"re(tolua_beginmodule\(tolua_S,"([^"]+)"\);)re");
    const std::regex fn(R"re(tolua_function\(tolua_S,"([^"]+)",(\w+)\);)re");
    std::istringstream in(generated);
    std::string line, out;
    std::vector<std::pair<std::string, std::string>> classes;
    bool inOpen = false, skipping = false;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.find("int tolua_talvo2dIOS_open (lua_State* tolua_S)") != std::string::npos) inOpen = true;
        if (!inOpen) continue;
        if (line.find("luaopen_talvo2dIOS") != std::string::npos) break;
        if (line.find("#else") != std::string::npos) { skipping = true; continue; }
        if (line.find("#endif") != std::string::npos) { skipping = false; continue; }
        if (skipping) continue;
        if (std::regex_search(line, m, cclass)) {
            classes.emplace_back(m[1], m[2]);
        } else if (std::regex_search(line, m, begin)) {
            for (const auto& c : classes)
                if (c.first == m[1]) out += "class " + c.first + " " + c.second + "\n";
        } else if (std::regex_search(line, m, fn)) {
            // A class entry tests argument 1 as the class table.
            const std::string binding = m[2];
            const size_t at = generated.find("static int " + binding + "(lua_State* tolua_S)\n{");
            const size_t end = generated.find("\n}\n", at);
            const std::string body = at == std::string::npos ? "" : generated.substr(at, end - at);
            const size_t table = body.find("isusertable(tolua_S,1,");
            const size_t instance = body.find("isusertype(tolua_S,1,");
            const bool isStatic = table != std::string::npos && (instance == std::string::npos || table < instance);
            out += "  " + std::string(m[1]) + (isStatic ? " static" : " method") + "\n";
        }
    }
    return out;
}

TEST(SwfLuaPackageManifest, TheGeneratedPackageRegistersThePackagesClassesAndEntries)
{
    EXPECT_EQ(manifestOf(talvotest::joined(TALVO_TEST_DIR, "/manifest.txt")), registeredOf(readText(TALVO_SWF_LUA_GENERATED)));
}

// The package on the engine's Lua state, after the engine's own, with a
// movie in the bundle.
class SwfLuaPackageTest : public SwfNodeStage {
protected:
    SwfLuaPackageTest() : SwfNodeStage("swflua") {}
    void TearDown() override
    {
        run("node = nil wrapper = nil collectgarbage()");
        SwfNodeStage::TearDown();
    }
    // Runs a chunk; its error text, or "" when it ran.
    std::string run(const std::string& code) { return tryRun(code); }
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        std::string s = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return s;
    }
};

TEST_F(SwfLuaPackageTest, ScriptsCreateNodesAndCallTheirEntries)
{
    ASSERT_EQ("", run("missing = ZUZAVNode:create('missing.swf') "
                      "node = ZUZAVNode:create('bridge.swf') "
                      "x, y = node:calOffsetCoords(1, 2, 1) "
                      "p = CCPoint(5, 5) q = node:getSwfCoord(p) "
                      "r = tostring(missing) .. ' ' .. node:getScale() .. ' ' .. tostring(node:Runing()) .. ' ' .. "
                      "x .. ',' .. y .. ' ' .. p.x .. ' ' .. q.x .. ' ' .. ZUZAVNode:getASCallLuaScriptHandler()"));
    EXPECT_EQ("nil 1 false 0,-0 5 5 0", global("r"));
    // A script passes no value: the node reads none.
    EXPECT_EQ("", run("ok = node:callback('slide_screen') node:transParam()"));
    ASSERT_EQ("", run("ZUZAVNode:registerASCallLuaScriptHandler(function() end) "
                      "h = ZUZAVNode:getASCallLuaScriptHandler() ZUZAVNode:unregisterASCallLuaScriptHandler() "
                      "h = tostring(h ~= 0) .. ' ' .. ZUZAVNode:getASCallLuaScriptHandler()"));
    EXPECT_EQ("true 0", global("h"));
}

// A value crosses into the movie as a copy: tables that each hold the one
// before twice arrive as 2^levels values. A crossing counts what it makes
// and refuses past its bound at the script's line; a value under it crosses
// whole.
TEST_F(SwfLuaPackageTest, ACrossingRefusesAGraphPastItsBoundAtTheScriptsLine)
{
    ASSERT_EQ("", run("node = ZUZAVNode:create('bridge.swf') "
                      "function graph(n) local t = {1} for i = 1, n do t = {t, t} end return t end"));
    const struct {
        const char* code;
        const char* error;  // "" when it crosses
    } cases[] = {
        {"node:callback('x', graph(11))", ""},
        {"node:transParam(graph(11))", ""},
        {"node:callback('x', graph(13))", ":1: node:callback: the value makes more than 10000 values"},
        {"node:transParam(graph(30))", ":1: node:transParam: the value makes more than 10000 values"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.code);
        if (*c.error == '\0') {
            EXPECT_EQ("", error) << c.code;
        } else {
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.code << ": " << error;
        }
    }
}

// A crossing looks at its call's deadline by the work it does, not by the
// values it makes: a list of 500 references to one table of 4,000 keys that
// are tables (each visited and skipped) makes 501 values and two million
// visits; it is stopped by the call's budget, while the same list of empty
// tables crosses. Every look at the test's meter costs 50 ms of the call's
// 500, so the verdict is the work's, whatever the machine.
TEST_F(SwfLuaPackageTest, ACrossingsWorkNotItsValuesMeetsTheCallsDeadline)
{
    ASSERT_EQ("", run("node = ZUZAVNode:create('bridge.swf') "
                      "keys = {} for i = 1, 4000 do keys[{}] = true end "
                      "many, few = {}, {} for i = 1, 500 do many[i] = keys few[i] = {} end"));
    talvotest::LogCapture log;
    talvotest::ScriptCpuMeter meter(0.05);
    engine->executeString("node:transParam(few) crossedFew = 'yes'");
    EXPECT_EQ("yes", global("crossedFew")) << log.all();
    engine->executeString("node:transParam(many) crossedMany = 'yes'");
    EXPECT_EQ("nil", global("crossedMany")) << log.all();
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: ")) << log.all();
    EXPECT_TRUE(log.contains("a script call ran over its time budget")) << log.all();
}

TEST_F(SwfLuaPackageTest, ArgumentChecksRefuseWhatTheEntriesCannotUse)
{
    ASSERT_EQ("", run("node = ZUZAVNode:create('bridge.swf')"));
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"node:setPosition(nil)", "setPosition"},
        {"node:getSwfCoord(nil)", "getSwfCoord"},
        {"node:transParam(1, 2)", "transParam"},
        {"node:callback('a', 1, 2)", "callback"},
        {"Lua__ZUZAVNode.ZUZAVNode__getScale(node)", "ZUZAVNode__getScale"},
        {"ZUZAVNode.initWithSWFFile(nil, 'x')", "initWithSWFFile"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.code);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.code << ": " << error;
    }
    // The node's own checks refuse (a script error inside the engine's
    // script calls, a log line elsewhere); they never end the host.
    talvotest::LogCapture log;
    engine->executeString("node:setNextAction(nil) node:scale()");
    EXPECT_TRUE(log.contains("next swf action should not be NULL")) << log.all();
    engine->executeString("node:scale()");
    EXPECT_TRUE(log.contains("ScaleX != ScaleY")) << log.all();
}

TEST_F(SwfLuaPackageTest, OverridesAnswerForTheNodeAndAFailingOneLeavesTheNodesOwn)
{
    ASSERT_EQ("", run("wrapper = Lua__ZUZAVNode:new_local() wrapper:initWithSWFFile('bridge.swf') "
                      "wrapper:tolua__set_instance(wrapper) "
                      "function wrapper:getFPS() return 30 end "
                      "function wrapper:getTouchableRect() return CCRect(0, 0, 10, 10) end "
                      "function wrapper:getScale() return 'not a number' end "
                      "function wrapper:getRotation() error('rotation broke') end "
                      "function wrapper:getPositionX() return 7 end "
                      "own = wrapper:ZUZAVNode__getTouchableRect() "
                      "scripted = ZUZAVNode.getTouchableRect(wrapper) "
                      "r = scripted.size.width .. ' ' .. own.size.width .. ' ' .. wrapper:getPositionX()"));
    EXPECT_EQ("10 0 7", global("r"));
    lua_getglobal(L, "wrapper");
    Lua__ZUZAVNode* node = static_cast<Lua__ZUZAVNode*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, node);
    // The engine asks outside any script call, as its frame-rate selection
    // does: the script's rate, and for a failing override the node's own.
    talvotest::LogCapture log;
    EXPECT_DOUBLE_EQ(30.0, node->getFPS());
    EXPECT_FLOAT_EQ(0.0f, node->getScale());
    EXPECT_FLOAT_EQ(0.0f, node->getRotation());
    EXPECT_TRUE(log.contains("rotation broke")) << log.all();
    // An answer that is no rectangle gives the node's own.
    ASSERT_EQ("", run("function wrapper:getTouchableRect() return 5 end "
                      "r = ZUZAVNode.getTouchableRect(wrapper).size.width"));
    EXPECT_EQ("0", global("r"));
}

}  // namespace
