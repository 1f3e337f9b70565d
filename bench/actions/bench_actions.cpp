// Cost of the action manager's per-frame update per running action:
// 1 target with 10,000 actions, 100 targets with 100 and 10,000 targets
// with 1, for four kinds of action (a move-by, a sequence of two moves, a
// repeat-forever of a one-second move, an eased move). The counter
// ns_per_action is the update's wall time divided by the actions it
// stepped; compare it with bench_scene's ns_per_node for a whole frame.
// BM_ManagerUpdateMeasured is the same while a frame's budget is measured
// (set, never spent): the manager and the composites then ask it.
// BM_StepInstructions steps each shape 100 frames once, for callgrind:
// under valgrind --tool=callgrind --instr-atstart=no only those frames are
// collected, dumped under the shape's name; the dump's totals divided by
// frames times actions are one action's step in instructions.
// The source builds against trees without a frame budget too, so that
// one source measures both sides of a comparison.

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <string>
#include <vector>

#include "actions/CCActionEase.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#if __has_include("support/FrameBudget.h")
#include "support/FrameBudget.h"
#define BENCH_HAS_FRAME_BUDGET 1
#endif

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

// A manager running the shape state gives, stepped once.
struct Shape {
    CCActionManager* manager = new CCActionManager();
    std::vector<CCNode*> nodes;
    double actions = 0;

    explicit Shape(const benchmark::State& state) {
        const int kind = static_cast<int>(state.range(0));
        const int targets = static_cast<int>(state.range(1));
        const int perTarget = static_cast<int>(state.range(2));
        for (int t = 0; t < targets; ++t) {
            CCNode* node = new CCNode();
            nodes.push_back(node);
            for (int a = 0; a < perTarget; ++a) manager->addAction(makeAction(kind), node, false);
        }
        actions = static_cast<double>(targets) * perTarget;
        CCPoolManager::sharedPoolManager()->pop();
        manager->update(0);
    }
    ~Shape() {
        manager->release();
        for (CCNode* n : nodes) n->release();
    }
    void frame(bool measured) {
#ifdef BENCH_HAS_FRAME_BUDGET
        if (measured) frameWorkBegins();
        manager->update(1 / 60.0f);
        if (measured) frameWorkEnds();
#else
        (void)measured;
        manager->update(1 / 60.0f);
#endif
    }
};

void setBudget(bool measured) {
#ifdef BENCH_HAS_FRAME_BUDGET
    setFrameBudget(measured ? 3600 : 0);
#else
    (void)measured;
#endif
}

void managerUpdate(benchmark::State& state, bool measured) {
    Shape shape(state);
    setBudget(measured);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) shape.frame(measured);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setBudget(false);
    state.counters["ns_per_action"] = seconds * 1e9 / (shape.actions * static_cast<double>(state.iterations()));
}

void BM_ManagerUpdate(benchmark::State& state) { managerUpdate(state, false); }
void BM_ManagerUpdateMeasured(benchmark::State& state) { managerUpdate(state, true); }

void BM_StepInstructions(benchmark::State& state) {
    const int frames = 100;
    for (auto _ : state) {
        Shape shape(state);
        for (int i = 0; i < 10; ++i) shape.frame(false);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < frames; ++i) shape.frame(false);
        CALLGRIND_STOP_INSTRUMENTATION;
        const std::string dump = "kind " + std::to_string(state.range(0)) + " targets " +
                                 std::to_string(state.range(1)) + " actions " + std::to_string(state.range(2)) +
                                 " frames " + std::to_string(frames);
        CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }
}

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
BENCHMARK(BM_StepInstructions)->Apply(Shapes)->Iterations(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
