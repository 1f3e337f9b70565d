/*
 * Drives CCLuaEngine and its CCLuaStack, checking returned ints, log lines and what stays on the
 * Lua stack. The fixture points file access at a scratch folder, fetches the engine and installs
 * it in the script engine manager; teardown undoes both. Scripts enter as source text or as
 * functions registered under an integer id. Several tests also check that the stack height is back
 * at zero, since leftovers would shift the indexes later code relies on.
 */
#include <gtest/gtest.h>

#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "CCLuaEngine.h"
#include "LuaSandbox.h"
#include "LuaTestDirs.h"
#include "LuaTestLog.h"
#include "Talvo2dLuaLoader.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"
#include "tolua_fix.h"

using namespace talvo2d;

class StackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = luaTestDir("stack");
        sdk::setReadRoots({dir});
        sdk::setWritableRoot(dir + "/w");
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        stack = engine->getLuaStack();
        L = stack->getLuaState();
    }
    void TearDown() override
    {
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        sdk::setReadRoots({});
        sdk::setWritableRoot("");
    }
    // Registers the function that the chunk returns; gives its handler id.
    int handler(const std::string& code)
    {
        // luaL_dostring leaves the chunk's result on top, where the next line picks it up. gtest's
        // ASSERT macros do not compile in a function that returns a value, hence EXPECT.
        EXPECT_EQ(0, luaL_dostring(L, code.c_str()));
        int id = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_settop(L, 0);
        return id;
    }
    std::string dir;
    CCLuaEngine* engine = nullptr;
    CCLuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

TEST_F(StackTest, PrintWritesOneLine)
{
    testing::internal::CaptureStdout();
    engine->executeString("print(1, nil, true, {}) print()");
    EXPECT_EQ("[LUA-print] 1\tnil\ttrue\ttable\n[LUA-print] \n", testing::internal::GetCapturedStdout());
}

TEST_F(StackTest, HandlerResultsBecomeIntegers)
{
    // Fractions are cut towards zero (2.9 gives 2), 1e12 stops at the largest 32-bit int, and a
    // string counts only if it reads as a number.
    const struct { const char* ret; int expected; } cases[] = {
        {"true", 1}, {"false", 0}, {"2.9", 2}, {"3.99", 3}, {"'7'", 7}, {"'abc'", 0}, {"{}", 0},
        {"nil", 0}, {"1e12", 2147483647},
    };
    for (const auto& c : cases) {
        int id = handler(std::string("return function() return ") + c.ret + " end");
        EXPECT_EQ(c.expected, stack->executeFunctionByHandler(id, 0)) << c.ret;
        EXPECT_EQ(0, lua_gettop(L));
    }
}

TEST_F(StackTest, ScheduleAndEventCallsPassTheirArguments)
{
    engine->executeString("function record(...) got = table.concat({...}, ',') return 5 end");
    int id = handler("return record");
    // 0.5 is exact in a float, so the script sees '0.5'; 0.1f would print with extra digits. An
    // extra argument would show up in got after a comma.
    EXPECT_EQ(5, engine->executeSchedule(id, 0.5f));
    engine->executeString("assert(got == '0.5')");
    EXPECT_EQ(0, engine->executeSchedule(0, 0.5f));
    EXPECT_EQ(5, engine->executeEvent(id, "tick"));
    lua_getglobal(L, "got");
    EXPECT_STREQ("tick", lua_tostring(L, -1));
    lua_settop(L, 0);
}

TEST_F(StackTest, ErrorsAreLoggedUnlessTheScriptsHandleThem)
{
    LuaTestLog log;
    int id = handler("return function() error('bad thing') end");
    EXPECT_EQ(0, engine->executeSchedule(id, 0.1f));
    // Lua names a chunk loaded from a string after its source, which is short enough here to
    // appear uncut.
    EXPECT_TRUE(log.contains("[LUA ERROR] [string \"return function() error('bad thing') end\"]:1: bad thing"));
    EXPECT_EQ(0, lua_gettop(L));

    log.lines.clear();
    engine->executeString("function __G__TRACKBACK__(msg) handled = msg end");
    EXPECT_EQ(0, engine->executeSchedule(id, 0.1f));
    EXPECT_FALSE(log.contains("[LUA ERROR]"));
    lua_getglobal(L, "handled");
    // Only the script's own __G__TRACKBACK__ sets this global, so a string proves the message went
    // there.
    EXPECT_TRUE(lua_isstring(L, -1));
    lua_settop(L, 0);
    engine->executeString("__G__TRACKBACK__ = nil");
}

