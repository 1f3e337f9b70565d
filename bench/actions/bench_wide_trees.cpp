// What a package's wide registrations cost: a spawn of N delays run on a
// node (made, started, one frame, stopped and released: every part's
// target is set and cleared once), and N layers that take touches joining
// a touch dispatcher and leaving it in the order they came, as a stop
// gives them back. Prints the milliseconds of each phase; run with N as arguments
// (default 100000 200000).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "platform/CCCommon.h"

using namespace talvo2d;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void spawn(int n)
{
    CCPoolManager::sharedPoolManager()->push();
    auto t = Clock::now();
    CCArray* parts = CCArray::createWithCapacity(n);
    for (int i = 0; i < n; ++i) parts->addObject(CCDelayTime::create(5));
    CCSpawn* all = CCSpawn::create(parts);
    all->retain();
    const double made = msSince(t);
    CCNode* node = new CCNode();
    CCActionManager* manager = new CCActionManager();
    t = Clock::now();
    manager->addAction(all, node, false);
    manager->update(1.0f / 60);
    const double ran = msSince(t);
    t = Clock::now();
    manager->removeAllActions();
    all->release();
    CCPoolManager::sharedPoolManager()->pop();
    const double stopped = msSince(t);
    std::printf("spawn of %d delays: made %.0f ms, started and stepped %.0f ms, stopped and released %.0f ms\n", n,
                made, ran, stopped);
    manager->release();
    node->release();
}

void layers(int n)
{
    CCPoolManager::sharedPoolManager()->push();
    CCTouchDispatcher* touches = new CCTouchDispatcher();
    touches->init();
    CCArray* made = CCArray::createWithCapacity(n);
    for (int i = 0; i < n; ++i) made->addObject(CCLayer::create());
    auto t = Clock::now();
    for (int i = 0; i < n; ++i) touches->addStandardDelegate(static_cast<CCLayer*>(made->objectAtIndex(i)), 0);
    const double joined = msSince(t);
    t = Clock::now();
    for (int i = 0; i < n; ++i) touches->removeDelegate(static_cast<CCLayer*>(made->objectAtIndex(i)));
    const double left = msSince(t);
    touches->release();
    CCPoolManager::sharedPoolManager()->pop();
    std::printf("%d layers that take touches: registered in %.0f ms, gave their entries back in %.0f ms\n", n, joined,
                left);
}

}  // namespace

int main(int argc, char** argv)
{
    setPluginFlavour(true);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100000, 200000};
    for (int n : counts) {
        if (n <= 0) continue;
        spawn(n);
        layers(n);
    }
    return 0;
}
