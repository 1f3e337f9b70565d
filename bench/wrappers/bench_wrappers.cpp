// ns per forwarded call (getPositionX through a CCNode pointer, as the
// engine makes it): a plain node, a bound wrapper without override, a
// bound wrapper whose script overrides the operation, and the same for
// a call with a structure argument (setPosition with a point).
#include <benchmark/benchmark.h>

#include "CCLuaEngine.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"
#include "wrappers/Lua__CCNode.h"

using namespace talvo2d;

namespace {

struct Setup {
    CCLuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    CCNode* plain = nullptr;
    CCNode* bound = nullptr;
    CCNode* overridden = nullptr;

    Setup()
    {
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        luaL_dostring(L,
                      "bound = Lua__CCNode:new() bound:tolua__set_instance(bound) "
                      "over = Lua__CCNode:new() over:tolua__set_instance(over) "
                      "function over:getPositionX() return 1 end "
                      "function over:setPosition(p) end");
        plain = new CCNode();
        bound = fetch("bound");
        overridden = fetch("over");
    }
    CCNode* fetch(const char* name)
    {
        lua_getglobal(L, name);
        CCNode* n = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return n;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void getPositionX(benchmark::State& state, CCNode* node)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(node);
        benchmark::DoNotOptimize(node->getPositionX());
    }
}

void setPosition(benchmark::State& state, CCNode* node)
{
    const CCPoint p(3, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(node);
        node->setPosition(p);
    }
}

void BM_PlainObject_getPositionX(benchmark::State& s) { getPositionX(s, setup().plain); }
void BM_BoundWrapperNoOverride_getPositionX(benchmark::State& s) { getPositionX(s, setup().bound); }
void BM_BoundWrapperWithOverride_getPositionX(benchmark::State& s) { getPositionX(s, setup().overridden); }
void BM_PlainObject_setPosition(benchmark::State& s) { setPosition(s, setup().plain); }
void BM_BoundWrapperNoOverride_setPosition(benchmark::State& s) { setPosition(s, setup().bound); }
void BM_BoundWrapperWithOverride_setPosition(benchmark::State& s) { setPosition(s, setup().overridden); }

BENCHMARK(BM_PlainObject_getPositionX);
BENCHMARK(BM_BoundWrapperNoOverride_getPositionX);
BENCHMARK(BM_BoundWrapperWithOverride_getPositionX);
BENCHMARK(BM_PlainObject_setPosition);
BENCHMARK(BM_BoundWrapperNoOverride_setPosition);
BENCHMARK(BM_BoundWrapperWithOverride_setPosition);

}  // namespace

BENCHMARK_MAIN();
