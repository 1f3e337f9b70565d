/*
 * Times touch handling in two separate parts, with touches made in code. The queue benchmarks add
 * records and take them out again within each iteration, so nothing piles up. The dispatch
 * benchmark bypasses the queue and hands one prebuilt set straight to the dispatcher, with setup
 * and teardown outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "cocoa/CCPoolManager.h"
#include "cocoa/CCSet.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchData.h"
#include "touch_dispatcher/CCTouchDelegate.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/TouchQueue.h"

using namespace talvo2d;

namespace {

class Sink : public CCObject, public CCTouchDelegate {
public:
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return true; }
    void ccTouchMoved(CCTouch*, CCEvent*) override { ++n; }
    void ccTouchesMoved(CCSet*, CCEvent*) override { ++n; }
    long n = 0;
};

// One report appended and taken off again, as between two frames.
void BM_QueueAppendAndTake(benchmark::State& state)
{
    TouchQueue q;
    int id = 1;
    float x = 1, y = 2;
    for (auto _ : state) {
        q.addTouchData(new CCTouchData(kTouchTypeBegin, 1, &id, &x, &y));
        CCTouchData* d = q.getTouchData();
        d->release();
    }
}
BENCHMARK(BM_QueueAppendAndTake);

// A burst of moves between two frames collapses into one record.
void BM_QueueMoveBurst(benchmark::State& state)
{
    TouchQueue q;
    int id = 1;
    float x = 1, y = 2;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) {
            q.addTouchData(new CCTouchData(kTouchTypeMove, 1, &id, &x, &y));
        }
        // One take per iteration is enough because the sixteen moves share an id and have merged.
        q.getTouchData()->release();
    }
    // Makes the rate count reports, not bursts: 1000 iterations give 16000 items.
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_QueueMoveBurst);

// One moved phase of five touches to N targeted (claiming, not
// swallowing) and N standard delegates.
void BM_DispatchMoved(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CCTouchDispatcher* d = new CCTouchDispatcher();
    d->init();
    std::vector<Sink*> sinks;
    for (int i = 0; i < n; ++i) {
        Sink* t = new Sink();
        Sink* s = new Sink();
        d->addTargetedDelegate(t, i, false);
        d->addStandardDelegate(s, i);
        sinks.push_back(t);
        sinks.push_back(s);
    }
    CCSet* set = new CCSet();
    for (int i = 0; i < 5; ++i) {
        CCTouch* t = new CCTouch();
        t->setTouchInfo(i, float(i), float(i));
        set->addObject(t);
        t->release();
    }
    // Must precede the moves: a targeted delegate receives moves only for touches it claimed in
    // the began phase.
    d->touchesBegan(set, nullptr);
    for (auto _ : state) {
        // With n = 8 this makes 8 * 5 = 40 single-touch calls plus 8 whole-set calls.
        d->touchesMoved(set, nullptr);
    }
    d->removeAllDelegates();
    set->release();
    d->release();
    // Drops the references from new, held until the dispatcher has let go of its delegates.
    for (Sink* s : sinks) s->release();
    CCPoolManager::sharedPoolManager()->pop();
}
BENCHMARK(BM_DispatchMoved)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
