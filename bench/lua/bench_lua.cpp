// Cost of a call from a script into the engine through the generated
// bindings, beside floors measured in the same run: a bare C method of a
// plain userdata called the same way (`obj:m(i, 2)`, `obj:g()`), with no
// type test, no registry and no engine behind it. Two more floors show
// what no binding can avoid: a method found by a C __index that does
// nothing but answer (a handle's lookup must look at its peer and its
// class's variables, so it is a C function), and a C function that only
// makes a userdata of a point's size with a metatable (every value a
// script gets back is one, and Lua collects it).
//
// Each benchmark runs a Lua loop of kCalls calls. The rounds run one after
// the other, every figure once per round; the summary at the end gives the
// median of the rounds (thread CPU time per call), the floor, the ratio
// and the goal.
//
//   build/release/bench/lua/bench_lua [--rounds=N] [benchmark options]

#include <benchmark/benchmark.h>

#include "Foundation/NSLog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRounds.h"
#include "CCLuaEngine.h"
#include "EngineGL.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

using namespace talvo2d;

namespace {

constexpr int kCalls = 1000;

int bareFunction(lua_State*) { return 0; }

// The floor object: two numbers in a userdata whose metatable indexes a
// table of methods.
struct FloorObject {
    double x;
    double y;
};

int floorSet(lua_State* L)
{
    FloorObject* o = static_cast<FloorObject*>(lua_touserdata(L, 1));
    o->x = lua_tonumber(L, 2);
    o->y = lua_tonumber(L, 3);
    return 0;
}

int floorGet(lua_State* L)
{
    FloorObject* o = static_cast<FloorObject*>(lua_touserdata(L, 1));
    lua_pushnumber(L, o->x);
    return 1;
}

// The smallest C __index: the method, from its upvalue.
int floorIndex(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// A point's worth of userdata with a metatable (upvalue 1).
int floorNewValue(lua_State* L)
{
    double* d = static_cast<double*>(lua_newuserdata(L, 2 * sizeof(double)));
    d[0] = lua_tonumber(L, 1);
    d[1] = lua_tonumber(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

void openFloor(lua_State* L)
{
    FloorObject* indexed = static_cast<FloorObject*>(lua_newuserdata(L, sizeof(FloorObject)));
    indexed->x = indexed->y = 0;
    lua_newtable(L);
    lua_pushcfunction(L, floorSet);
    lua_pushcclosure(L, floorIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "floorIndexed");
    lua_newtable(L);
    lua_pushcclosure(L, floorNewValue, 1);
    lua_setglobal(L, "floorNewValue");

    FloorObject* o = static_cast<FloorObject*>(lua_newuserdata(L, sizeof(FloorObject)));
    o->x = o->y = 0;
    lua_newtable(L);                  // metatable
    lua_newtable(L);                  // methods
    lua_pushcfunction(L, floorSet);
    lua_setfield(L, -2, "m");
    lua_pushcfunction(L, floorGet);
    lua_setfield(L, -2, "g");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "floorObject");
    lua_register(L, "bareFunction", bareFunction);
}

lua_State* luaState()
{
    static lua_State* L = [] {
        CCLuaEngine* engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        lua_State* state = engine->getLuaStack()->getLuaState();
        openFloor(state);
        return state;
    }();
    return L;
}

// Compiles "setup; return function(n) for i = 1, n do body end end" and
// runs the loop function kCalls times per iteration.
void runLoop(benchmark::State& state, const std::string& setup, const std::string& body)
{
    lua_State* L = luaState();
    std::string code = setup + "\nreturn function(n) for i = 1, n do " + body + " end end";
    if (luaL_dostring(L, code.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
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

// Objects kept alive for the whole run (made with new, never released).
const char* const kNode = "keptNode = keptNode or CCNode:new() local node = keptNode";
const char* const kSprite = "keptSprite = keptSprite or CCSprite:create() "
                            "if keptSprite and not keptRetained then keptSprite:retain() keptRetained = true end "
                            "local sprite = keptSprite";

struct Figure {
    const char* name;
    const char* setup;
    const char* body;
    const char* floor;  // name of the floor figure, or null
    double goal;        // ns per call (absolute) when > 0
    double goalRatio;   // times the floor when > 0
};

const Figure kFigures[] = {
    {"floor: bare C method obj:m(i, 2)", "local obj = floorObject", "obj:m(i, 2)", nullptr, 0, 0},
    {"floor: bare C method obj:g()", "local obj = floorObject", "obj:g()", nullptr, 0, 0},
    {"floor: bare C function f()", "local f = bareFunction", "f()", nullptr, 0, 0},
    {"floor: C __index obj:m(i, 2)", "local obj = floorIndexed", "obj:m(i, 2)", nullptr, 0, 0},
    {"floor: new value f(i, 2)", "local f = floorNewValue", "f(i, 2)", nullptr, 0, 0},
    {"empty loop", "", "", nullptr, 0, 0},
    {"node:setPosition(i, 2)", kNode, "node:setPosition(i, 2)", "floor: bare C method obj:m(i, 2)", 0, 2},
    {"node:setRotation(i)", kNode, "node:setRotation(i)", "floor: bare C method obj:m(i, 2)", 0, 2},
    {"node:getPositionX()", kNode, "node:getPositionX()", "floor: bare C method obj:g()", 0, 2},
    {"node:getPosition()", kNode, "node:getPosition()", "floor: bare C method obj:g()", 0, 3},
    {"ccp(i, 2)", "", "ccp(i, 2)", "floor: bare C method obj:m(i, 2)", 0, 3},
    {"sprite:setPosition(ccp(i, 2))", kSprite, "sprite:setPosition(ccp(i, 2))", "floor: bare C method obj:m(i, 2)",
     0, 5},
    {"CCDirector:sharedDirector()", "local D = CCDirector", "D:sharedDirector()", "floor: bare C method obj:g()", 0,
     2},
    {"scheduler:getTimeScale()", "local s = CCDirector:sharedDirector():getScheduler()", "s:getTimeScale()",
     "floor: bare C method obj:g()", 0, 2},
    {"object:retainCount()", "local o = CCObject()", "o:retainCount()", "floor: bare C method obj:g()", 0, 2},
    {"director:getVisibleOrigin()", "local d = CCDirector:sharedDirector()", "d:getVisibleOrigin()",
     "floor: bare C method obj:g()", 0, 3},
    {"ccpAdd(a, b)", "local a, b = ccp(1, 2), ccp(3, 4)", "ccpAdd(a, b)", "floor: bare C method obj:m(i, 2)", 0, 3},
};

void printSummary(const benchrounds::Capture& capture)
{
    printf("\nMedians of %zu interleaved rounds, thread CPU ns per call (loop included):\n",
           capture.rounds(kFigures[0].name));
    printf("%-34s %9s   %-34s %9s %7s %9s\n", "figure", "ns", "floor", "floor ns", "ratio", "goal ns");
    for (const Figure& f : kFigures) {
        const double ns = capture.median(f.name);
        if (ns < 0) continue;
        if (!f.floor) {
            printf("%-34s %9.1f\n", f.name, ns);
            continue;
        }
        const double floor = capture.median(f.floor);
        const double goal = f.goal > 0 ? f.goal : (f.goalRatio > 0 && floor > 0 ? f.goalRatio * floor : -1);
        char goalText[32] = "-";
        if (goal > 0) snprintf(goalText, sizeof goalText, "%.0f%s", goal, ns <= goal ? "" : " !");
        printf("%-34s %9.1f   %-34s %9.1f %7.2f %9s\n", f.name, ns, f.floor + 7, floor, floor > 0 ? ns / floor : 0,
               goalText);
    }
    printf("(\"!\": above its goal)\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = benchrounds::takeRounds(&argc, argv, 3);
    benchmark::Initialize(&argc, argv);
    // The engine's log is off: the plug-in flavour traces every frame rate
    // change, millions of lines in a run, and writing them is no part of
    // what is measured (formatting them still is, as in the plug-in).
    sdk::setLogSink([](const std::string&) {});
    // Sprites need a GL context for their shader; the figures draw nothing.
    talvogl::OffscreenTarget target;
    std::string why;
    if (!talvogl::openEngineTarget(target, 64, 64, &why)) {
        fprintf(stderr, "no headless GL (%s): the sprite figure is skipped\n", why.c_str());
    }
    for (const Figure& f : kFigures) {
        const std::string setup = f.setup, body = f.body;
        benchmark::RegisterBenchmark(f.name, [setup, body](benchmark::State& s) { runLoop(s, setup, body); });
    }
    benchrounds::Capture capture(kCalls);
    for (int r = 0; r < rounds; ++r) {
        benchmark::RunSpecifiedBenchmarks(&capture);
    }
    printSummary(capture);
    benchmark::Shutdown();
    return 0;
}
