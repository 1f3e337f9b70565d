// ns per forwarded call (getPositionX through a CCNode pointer, as the
// engine makes it): a plain node, a bound wrapper without override, a
// bound wrapper whose script overrides the operation, and the same for
// a call with a structure argument (setPosition with a point). The
// summary gives each wrapper figure beside the plain node's (the floor),
// with the ratio; a call with nothing overridden has a goal of 3 times
// the floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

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
        // The script globals keep both wrappers referenced for as long as the Lua state holds
        // them. The overriding functions do almost nothing, so the figures show the cost of
        // reaching the script rather than of work done there.
        luaL_dostring(L,
                      "bound = Lua__CCNode:new() bound:tolua__set_instance(bound) "
                      "over = Lua__CCNode:new() over:tolua__set_instance(over) "
                      "function over:getPositionX() return 1 end "
                      "function over:setPosition(p) end");
        plain = new CCNode();
        bound = fetch("bound");
        overridden = fetch("over");
    }
    // Reads a global as a node pointer and pops it again, leaving the Lua stack as it was. The
    // pointer is borrowed: the global still owns the reference.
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
    // Built on the first call and shared by all benchmarks. That call is made while the arguments
    // of a benchmark body are evaluated, before its timed loop begins.
    static Setup s;
    return s;
}

void getPositionX(benchmark::State& state, CCNode* node)
{
    for (auto _ : state) {
        // Passing the pointer through DoNotOptimize keeps the compiler from working out which
        // object it names, and so from replacing the virtual call with a direct one.
        benchmark::DoNotOptimize(node);
        benchmark::DoNotOptimize(node->getPositionX());
    }
}

void setPosition(benchmark::State& state, CCNode* node)
{
    // The point is made once outside the loop, so building it is not part of the figure.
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

// Keeps each run's CPU ns per call for the summary.
class Capture : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The accumulated time is in seconds for the whole run: 0.5 s over 10,000,000
            // iterations is stored as 50 ns. Failed runs leave no entry, and a repeated name keeps
            // its last figure.
            if (!run.error_occurred && run.iterations > 0)
                ns[run.benchmark_name()] = run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        }
        // The base class still prints the usual table; without this call only the summary would
        // appear.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Capture capture;
    benchmark::RunSpecifiedBenchmarks(&capture);
    printf("\nCPU ns per call beside a plain node's (the floor):\n");
    printf("%-42s %9s %9s %8s %6s\n", "figure", "ns", "floor ns", "ratio", "goal");
    for (const char* call : {"getPositionX", "setPosition"}) {
        const std::string floorName = std::string("BM_PlainObject_") + call;
        // A filter on the command line can leave benchmarks out. Without the floor there is
        // nothing to compare with, so the whole group is skipped.
        if (!capture.ns.count(floorName)) continue;
        const double floor = capture.ns[floorName];
        for (const char* kind : {"BoundWrapperNoOverride_", "BoundWrapperWithOverride_"}) {
            const std::string name = std::string("BM_") + kind + call;
            if (!capture.ns.count(name)) continue;
            const double ns = capture.ns[name];
            const bool noOverride = std::string(kind) == "BoundWrapperNoOverride_";
            const double ratio = floor > 0 ? ns / floor : 0;
            // The name is printed without its leading "BM_". With a floor of 2 ns, a wrapper
            // without override at 7 ns has a ratio of 3.5 and is marked "3 !". The overriding kind
            // has no goal and shows "-".
            printf("%-42s %9.2f %9.2f %8.2f %6s\n", name.c_str() + 3, ns, floor, ratio,
                   noOverride ? (ratio <= 3 ? "3" : "3 !") : "-");
        }
    }
    printf("(\"!\": above its goal)\n");
    benchmark::Shutdown();
    return 0;
}
