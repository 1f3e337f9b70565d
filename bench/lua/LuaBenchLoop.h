#ifndef BENCH_LUA_LUABENCHLOOP_H
#define BENCH_LUA_LUABENCHLOOP_H

// The loop the Lua benchmarks share: the setup code runs once, then each
// iteration calls a Lua loop of kCalls runs of the body; "per_call" is one
// run of the body. afterEach (optional) runs after every iteration and is
// timed with it (a frame's end, for instance).

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "CCLuaEngine.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

namespace talvobench {

constexpr int kCalls = 1000;

inline lua_State* luaState()
{
    static lua_State* L = [] {
        talvo2d::CCLuaEngine* engine = talvo2d::CCLuaEngine::defaultEngine();
        talvo2d::CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        return engine->getLuaStack()->getLuaState();
    }();
    return L;
}

inline void runLoop(benchmark::State& st, const std::string& setup, const std::string& body,
                    const std::function<void()>& afterEach = nullptr)
{
    lua_State* L = luaState();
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
        if (afterEach) afterEach();
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_gc(L, LUA_GCCOLLECT, 0);
    st.counters["per_call"] = benchmark::Counter(static_cast<double>(st.iterations()) * kCalls,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace talvobench

#endif
