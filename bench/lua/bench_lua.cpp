// Cost of a call from a script into the engine through the generated
// bindings, beside the floor of a bare C function called the same way.
// Each benchmark runs a Lua loop of kCalls calls; the "per_call" counter
// is the time of one call.

#include <benchmark/benchmark.h>

#include <string>

#include "CCLuaEngine.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

using namespace talvo2d;

namespace {

constexpr int kCalls = 1000;

int bareFunction(lua_State*) { return 0; }

struct Fixture {
    Fixture()
    {
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        lua_register(L, "bareFunction", bareFunction);
    }
    CCLuaEngine* engine;
    lua_State* L;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Compiles "local setup; return function(n) for i = 1, n do body end end"
// and leaves the loop function in the registry.
int prepare(const std::string& setup, const std::string& body)
{
    lua_State* L = fixture().L;
    std::string code = setup + "\nreturn function(n) for i = 1, n do " + body + " end end";
    if (luaL_dostring(L, code.c_str()) != 0) {
        fprintf(stderr, "bench setup failed: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        return LUA_NOREF;
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void runLoop(benchmark::State& state, const std::string& setup, const std::string& body)
{
    lua_State* L = fixture().L;
    int ref = prepare(setup, body);
    if (ref == LUA_NOREF) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, kCalls);
        lua_call(L, 1, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    // Seconds per call, printed with an SI prefix (n = nanoseconds).
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCalls,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmptyLoop(benchmark::State& state) { runLoop(state, "", ""); }
void BM_BareCFunction(benchmark::State& state) { runLoop(state, "local f = bareFunction", "f()"); }
void BM_SharedDirector(benchmark::State& state)
{
    runLoop(state, "local D = CCDirector", "D:sharedDirector()");
}
void BM_SchedulerTimeScale(benchmark::State& state)
{
    runLoop(state, "local s = CCDirector:sharedDirector():getScheduler()", "s:getTimeScale()");
}
void BM_ObjectRetainCount(benchmark::State& state)
{
    runLoop(state, "local o = CCObject()", "o:retainCount()");
}
void BM_PointValueResult(benchmark::State& state)
{
    runLoop(state, "local d = CCDirector:sharedDirector()", "d:getVisibleOrigin()");
}

}  // namespace

BENCHMARK(BM_EmptyLoop);
BENCHMARK(BM_BareCFunction);
BENCHMARK(BM_SharedDirector);
BENCHMARK(BM_SchedulerTimeScale);
BENCHMARK(BM_ObjectRetainCount);
BENCHMARK(BM_PointValueResult);
BENCHMARK_MAIN();
