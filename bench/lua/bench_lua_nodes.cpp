// Cost of the node and point calls a wallpaper script makes every frame:
// moving a node, reading its position, adding points and finding a child.
// Each benchmark runs a Lua loop of kCalls calls; "per_call" is one call.

#include <benchmark/benchmark.h>

#include <string>

#include "CCLuaEngine.h"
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
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_gc(L, LUA_GCCOLLECT, 0);
    st.counters["per_call"] = benchmark::Counter(static_cast<double>(st.iterations()) * kCalls,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A node kept alive for the whole run: created with new, never released.
const char* kNode = "keptNode = keptNode or CCNode:new() local node = keptNode";

void BM_NodeSetPosition(benchmark::State& st) { runLoop(st, kNode, "node:setPosition(i, 2)"); }
void BM_NodeGetPosition(benchmark::State& st) { runLoop(st, kNode, "node:getPosition()"); }
void BM_CcpAdd(benchmark::State& st)
{
    runLoop(st, "local a, b = ccp(1, 2), ccp(3, 4)", "ccpAdd(a, b)");
}
void BM_GetChildByTag(benchmark::State& st)
{
    runLoop(st,
            "keptParent = keptParent or CCNode:new() local p = keptParent "
            "if p:getChildrenCount() == 0 then for t = 1, 10 do p:addChild(CCNode:create(), 0, t) end end",
            "p:getChildByTag(10)");
}
// A script subclass's base call: the same engine operation reached
// through the wrapper's generated binding, which checks that self really
// is a wrapper.
const char* kWrapper = "keptWrapper = keptWrapper or Lua__CCNode:new() local w = keptWrapper";
void BM_WrapperBaseCallSetPosition(benchmark::State& st)
{
    runLoop(st, kWrapper, "w:CCNode__setPosition(i, 2)");
}
void BM_WrapperSetPosition(benchmark::State& st) { runLoop(st, kWrapper, "w:setPosition(i, 2)"); }

}  // namespace

BENCHMARK(BM_NodeSetPosition);
BENCHMARK(BM_NodeGetPosition);
BENCHMARK(BM_CcpAdd);
BENCHMARK(BM_GetChildByTag);
BENCHMARK(BM_WrapperBaseCallSetPosition);
BENCHMARK(BM_WrapperSetPosition);
BENCHMARK_MAIN();
