#include "support/PackageObjects.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "support/CCNotificationCenter.h"
#include "support/PackageMemory.h"
#include "textures/CCTextureCache.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <typeinfo>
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

// Whether the object holds one of a package's objects (own says which),
// itself or through what it holds: a sequence an engine walk made in a
// frame, listed in that frame's pool, holds calls that hold the package's
// transition. Looks at no more than kHeldLooks objects for one.
const size_t kHeldLooks = 256;

template <typename Own>
bool holdsOwn(CCObject* object, Own& own) {
    std::vector<CCObject*> next{object};
    size_t looks = 0;
    bool found = false;
    while (!next.empty() && !found && looks < kHeldLooks) {
        CCObject* looked = next.back();
        next.pop_back();
        ++looks;
        forEachHeld(looked, [&](CCObject* held) {
            if (found) return;
            if (own(held)) found = true;
            else if (next.size() < kHeldLooks) next.push_back(held);
        });
    }
    return found;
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

// The class an object really is, as the log names it.
std::string className(const CCObject* object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*object).name();
    std::free(name);
    const std::string prefix = "talvo2d::";
    if (out.compare(0, prefix.size(), prefix) == 0) out.erase(0, prefix.size());
    return out;
}

// The engine's shared objects keep their own schedules and what they
// hold, whoever made them (the host makes them with no account; a test
// may not).
bool isShared(CCObject* object, CCDirector* director) {
    return object == director || object == director->getScheduler() || object == director->getActionManager() ||
           dynamic_cast<CCTextureCache*>(object) != nullptr;
}

}  // namespace

PackageObjects::Figures PackageObjects::collect(int account) {
    Figures figures;
    const std::vector<const void*> listed = PackageMemory::objectsOf(account);
    if (listed.empty()) return figures;
    std::vector<CCObject*> objects;
    objects.reserve(listed.size());
    for (const void* made : listed) objects.push_back(static_cast<CCObject*>(const_cast<void*>(made)));
    // Held here while the walk goes on: nothing dies before the end, and
    // each of them stays listed under the account until then.
    for (CCObject* object : objects) object->retain();
    auto own = [account](const CCObject* object) { return PackageMemory::accountOf(object) == account; };
    // What the package autoreleased and a pool still lists, and what a pool
    // lists that holds one of them, at any level (a dispatcher's handler of
    // its layer, let go by the dispatcher in the last frame; the sequence a
    // fade entered in a frame the budget cut made, whose calls hold the
    // fade): the frame that would have cleared them belongs to the next
    // package.
    CCPoolManager::sharedPoolManager()->releaseEntries(
        [&own](CCObject* listed) { return own(listed) || holdsOwn(listed, own); });

    // Updates and selectors a scheduler holds for them, the actions
    // running on them and the observers that name them: the package that
    // asked for them is gone. The observers hold nothing, and would call a
    // freed object. The engine's shared objects are left out from here on.
    CCDirector* director = CCDirector::sharedDirector();
    CCScheduler* scheduler = director->getScheduler();
    CCActionManager* actions = director->getActionManager();
    std::vector<CCObject*> letting;
    letting.reserve(objects.size());
    for (CCObject* object : objects) {
        if (isShared(object, director)) continue;
        letting.push_back(object);
        const unsigned int before = object->retainCount();
        if (scheduler) scheduler->unscheduleAllForTarget(object);
        if (CCNode* node = dynamic_cast<CCNode*>(object)) {
            // A node may have been given a scheduler or an action manager
            // of its own: its own let go too.
            if (node->CCNode::getScheduler() != scheduler) node->unscheduleAllSelectors();
            node->stopAllActions();
            if (actions && node->CCNode::getActionManager() != actions) actions->removeAllActionsFromTarget(node);
        }
        if (object->retainCount() < before) ++figures.unscheduled;
    }
    CCNotificationCenter::sharedNotificationCenter()->removeObserversWhere(own);

    // Every one of them gives up what it holds, whoever still holds it:
    // what a package made is its own, and goes with its stop. Every holder
    // lets go first, then the containers are emptied: a list a holder
    // keeps in order is never emptied under it.
    for (CCHeldObjects::Step step : {CCHeldObjects::kLettingGo, CCHeldObjects::kEmptying}) {
        LettingGo letGo(step);
        for (CCObject* object : letting) object->heldObjects(letGo);
    }

    // The walk's own references go last: what nothing else holds goes now.
    // What is left is held by something nobody thought of (the session
    // logs it, see heldSummary).
    for (CCObject* object : objects) object->release();
    const size_t alive = PackageMemory::objectCountOf(account);
    figures.left = static_cast<unsigned int>(alive);
    figures.released = static_cast<unsigned int>(objects.size() - std::min(objects.size(), alive));
    return figures;
}

std::string PackageObjects::heldSummary(int account) {
    const std::vector<const void*> held = PackageMemory::objectsOf(account);
    // Once the account is closed this is what it still has charged outside
    // the heap (a driver's copies); its heap bytes went back with its
    // objects, or stay with what holds them.
    const size_t outside = PackageMemory::used(account);
    if (held.empty() && outside == 0) return std::string();
    std::map<std::string, size_t> byClass;
    size_t pooled = 0;
    for (const void* each : held) {
        const CCObject* object = static_cast<const CCObject*>(each);
        if (object->autoreleaseCount() > 0) ++pooled;
        ++byClass[className(object)];
    }
    std::vector<std::pair<std::string, size_t>> rows(byClass.begin(), byClass.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text = std::to_string(held.size()) + " object(s)";
    // The line stays one line: the classes with the most objects.
    const size_t kClasses = 8;
    for (size_t i = 0; i < rows.size() && i < kClasses; ++i)
        text += (i == 0 ? ": " : ", ") + rows[i].first + " " + std::to_string(rows[i].second);
    if (rows.size() > kClasses) text += ", " + std::to_string(rows.size() - kClasses) + " more class(es)";
    if (pooled > 0) text += "; " + std::to_string(pooled) + " of them in autorelease pools";
    if (outside > 0) text += "; " + std::to_string(outside) + " byte(s) outside the heap";
    return text;
}

}  // namespace talvo2d
