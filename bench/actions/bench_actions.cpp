// Cost of the action manager's per-frame update per running action:
// 1 target with 10,000 actions, 100 targets with 100 and 10,000 targets
// with 1, for four kinds of action (a move-by, a sequence of two moves, a
// repeat-forever of a one-second move, an eased move). The counter
// ns_per_action is the update's wall time divided by the actions it
// stepped; compare it with bench_scene's ns_per_node for a whole frame.
// BM_ManagerUpdateMeasured is the same while a frame's budget is measured
// (set, never spent): the manager and the composites then ask it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "actions/CCActionEase.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "support/FrameBudget.h"

using namespace talvo2d;

namespace {

enum Kind { kMoveBy, kSequence, kRepeatForever, kEase };

// Long enough never to finish while the benchmark runs, except the
// repeat's inner move, which restarts every second of frames.
CCAction* makeAction(int kind)
{
    const float forever = 1e6f;
    switch (kind) {
    case kSequence:
        return CCSequence::create(CCMoveBy::create(forever, CCPointMake(10, 0)),
                                  CCMoveBy::create(forever, CCPointMake(0, 10)), nullptr);
    case kRepeatForever:
        return CCRepeatForever::create(CCMoveBy::create(1, CCPointMake(10, 0)));
    case kEase:
        return CCEaseInOut::create(CCMoveBy::create(forever, CCPointMake(10, 0)), 2);
    default:
        return CCMoveBy::create(forever, CCPointMake(10, 0));
    }
}

void managerUpdate(benchmark::State& state, bool measured)
{
    const int kind = static_cast<int>(state.range(0));
    const int targets = static_cast<int>(state.range(1));
    const int perTarget = static_cast<int>(state.range(2));
    CCActionManager* manager = new CCActionManager();
    std::vector<CCNode*> nodes;
    for (int t = 0; t < targets; ++t) {
        CCNode* node = new CCNode();
        nodes.push_back(node);
        for (int a = 0; a < perTarget; ++a) manager->addAction(makeAction(kind), node, false);
    }
    CCPoolManager::sharedPoolManager()->pop();
    manager->update(0);
    setFrameBudget(measured ? 3600 : 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frameWorkBegins();
        manager->update(1 / 60.0f);
        frameWorkEnds();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setFrameBudget(0);
    const double actions = static_cast<double>(targets) * perTarget;
    state.counters["ns_per_action"] = seconds * 1e9 / (actions * static_cast<double>(state.iterations()));
    manager->release();
    for (CCNode* n : nodes) n->release();
}

void BM_ManagerUpdate(benchmark::State& state) { managerUpdate(state, false); }
void BM_ManagerUpdateMeasured(benchmark::State& state) { managerUpdate(state, true); }

void Shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "targets", "actions"});
    for (int kind : {kMoveBy, kSequence, kRepeatForever, kEase}) {
        b->Args({kind, 1, 10000});
        b->Args({kind, 100, 100});
        b->Args({kind, 10000, 1});
    }
}

}  // namespace

BENCHMARK(BM_ManagerUpdate)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagerUpdateMeasured)->Apply(Shapes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
