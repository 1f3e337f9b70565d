// Cost of making and running an action from a script: the factory call,
// the handle push through the object registry, runAction and stopping it
// again, and the autorelease pool's release at the frame's end (one pool
// per iteration of kCalls calls). "per_call" is one whole round.

#include <benchmark/benchmark.h>

#include <string>

#include "CCLuaEngine.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

using namespace talvo2d;

namespace {

constexpr int kCalls = 1000;

lua_State* state()
{
    static lua_State* L = [] {
        CCLuaEngine* engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        return engine->getLuaStack()->getLuaState();
    }();
    return L;
}

void runLoop(benchmark::State& st, const std::string& setup, const std::string& body)
{
    lua_State* L = state();
    std::string code = setup + "\nreturn function(n) for i = 1, n do " + body + " end end";
    if (luaL_dostring(L, code.c_str()) != 0) {
        st.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, kCalls);
        lua_call(L, 1, 0);
        CCPoolManager::sharedPoolManager()->pop();
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_gc(L, LUA_GCCOLLECT, 0);
    st.counters["per_call"] = benchmark::Counter(static_cast<double>(st.iterations()) * kCalls,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A node kept for the whole run (made with new, never released), a point
// and a do-nothing handler.
const char* kSetup =
    "benchNode = benchNode or CCNode:new() local node = benchNode local p = ccp(1, 0) "
    "local f = function() end";

void BM_CreateMoveBy(benchmark::State& st) { runLoop(st, kSetup, "CCMoveBy:create(1, p)"); }
void BM_CreateAndRunMoveBy(benchmark::State& st)
{
    runLoop(st, kSetup, "local a = CCMoveBy:create(1, p) node:runAction(a) node:stopAction(a)");
}
void BM_CreateAndRunEasedMove(benchmark::State& st)
{
    runLoop(st, kSetup, "local a = CCEaseIn:create(CCMoveBy:create(1, p), 2) node:runAction(a) node:stopAction(a)");
}
void BM_CreateAndRunSequenceWithCallFunc(benchmark::State& st)
{
    runLoop(st, kSetup,
            "local a = CCSequence:createWithTwoActions(CCMoveBy:create(1, p), CCCallFunc:create(f)) "
            "node:runAction(a) node:stopAction(a)");
}
// A started action stepped by the script: the call checks that the
// action's target still lives before the step reaches it.
void BM_StepStartedAction(benchmark::State& st)
{
    runLoop(st,
            std::string(kSetup) +
                " if not benchAction then benchAction = CCMoveBy:create(1e6, p) benchAction:retain() "
                "benchAction:startWithTarget(node) end local a = benchAction",
            "a:step(0.016)");
}

}  // namespace

BENCHMARK(BM_CreateMoveBy);
BENCHMARK(BM_CreateAndRunMoveBy);
BENCHMARK(BM_CreateAndRunEasedMove);
BENCHMARK(BM_CreateAndRunSequenceWithCallFunc);
BENCHMARK(BM_StepStartedAction);
BENCHMARK_MAIN();
