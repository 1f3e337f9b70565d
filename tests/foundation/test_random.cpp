// Random operation sequences on the arrays, dictionary, set and pools,
// checked step by step against plain standard-library models: element
// order, counts and every object's reference count. Under the sanitizers
// a wrong release shows as a use after free or a leak.
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCSet.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

USING_NS_CC;

namespace {

constexpr int kObjects = 12;

class RandomOps : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        for (int i = 0; i < kObjects; ++i) objs.push_back(new Tracked(&deaths));
    }
    void TearDown() override {
        for (CCObject* o : objs) o->release();  // the test's own references
        EXPECT_EQ(kObjects, deaths);
        FoundationTest::TearDown();
    }

    int indexOf(CCObject* o) { return static_cast<int>(std::find(objs.begin(), objs.end(), o) - objs.begin()); }

    // The test holds one reference to each object; `held` counts the rest.
    void checkCounts(const std::vector<int>& held, const char* where, int step) {
        for (int i = 0; i < kObjects; ++i)
            ASSERT_EQ(static_cast<unsigned>(1 + held[i]), objs[i]->retainCount())
                << where << " step " << step << " object " << i;
    }

    std::vector<CCObject*> objs;
    int deaths = 0;
};

}  // namespace

TEST_F(RandomOps, ArrayAgainstVector) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        CCArray* arr = new CCArray();
        std::vector<int> model;
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 3000; ++step) {
            int op = pick(13);
            int o = pick(kObjects);
            int n = static_cast<int>(model.size());
            switch (op) {
                case 0: case 1:
                    arr->addObject(objs[o]);
                    model.push_back(o);
                    break;
                case 2: {
                    int at = pick(n + 1);
                    arr->insertObject(objs[o], static_cast<unsigned>(at));
                    model.insert(model.begin() + at, o);
                    break;
                }
                case 3:
                    if (n) {
                        int at = pick(n);
                        arr->removeObjectAtIndex(static_cast<unsigned>(at));
                        model.erase(model.begin() + at);
                    }
                    break;
                case 4: {
                    arr->removeObject(objs[o]);
                    auto it = std::find(model.begin(), model.end(), o);
                    if (it != model.end()) model.erase(it);
                    break;
                }
                case 5:
                    if (n) {
                        int at = pick(n);
                        arr->fastRemoveObjectAtIndex(static_cast<unsigned>(at));
                        model[at] = model.back();
                        model.pop_back();
                    }
                    break;
                case 6:
                    if (n) {
                        arr->removeLastObject();
                        model.pop_back();
                    }
                    break;
                case 7:
                    if (n) {
                        int a = pick(n), b = pick(n);
                        arr->exchangeObjectAtIndex(static_cast<unsigned>(a), static_cast<unsigned>(b));
                        std::swap(model[a], model[b]);
                    }
                    break;
                case 8:
                    if (n) {
                        int at = pick(n);
                        arr->replaceObjectAtIndex(static_cast<unsigned>(at), objs[o], false);
                        model[at] = o;
                    }
                    break;
                case 9:
                    arr->reverseObjects();
                    std::reverse(model.begin(), model.end());
                    break;
                case 10:
                    if (n < 40) {
                        arr->addObjectsFromArray(arr);
                        model.insert(model.end(), model.begin(), model.begin() + n);
                    }
                    break;
                case 11: {
                    // remove the first occurrence of each of a few objects
                    CCArray* minus = CCArray::create();
                    std::vector<int> ms = {o, pick(kObjects)};
                    for (int m : ms) minus->addObject(objs[m]);
                    arr->removeObjectsInArray(minus);
                    for (int m : ms) {
                        auto it = std::find(model.begin(), model.end(), m);
                        if (it != model.end()) model.erase(it);
                    }
                    break;
                }
                case 12:
                    if (pick(10) == 0) {
                        arr->removeAllObjects();
                        model.clear();
                    } else {
                        arr->reduceMemoryFootprint();
                        ASSERT_EQ(std::max<size_t>(1, model.size()), arr->capacity());
                    }
                    break;
            }
            ASSERT_EQ(model.size(), arr->count()) << "seed " << seed << " step " << step;
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(objs[model[i]], arr->objectAtIndex(static_cast<unsigned>(i))) << "step " << step;
            std::vector<int> held(kObjects, 0);
            for (int m : model) held[m]++;
            // the temporary arrays of op 11 still sit in the pool
            if (op == 11) drain();
            checkCounts(held, "array", step);
        }
        arr->release();
    }
}