TEST_F(StackTest, UnknownHandlerAndBadCode)
{
    LuaTestLog log;
    stack->pushInt(1);
    stack->pushInt(2);
    EXPECT_EQ(0, stack->executeFunctionByHandler(999999, 2));
    // The two ints were arguments for a call that never took place; the failing path has to remove
    // them as well.
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_TRUE(log.contains("[LUA ERROR] function refid '999999' does not reference a Lua function"));
    EXPECT_EQ(0, engine->executeString("this is not lua"));
    EXPECT_TRUE(log.contains("value at stack [-1] is not function"));
    EXPECT_EQ(1, stack->executeScriptFile((dir + "/missing.lua").c_str()));
    EXPECT_TRUE(log.contains("[LUA ERROR] cannot open"));
    stack->clean();
    EXPECT_EQ(0, engine->executeGlobalFunction("noSuchFunction"));
    EXPECT_TRUE(log.contains("[LUA ERROR] name 'noSuchFunction' does not represent a Lua function"));
}

// An engine assertion inside a script call becomes a Lua error that
// unwinds the native frames, running their destructors.
static int s_destroyed = 0;
struct Guard {
    ~Guard() { ++s_destroyed; }
};
static int assertingFunction(lua_State*)
{
    Guard g;
    cc_assert_script_compatible("sprite is null");
    return 0;
}

TEST_F(StackTest, AssertionsBecomeLuaErrors)
{
    LuaTestLog log;
    lua_register(L, "asserting", assertingFunction);
    s_destroyed = 0;
    EXPECT_EQ(0, engine->executeString("asserting()"));
    EXPECT_EQ(1, s_destroyed);
    EXPECT_TRUE(log.contains("ASSERT FAILED ON LUA EXECUTE: sprite is null"));
    // With no script call running there is nothing to unwind, so the assertion is declined instead
    // of raised as a Lua error.
    EXPECT_FALSE(engine->handleAssert("outside"));
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(StackTest, LoadersGoInFrontOfTheFileSearcher)
{
    lua_CFunction first = [](lua_State*) -> int { return 0; };
    // The bodies differ on purpose of the comparison below: a linker that folds identical
    // functions could give equal ones a single address.
    lua_CFunction second = [](lua_State* s) -> int { lua_pushnil(s); return 1; };
    stack->addLuaLoader(first);
    // Each loader is inserted at position 2, behind Lua's preload loader, so this one moves the
    // first to 3 and the file searcher to 4.
    stack->addLuaLoader(second);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(second, lua_tocfunction(L, -1));
    // Every value fetched stays on the stack, so the loaders table lies one index deeper each
    // time: -1, -2, then -3.
    lua_rawgeti(L, -2, 3);
    EXPECT_EQ(first, lua_tocfunction(L, -1));
    lua_rawgeti(L, -3, 4);
    EXPECT_EQ(talvo2d_lua_loader, lua_tocfunction(L, -1));
    lua_settop(L, 0);
}

TEST_F(StackTest, SearchPathExtendsPackagePath)
{
    engine->executeString("package.path = 'a/?.lua'");
    stack->addSearchPath("scripts");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    EXPECT_STREQ("a/?.lua;scripts/?.lua", lua_tostring(L, -1));
    lua_settop(L, 0);
}

TEST_F(StackTest, TheSandboxHolds)
{
    EXPECT_EQ(1, engine->executeString("return os.execute == nil and io.popen == nil"));
}

TEST_F(StackTest, AFreshEngineAfterTeardown)
{
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCLuaEngine* again = CCLuaEngine::defaultEngine();
    EXPECT_NE(nullptr, again->getLuaStack());
    CCScriptEngineManager::sharedManager()->setScriptEngine(again);
    engine = again;
    EXPECT_EQ(3, again->executeString("return 3"));
}
