// What a long list costs to play: a sequence made from an array of N moves
// (10,000 by default), run on a node by an action manager a frame at a
// time until it is done. Each move lasts F frames of 1/60 s (2 by
// default), so half the steps move on inside a part and half pass from one
// part to the next. Prints the making's and the run's CPU time, the median
// of R runs (5 by default).
//
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no) only the
// runs are collected, each dumped under its name; the making is not.
//
//   bench_long_sequence [--moves N] [--frames-per-move F] [--runs R]
//
// The source builds against older trees too, so that one source measures
// both sides of a comparison.

#include <valgrind/callgrind.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"

using namespace talvo2d;

namespace {

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Figures {
    double made;
    double ran;
    int frames;
    float x;
};

Figures runOnce(int moves, int framesPerMove, int index)
{
    const float dt = 1.0f / 60;
    CCPoolManager::sharedPoolManager()->push();
    double t = cpuSeconds();
    CCArray* list = CCArray::createWithCapacity(moves);
    for (int i = 0; i < moves; ++i) list->addObject(CCMoveBy::create(dt * float(framesPerMove), CCPointMake(1, 0)));
    CCSequence* sequence = CCSequence::create(list);
    sequence->retain();
    CCPoolManager::sharedPoolManager()->pop();
    Figures f{cpuSeconds() - t, 0, 0, 0};

    CCNode* node = new CCNode();
    CCActionManager* manager = new CCActionManager();
    const std::string dump = "run " + std::to_string(index) + ": " + std::to_string(moves) + " moves of " +
                             std::to_string(framesPerMove) + " frames";
    t = cpuSeconds();
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    manager->addAction(sequence, node, false);
    // The run ends when the manager lets the sequence go; a bound, should
    // it never.
    const int bound = moves * framesPerMove * 2 + 10;
    while (manager->numberOfRunningActionsInTarget(node) > 0 && f.frames < bound) {
        manager->update(dt);
        ++f.frames;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(dump.c_str());
    f.ran = cpuSeconds() - t;
    f.x = node->getPosition().x;
    manager->release();
    node->release();
    sequence->release();
    return f;
}

int argument(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    }
    return fallback;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int moves = argument(argc, argv, "--moves", 10000);
    const int framesPerMove = argument(argc, argv, "--frames-per-move", 2);
    const int runs = argument(argc, argv, "--runs", 5);
    if (moves < 1 || framesPerMove < 1 || runs < 1) {
        std::fprintf(stderr, "usage: bench_long_sequence [--moves N] [--frames-per-move F] [--runs R]\n");
        return 2;
    }
    std::vector<double> made, ran;
    Figures last{};
    for (int r = 0; r < runs; ++r) {
        last = runOnce(moves, framesPerMove, r);
        made.push_back(last.made);
        ran.push_back(last.ran);
    }
    std::printf("sequence of %d moves of %d frames: made %.2f ms, run %.2f ms CPU (median of %d; %d frames, "
                "the node at x = %.3f)\n",
                moves, framesPerMove, median(made) * 1e3, median(ran) * 1e3, runs, last.frames, double(last.x));
    return 0;
}