TEST_F(RandomOps, RawArrayAgainstVector) {
    std::mt19937 rng(11);
    int values[kObjects];
    ccCArray* arr = ccCArrayNew(0);
    std::vector<void*> model;
    for (int step = 0; step < 3000; ++step) {
        int op = static_cast<int>(rng() % 8);
        void* v = &values[rng() % kObjects];
        int n = static_cast<int>(model.size());
        switch (op) {
            case 0: case 1:
                ccCArrayAppendValue(arr, v);
                model.push_back(v);
                break;
            case 2:
                ccCArrayAppendValueWithResize(arr, v);
                model.push_back(v);
                break;
            case 3:
                if (n) {
                    unsigned at = static_cast<unsigned>(rng() % static_cast<unsigned>(n));
                    ccCArrayRemoveValueAtIndex(arr, at);
                    model.erase(model.begin() + at);
                }
                break;
            case 4:
                if (n) {
                    unsigned at = static_cast<unsigned>(rng() % static_cast<unsigned>(n));
                    ccCArrayFastRemoveValueAtIndex(arr, at);
                    model[at] = model.back();
                    model.pop_back();
                }
                break;
            case 5: {
                ccCArrayRemoveValue(arr, v);
                auto it = std::find(model.begin(), model.end(), v);
                if (it != model.end()) model.erase(it);
                break;
            }
            case 6: {
                ccCArray* minus = ccCArrayNew(2);
                void* w = &values[rng() % kObjects];
                ccCArrayAppendValue(minus, v);
                ccCArrayAppendValue(minus, w);
                ccCArrayFullRemoveArray(arr, minus);
                model.erase(std::remove_if(model.begin(), model.end(), [&](void* x) { return x == v || x == w; }),
                            model.end());
                ccCArrayFree(minus);
                break;
            }
            case 7:
                if (rng() % 10 == 0) {
                    ccCArrayRemoveAllValues(arr);
                    model.clear();
                }
                break;
        }
        ASSERT_EQ(model.size(), arr->num) << "step " << step;
        ASSERT_LT(arr->num, arr->max);  // a free slot after every append
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(model[i], arr->arr[i]) << "step " << step;
    }
    ccCArrayFree(arr);
}

TEST_F(RandomOps, DictionaryAgainstInsertionOrderedMap) {
    for (unsigned seed : {5u, 6u}) {
        std::mt19937 rng(seed);
        for (bool intKeys : {false, true}) {
            CCDictionary* dict = new CCDictionary();
            std::vector<std::pair<int, int>> model;  // (key, object) in insertion order
            auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            auto keyText = [](int k) { return "key" + std::to_string(k) + std::string(static_cast<size_t>(k * 37 % 300), 'x'); };
            for (int step = 0; step < 3000; ++step) {
                int op = pick(10);
                int k = pick(20);
                int o = pick(kObjects);
                auto it = std::find_if(model.begin(), model.end(), [&](const std::pair<int, int>& e) { return e.first == k; });
                if (op < 6) {
                    if (intKeys) dict->setObject(objs[o], static_cast<intptr_t>(k) * 1000003);
                    else dict->setObject(objs[o], keyText(k));
                    if (it == model.end()) model.emplace_back(k, o);
                    else if (it->second != o) {
                        model.erase(it);
                        model.emplace_back(k, o);
                    }
                } else if (op < 9) {
                    if (intKeys) dict->removeObjectForKey(static_cast<intptr_t>(k) * 1000003);
                    else dict->removeObjectForKey(keyText(k));
                    if (it != model.end()) model.erase(it);
                } else if (pick(8) == 0) {
                    dict->removeAllObjects();
                    model.clear();
                }
                ASSERT_EQ(model.size(), dict->count());
                size_t i = 0;
                CCDictElement* el = nullptr;
                CCDICT_FOREACH(dict, el) {
                    ASSERT_LT(i, model.size());
                    if (intKeys) {
                        ASSERT_EQ(static_cast<intptr_t>(model[i].first) * 1000003, el->getIntKey());
                    } else {
                        ASSERT_EQ(keyText(model[i].first), el->getStrKey());
                    }
                    ASSERT_EQ(objs[model[i].second], el->getObject());
                    ++i;
                }
                for (const auto& e : model) {
                    CCObject* got = intKeys ? dict->objectForKey(static_cast<intptr_t>(e.first) * 1000003)
                                            : dict->objectForKey(keyText(e.first));
                    ASSERT_EQ(objs[e.second], got);
                }
                std::vector<int> held(kObjects, 0);
                for (const auto& e : model) held[e.second]++;
                checkCounts(held, "dictionary", step);
            }
            dict->release();
        }
    }
}

