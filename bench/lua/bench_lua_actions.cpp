// Cost of making and running an action from a script: the factory call,
// the handle push through the object registry, runAction and stopping it
// again, and the autorelease pool's release at the frame's end (one pool
// per iteration of kCalls calls). "per_call" is one whole round.

#include <string>

#include "LuaBenchLoop.h"
#include "cocoa/CCPoolManager.h"

using talvobench::runLoop;

namespace {

// The frame's end: the pool releases what the calls made.
void runFrames(benchmark::State& st, const std::string& setup, const std::string& body)
{
    runLoop(st, setup, body, [] { talvo2d::CCPoolManager::sharedPoolManager()->pop(); });
}

// A node kept for the whole run (made with new, never released), a point
// and a do-nothing handler.
const char* kSetup =
    "benchNode = benchNode or CCNode:new() local node = benchNode local p = ccp(1, 0) "
    "local f = function() end";

void BM_CreateMoveBy(benchmark::State& st) { runFrames(st, kSetup, "CCMoveBy:create(1, p)"); }
void BM_CreateAndRunMoveBy(benchmark::State& st)
{
    runFrames(st, kSetup, "local a = CCMoveBy:create(1, p) node:runAction(a) node:stopAction(a)");
}
void BM_CreateAndRunEasedMove(benchmark::State& st)
{
    runFrames(st, kSetup, "local a = CCEaseIn:create(CCMoveBy:create(1, p), 2) node:runAction(a) node:stopAction(a)");
}
void BM_CreateAndRunSequenceWithCallFunc(benchmark::State& st)
{
    runFrames(st, kSetup,
            "local a = CCSequence:createWithTwoActions(CCMoveBy:create(1, p), CCCallFunc:create(f)) "
            "node:runAction(a) node:stopAction(a)");
}
// A started action stepped by the script.
void BM_StepStartedAction(benchmark::State& st)
{
    runFrames(st,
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
