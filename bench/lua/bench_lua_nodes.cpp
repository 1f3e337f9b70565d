// Cost of the node and point calls a wallpaper script makes every frame:
// moving a node, reading its position, adding points and finding a child.
// Each benchmark runs a Lua loop of kCalls calls; "per_call" is one call.

#include "LuaBenchLoop.h"

using namespace talvo2d;
using talvobench::runLoop;

namespace {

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