TEST_F(RandomOps, SetAgainstStdSet) {
    std::mt19937 rng(8);
    CCSet* set = new CCSet();
    std::set<CCObject*> model;
    for (int step = 0; step < 3000; ++step) {
        int op = static_cast<int>(rng() % 7);
        CCObject* o = objs[rng() % kObjects];
        if (op < 3) {
            set->addObject(o);
            model.insert(o);
        } else if (op < 6) {
            set->removeObject(o);
            model.erase(o);
        } else if (rng() % 6 == 0) {
            set->removeAllObjects();
            model.clear();
        }
        ASSERT_EQ(static_cast<int>(model.size()), set->count());
        ASSERT_TRUE(std::equal(model.begin(), model.end(), set->begin(), set->end()));
        std::vector<int> held(kObjects, 0);
        for (CCObject* m : model) held[indexOf(m)]++;
        checkCounts(held, "set", step);
    }
    set->release();
}

TEST_F(RandomOps, PoolsAgainstStackOfEntryLists) {
    std::mt19937 rng(9);
    CCPoolManager* manager = CCPoolManager::sharedPoolManager();
    std::vector<std::vector<int>> model(1);  // entries per pool, bottom first
    for (int step = 0; step < 3000; ++step) {
        int op = static_cast<int>(rng() % 8);
        int o = static_cast<int>(rng() % kObjects);
        if (op < 5) {
            objs[o]->retain();
            objs[o]->autorelease();
            model.back().push_back(o);
        } else if (op == 5 && model.size() < 6) {
            manager->push();
            model.emplace_back();
        } else {
            manager->pop();
            model.back().clear();
            if (model.size() > 1) model.pop_back();
        }
        std::vector<int> held(kObjects, 0);
        for (const auto& pool : model)
            for (int e : pool) held[e]++;
        checkCounts(held, "pools", step);
    }
    CCPoolManager::purgePoolManager();
    checkCounts(std::vector<int>(kObjects, 0), "purged", 0);
}

// Objects destroyed by hand while listed in any pool, current or not,
// leave no entry that a later clear would release again.
TEST_F(RandomOps, HandDestroyedObjectsLeaveEveryPool) {
    std::mt19937 rng(10);
    CCPoolManager* manager = CCPoolManager::sharedPoolManager();
    int localDeaths = 0;
    int made = 0;
    std::vector<Tracked*> live;
    int levels = 1;
    for (int step = 0; step < 2000; ++step) {
        int op = static_cast<int>(rng() % 6);
        if (op < 2) {
            Tracked* t = new Tracked(&localDeaths);
            ++made;
            t->autorelease();  // the pool holds its only reference
            live.push_back(t);
        } else if (op == 2 && !live.empty()) {
            size_t i = rng() % live.size();
            Tracked* t = live[i];
            t->retain();
            t->autorelease();  // a second entry, maybe in another pool
        } else if (op == 3 && !live.empty()) {
            size_t i = rng() % live.size();
            Tracked* t = live[i];
            while (t->retainCount() > 1) t->release();
            t->release();  // destroyed by hand
            live.erase(live.begin() + static_cast<long>(i));
        } else if (op == 4 && levels < 5) {
            manager->push();
            ++levels;
        } else {
            // Clearing may destroy objects; forget them all (they are
            // either dead now or held by a pool below and destroyed by
            // a later clear or the purge).
            manager->pop();
            if (levels > 1) --levels;
            live.clear();
        }
    }
    CCPoolManager::purgePoolManager();
    EXPECT_EQ(made, localDeaths);
}
