#include "support/PackageObjects.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "support/PackageMemory.h"
#include "textures/CCTextureCache.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace talvo2d {

namespace {

// Calls f for every reference the object declares (see CCObject's
// heldObjects): each one stands for one retain.
template <typename F>
class Listing : public CCHeldObjects {
public:
    explicit Listing(F& f) : m_f(f) {}
    Step step() const override { return kListing; }
    void held(CCObject* object) override {
        if (object) m_f(object);
    }

private:
    F& m_f;
};

template <typename F>
void forEachHeld(CCObject* object, F&& f) {
    Listing<F> listing(f);
    object->heldObjects(listing);
}

// Has the object give up what it declares, one step at a time.
class LettingGo : public CCHeldObjects {
public:
    explicit LettingGo(Step step) : m_step(step) {}
    Step step() const override { return m_step; }
    void held(CCObject*) override {}

private:
    Step m_step;
};

// The engine's shared objects keep their own schedules, whoever made them.
bool isShared(CCObject* object, CCDirector* director) {
    return object == director || object == director->getScheduler() || object == director->getActionManager() ||
           dynamic_cast<CCTextureCache*>(object) != nullptr;
}

}  // namespace

PackageObjects::Figures PackageObjects::collect(int account) {
    Figures figures;
    std::vector<CCObject*> objects;
    for (const void* made : PackageMemory::objectsOf(account))
        objects.push_back(static_cast<CCObject*>(const_cast<void*>(made)));
    if (objects.empty()) return figures;
    // Held here while the walk goes on: nothing dies before the end.
    for (CCObject* object : objects) object->retain();

    // Updates and selectors a scheduler holds for them, and the actions
    // running on them: the package that asked for them is gone.
    CCDirector* director = CCDirector::sharedDirector();
    CCScheduler* scheduler = director->getScheduler();
    for (CCObject* object : objects) {
        if (isShared(object, director)) continue;
        const unsigned int before = object->retainCount();
        if (scheduler) scheduler->unscheduleAllForTarget(object);
        if (CCNode* node = dynamic_cast<CCNode*>(object)) {
            node->unscheduleAllSelectors();
            node->stopAllActions();
        }
        if (object->retainCount() < before) ++figures.unscheduled;
    }

    // References among the objects themselves: whatever is left of an
    // object's count once they are taken off is held from outside (the
    // host). Those are kept, with all they reach; the rest hold each other
    // only.
    std::unordered_map<CCObject*, size_t> index;
    index.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) index.emplace(objects[i], i);
    std::vector<long> outside(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) outside[i] = long(objects[i]->retainCount()) - 1;
    for (CCObject* object : objects) {
        forEachHeld(object, [&](CCObject* held) {
            auto it = held ? index.find(held) : index.end();
            if (it != index.end()) --outside[it->second];
        });
    }
    std::vector<bool> kept(objects.size(), false);
    std::vector<size_t> toVisit;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (outside[i] > 0) {
            kept[i] = true;
            toVisit.push_back(i);
        }
    }
    while (!toVisit.empty()) {
        CCObject* object = objects[toVisit.back()];
        toVisit.pop_back();
        forEachHeld(object, [&](CCObject* held) {
            auto it = held ? index.find(held) : index.end();
            if (it != index.end() && !kept[it->second]) {
                kept[it->second] = true;
                toVisit.push_back(it->second);
            }
        });
    }
    // Every holder lets go first, then the containers are emptied: a
    // list a holder keeps in order is never emptied under it.
    for (CCHeldObjects::Step step : {CCHeldObjects::kLettingGo, CCHeldObjects::kEmptying}) {
        LettingGo letting(step);
        for (size_t i = 0; i < objects.size(); ++i)
            if (!kept[i]) objects[i]->heldObjects(letting);
    }

    // The walk's own references go last: what nothing else holds goes now.
    for (CCObject* object : objects) object->release();
    const size_t alive = PackageMemory::objectsOf(account).size();
    figures.left = static_cast<unsigned int>(alive);
    figures.released = static_cast<unsigned int>(objects.size() - std::min(objects.size(), alive));
    return figures;
}

}  // namespace talvo2d
