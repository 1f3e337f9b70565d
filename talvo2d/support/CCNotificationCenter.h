#ifndef TALVO2D_SUPPORT_CCNOTIFICATIONCENTER_H
#define TALVO2D_SUPPORT_CCNOTIFICATIONCENTER_H

#include "cocoa/CCObject.h"
#include "support/BoundRefusal.h"
#include "support/CCNotificationObserver.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

NS_CC_BEGIN

class CCArray;

// The engine's board of named events. Native observers are called
// through their method; script observers through the script engine.
//
// A board holds no more observers than a dispatcher holds entries
// (kDispatcherEntryLimit): past it a registration is refused with one
// log line, as a dispatcher refuses. Whether a target already observes a
// name is answered by an index, and the removals that take many at once
// (a package's stop) go through the list once, so that neither grows
// with the square of what a package registered.
class CC_DLL CCNotificationCenter : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCNotificationCenter();
    ~CCNotificationCenter() override;

    static CCNotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj);
    void removeObserver(CCObject* target, const char* name);
    int removeAllObservers(CCObject* target);

    void registerScriptObserver(CCObject* target, int handler, const char* name);
    void unregisterScriptObserver(CCObject* target, const char* name);
    // Every observer with a script handler; returns how many went.
    int removeAllScriptObservers();
    // Every observer for which mine holds of it, its target or its sender
    // (a stopped package's objects, which the observers do not hold; they
    // are only compared, never read); returns how many went.
    int removeObserversWhere(const std::function<bool(const CCObject*)>& mine);

    void postNotification(const char* name);
    void postNotification(const char* name, CCObject* object);

    // While a post calls a script observer, that observer's handler id
    // (each script observer runs its own handler, not the first one
    // registered under the name). 0 otherwise.
    int getScriptHandler() { return m_scriptHandler; }
    // -1 for a null or empty name or a name without observers. While a
    // post of this name calls a script observer: that observer's handler.
    // Otherwise the handler of the first observer of the name (0 for a
    // native one).
    int getObserverHandlerByName(const char* name);

private:
    bool observerExisted(CCObject* target, const char* name);
    // Whether one more observer of target under name may be added (named,
    // not yet observed, and room for it).
    bool admits(CCObject* target, const char* name);
    // Keeps observer (taking its hold), or refuses call when the allocator
    // refused its name or its slot.
    void added(CCNotificationObserver* observer, const char* call);
    // Takes out every observer for which leaves(observer) holds, in one
    // pass that keeps the others' order; each is marked removed first. Answers
    // how many went.
    int removeObserversIf(const std::function<bool(CCNotificationObserver*)>& leaves);

    using Registration = std::pair<CCObject*, std::string>;
    struct RegistrationHash {
        size_t operator()(const Registration& r) const {
            return std::hash<const void*>()(r.first) * 31 + std::hash<std::string>()(r.second);
        }
    };

    CCArray* m_observers;
    // Each observer's target and name: one observer per pair.
    std::unordered_set<Registration, RegistrationHash> m_registered;
    BoundRefusal m_full{};
    int m_scriptHandler;
    // Name of the post that is calling a script observer right now.
    const char* m_pPostingName;
};

NS_CC_END

#endif
