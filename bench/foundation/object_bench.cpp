// Costs of the object model and the dictionary, with std::unordered_map
// on the same keys for scale.
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCObject.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCString.h"
#include "support/PackageMemory.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

USING_NS_CC;

// A counter that prints the time per item (in seconds, shown with an
// SI prefix: "13.4n" is 13.4 ns).
static benchmark::Counter perItem(double itemsPerIteration) {
    return benchmark::Counter(itemsPerIteration,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

static void BM_RetainRelease(benchmark::State& state) {
    CCObject* obj = new CCObject();
    for (auto _ : state) {
        obj->retain();
        obj->release();
    }
    obj->release();
}
BENCHMARK(BM_RetainRelease);

// One autorelease of a retained object and the clear that gives the
// reference back, batched 1000 to a pool clear as a frame would.
static void BM_AutoreleaseCycle(benchmark::State& state) {
    CCPoolManager* manager = CCPoolManager::sharedPoolManager();
    manager->push();
    std::vector<CCObject*> objs(1000);
    for (auto& o : objs) o = new CCObject();
    for (auto _ : state) {
        for (CCObject* o : objs) {
            o->retain();
            o->autorelease();
        }
        manager->pop();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objs.size()));
    state.counters["per_cycle"] = perItem(static_cast<double>(objs.size()));
    for (CCObject* o : objs) o->release();
    CCPoolManager::purgePoolManager();
}
BENCHMARK(BM_AutoreleaseCycle);

// Objects made and freed in batches of a thousand, per object.
static void makeAndFree(benchmark::State& state) {
    const int kBatch = 1000;
    std::vector<CCObject*> batch(kBatch);
    for (auto _ : state) {
        for (auto& o : batch) o = new CCObject();
        for (CCObject* o : batch) o->release();
    }
    state.counters["per_object"] = perItem(kBatch);
}

// One object made and freed while a package's account is active, beside
// state.range(0) objects of the same account still alive (a package's
// scene): the charge, the listing among the account's objects, and the
// release that takes it off the list and gives the charge back.
static void BM_ObjectUnderAccount(benchmark::State& state) {
    const int account = PackageMemory::openAccount(size_t(1) << 40, [] {});
    const int before = PackageMemory::setActive(account);
    std::vector<CCObject*> alive(static_cast<size_t>(state.range(0)));
    for (auto& o : alive) o = new CCObject();
    makeAndFree(state);
    for (CCObject* o : alive) o->release();
    PackageMemory::setActive(before);
    PackageMemory::closeAccount(account);
}
BENCHMARK(BM_ObjectUnderAccount)->Arg(0)->Arg(100000);

// The same with no account active (the host's own objects), for scale.
static void BM_ObjectWithoutAccount(benchmark::State& state) { makeAndFree(state); }
BENCHMARK(BM_ObjectWithoutAccount);

static std::vector<std::string> makeKeys(size_t n) {
    std::vector<std::string> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) keys.push_back("key_" + std::to_string(i * 2654435761u % 1000003));
    return keys;
}

static void BM_DictionaryInsert(benchmark::State& state) {
    auto keys = makeKeys(static_cast<size_t>(state.range(0)));
    CCObject* value = new CCObject();
    for (auto _ : state) {
        CCDictionary* dict = new CCDictionary();
        for (const auto& k : keys) dict->setObject(value, k);
        dict->release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_key"] = perItem(static_cast<double>(state.range(0)));
    value->release();
}
BENCHMARK(BM_DictionaryInsert)->Arg(1000);

static void BM_UnorderedMapInsert(benchmark::State& state) {
    auto keys = makeKeys(static_cast<size_t>(state.range(0)));
    CCObject* value = new CCObject();
    for (auto _ : state) {
        std::unordered_map<std::string, CCObject*> map;
        for (const auto& k : keys) {
            value->retain();
            auto r = map.emplace(k, value);
            if (!r.second) value->release();
        }
        for (auto& kv : map) kv.second->release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_key"] = perItem(static_cast<double>(state.range(0)));
    value->release();
}
BENCHMARK(BM_UnorderedMapInsert)->Arg(1000);

static void BM_DictionaryLookup(benchmark::State& state) {
    auto keys = makeKeys(static_cast<size_t>(state.range(0)));
    CCObject* value = new CCObject();
    CCDictionary* dict = new CCDictionary();
    for (const auto& k : keys) dict->setObject(value, k);
    for (auto _ : state) {
        for (const auto& k : keys) benchmark::DoNotOptimize(dict->objectForKey(k));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_key"] = perItem(static_cast<double>(state.range(0)));
    dict->release();
    value->release();
}
BENCHMARK(BM_DictionaryLookup)->Arg(1000);

static void BM_UnorderedMapLookup(benchmark::State& state) {
    auto keys = makeKeys(static_cast<size_t>(state.range(0)));
    std::unordered_map<std::string, CCObject*> map;
    CCObject* value = new CCObject();
    for (const auto& k : keys) map.emplace(k, value);
    for (auto _ : state) {
        for (const auto& k : keys) benchmark::DoNotOptimize(map.find(k));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_key"] = perItem(static_cast<double>(state.range(0)));
    value->release();
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(1000);
