// What the collection at a package's stop costs: 100,000 engine objects
// made under a package's account and held only by one another (a node
// whose user object is an array holding the node, 50,000 times) are
// taken apart by the collection; against the same objects with no cycle,
// freed as their last reference goes (as the close frees them). Meanwhile
// another package's account holds 100,000 objects of its own, as the
// package that plays next does. Medians of 7 runs of each, alternated so
// that a busy machine slows both alike.
#include "Foundation/AllocatorSetting.h"
#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "support/PackageMemory.h"
#include "support/PackageObjects.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace talvo2d;

namespace {

const int kPairs = 50000;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Makes the pairs under a fresh account; answers it.
int makePairs(bool cycles, std::vector<CCObject*>& dropped) {
    const int account = PackageMemory::openAccount(size_t(1) << 40, [] {});
    const int before = PackageMemory::setActive(account);
    for (int i = 0; i < kPairs; ++i) {
        CCNode* node = new CCNode();
        node->init();
        CCArray* array = new CCArray();
        array->init();
        node->setUserObject(array);
        if (cycles) array->addObject(node);
        array->release();
        dropped.push_back(node);
    }
    PackageMemory::setActive(before);
    PackageMemory::closeAccount(account);
    return account;
}

double collected() {
    std::vector<CCObject*> made;
    const int account = makePairs(true, made);
    for (CCObject* node : made) node->release();  // the cycles keep them
    const auto t0 = std::chrono::steady_clock::now();
    const PackageObjects::Figures f = PackageObjects::collect(account);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (f.released != 2 * kPairs || f.left != 0)
        std::fprintf(stderr, "bench_collect: %u released, %u left\n", f.released, f.left);
    return ms;
}

double freed() {
    std::vector<CCObject*> made;
    makePairs(false, made);
    const auto t0 = std::chrono::steady_clock::now();
    for (CCObject* node : made) node->release();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    host::useFrameAllocatorSetting();
    CCDirector::sharedDirector();
    std::vector<CCObject*> others;
    const int playing = PackageMemory::openAccount(size_t(1) << 40, [] {});
    const int before = PackageMemory::setActive(playing);
    for (int i = 0; i < 2 * kPairs; ++i) others.push_back(new CCNode());
    PackageMemory::setActive(before);
    std::vector<double> collect, free;
    for (int run = 0; run < 7; ++run) {
        collect.push_back(collected());
        free.push_back(freed());
    }
    std::printf("%d objects held only by one another: collected in %.1f ms; freed by their last release in %.1f ms "
                "(medians of 7)\n",
                2 * kPairs, median(collect), median(free));
    for (CCObject* other : others) other->release();
    PackageMemory::closeAccount(playing);
    return 0;
}
