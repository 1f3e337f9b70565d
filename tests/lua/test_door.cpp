// The door into a package's Lua: every call the engine makes into a
// script (here an override the engine calls, a finalizer at the close, a
// coroutine a handler resumed) is a counted call of the package, whose
// refusals are the script's errors at its line and whose memory watch
// stops the Lua thread that runs; no door opens on a stopped package or
// on no interpreter at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CCLuaEngine.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "LuaBudget.h"
#include "LuaDoor.h"
#include "LuaHarness.h"
#include "ScriptCpuMeter.h"
#include "base_nodes/CCNode.h"
#include "lua.hpp"
#include "platform/ScriptPanic.h"
#include "script_support/CCScriptSupport.h"
#include "support/PackageMemory.h"
#include "wrappers/Lua__CCNode.h"

using talvo_lua::LuaBudget;
using talvo_lua::LuaDoor;

namespace {

// The engine memory limit of the interpreters these tests make.
const size_t kEngineLimit = size_t(8) << 20;

// The plug-in's flavour (the engine's assertions on), an interpreter with
// a small engine memory limit, and the log.
class DoorTest : public talvotest::LuaTest {
protected:
    DoorTest() : LuaTest(true) {}
    void SetUp() override {
        sdk::Settings::shared().setStringForKey(std::to_string(kEngineLimit), "lua.engine_memory_limit");
        LuaTest::SetUp();
    }
    void TearDown() override {
        LuaTest::TearDown();
        sdk::Settings::shared().removeKey("lua.engine_memory_limit");
    }
    // Runs code as the chunk door.lua through a door, as the engine runs a
    // handler: "" when it ran, else the error.
    std::string runChunk(const std::string& code) {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=door.lua") != 0) return lua_tostring(L, -1);
        LuaDoor door(L);
        const int status = door.call(0, 0, 0);
        std::string error = status == 0 ? "" : lua_isstring(L, -1) ? lua_tostring(L, -1) : "error without a message";
        lua_settop(L, 0);
        return error;
    }
    talvotest::LogCapture log;
};

// An engine assertion and a refusal reached in an override the engine
// calls itself (as its frame loop calls draw and visit), with no script
// call under it: each is the script's error at its line. The assertion
// ended the process before; the refusal, under the script's pcall,
// answered true.
TEST_F(DoorTest, AnOverrideTheEngineCallsRefusesAtTheScriptsLine) {
    ASSERT_EQ(runChunk("parent = CCNode:create() parent:retain()\n"
                       "child = CCNode:create() parent:addChild(child)\n"
                       "w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
                       "function w:draw()\n"
                       "  parent:addChild(child)\n"
                       "end\n"
                       "function w:visit()\n"
                       "  pcalled, refusal = pcall(function() parent:addChild(parent) end)\n"
                       "end\n"),
              "");
    auto* w = global<talvo2d::Lua__CCNode>("w");
    ASSERT_NE(w, nullptr);
    w->draw();
    EXPECT_TRUE(log.contains("[LUA ERROR] door.lua:5: ASSERT FAILED ON LUA EXECUTE: child already added")) << log.all();
    w->visit();
    EXPECT_EQ(eval("pcalled"), "false");
    EXPECT_EQ(eval("refusal"),
              "door.lua:8: ASSERT FAILED ON LUA EXECUTE: addChild: the child is this node or one of its parents; "
              "refused");
    run("parent:release() w:release()");
}

// A finalizer the close runs (the package's last call, after its engine
// left the manager) reaches an assertion: it is the finalizer's error at
// its line, and the close goes on.
TEST_F(DoorTest, AFinalizerAtTheCloseRefusesAtItsLine) {
    ASSERT_EQ(runChunk("local parent = CCNode:create() parent:retain()\n"
                       "local child = CCNode:create() parent:addChild(child)\n"
                       "keep = newproxy(true)\n"
                       "getmetatable(keep).__gc = function()\n"
                       "  parent:addChild(child)\n"
                       "end\n"),
              "");
    stop();
    EXPECT_TRUE(log.contains("[LUA ERROR] in a finalizer: door.lua:5: ASSERT FAILED ON LUA EXECUTE: child already added"))
        << log.all();
}

// An array doubled inside a coroutine a handler resumed: the engine
// memory watch stops the coroutine at the call that passed the limit, by
// the coroutine's line and the call's name, not thousands of instructions
// (and a thousand times the limit) later on the main thread.
TEST_F(DoorTest, TheMemoryWatchStopsTheCoroutineThatRuns) {
    const std::string error = runChunk("local co = coroutine.create(function()\n"
                                       "  local a = CCArray:create() a:addObject(CCNode:create())\n"
                                       "  for i = 1, 40 do\n"
                                       "    a:addObjectsFromArray(a)\n"
                                       "    doubled = a:count()\n"
                                       "  end\n"
                                       "end)\n"
                                       "coroutine.resume(co)\n"
                                       "resumed = true\n");
    // The call that resumed it stops at its next instruction too, with the
    // same error.
    EXPECT_EQ(error, "door.lua:4: engine memory over " + std::to_string(kEngineLimit) +
                         " bytes in a call of addObjectsFromArray");
    EXPECT_EQ(eval("resumed"), "nil");
    // The array the coroutine made held less than the limit before the
    // call that passed it: 8 bytes a node.
    EXPECT_LE(number("doubled"), double(kEngineLimit / 8)) << eval("doubled");
    EXPECT_TRUE(LuaBudget::isStopped(L)) << log.all();
}

// No door opens on no interpreter, nor on a stopped package: a call
// through it is refused, its function and arguments taken off the stack
// and a nil message left, and no script runs.
TEST_F(DoorTest, NoDoorOpensOnNoInterpreterOrAStoppedPackage) {
    LuaDoor none(nullptr);
    EXPECT_FALSE(none.allowed());
    run("ran = false");
    LuaBudget::of(L)->stop("the test stopped it");
    LuaDoor stopped(L);
    EXPECT_FALSE(stopped.allowed());
    const int top = lua_gettop(L);
    lua_getglobal(L, "print");
    lua_pushstring(L, "never said");
    EXPECT_NE(stopped.call(1, 0, 0), 0);
    EXPECT_EQ(lua_gettop(L), top + 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, top);
    EXPECT_FALSE(log.contains("never said"));
    // Outside every door an assertion is the engine's own.
    EXPECT_EQ(LuaDoor::running(), nullptr);
    EXPECT_FALSE(engine->handleAssert("outside"));
}

// Counts its runs in the int its light userdata points to.
int countRun(lua_State* L) {
    ++*static_cast<int*>(lua_touserdata(L, 1));
    return 0;
}

// The resume and the protected call that the finalizers run in open no
// door: they run inside the one open now, and with none open they run
// nothing (their names said door, and they ran with no deadline, account
// or share).
TEST_F(DoorTest, TheCallsWithinADoorRunOnlyInsideAnOpenOne) {
    int runs = 0;
    EXPECT_EQ(LuaDoor::protectedCallWithin(L, countRun, &runs), LUA_ERRRUN);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(log.contains("a protected call of the package's script with no door open; refused"));
    lua_State* co = lua_newthread(L);
    lua_pushcfunction(co, countRun);
    lua_pushlightuserdata(co, &runs);
    EXPECT_EQ(LuaDoor::resumeWithin(co, 1), LUA_ERRRUN);
    EXPECT_EQ(runs, 0);
    {
        LuaDoor door(L);
        ASSERT_TRUE(door.allowed());
        EXPECT_EQ(LuaDoor::protectedCallWithin(L, countRun, &runs), 0);
        EXPECT_EQ(LuaDoor::resumeWithin(co, 1), 0);
    }
    EXPECT_EQ(runs, 2);
    lua_settop(L, 0);
}

// An error raised where no protected call of the interpreter catches it
// (the test seam raises one once the door's outermost call returned): it
// is said as unprotected, the package is stopped with it at its line, and
// the engine's work that called in ends at the landing below, as the
// frame's entry is one. Lua's panic ended the process there.
TEST_F(DoorTest, AnUnprotectedErrorStopsThePackageAndLandsBelow) {
    setenv("TALVO_TEST_UNPROTECTED_ERROR", "1", 1);
    lua_State* S = LuaBudget::newState(LuaBudget::limitsFromSettings());
    unsetenv("TALVO_TEST_UNPROTECTED_ERROR");
    const std::string code = "talvo_test_unprotected_error('read outside the door')";
    ASSERT_EQ(luaL_loadbuffer(S, code.data(), code.size(), "=door.lua"), 0);
    bool wentOn = false;
    const bool finished = talvo2d::platform::landScriptPanic([&] {
        LuaDoor door(S);
        door.call(0, 0, 0);
        wentOn = true;
    });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(wentOn);
    EXPECT_TRUE(log.contains("[LUA ERROR] unprotected error: door.lua:1: read outside the door")) << log.all();
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: door.lua:1: read outside the door (an unprotected error"))
        << log.all();
    EXPECT_TRUE(LuaBudget::of(S)->stopped());
    LuaBudget::closeState(S);
}

}  // namespace
