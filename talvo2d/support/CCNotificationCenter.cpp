/*
 * Keeps a list of observers, by target and name, and calls those that match when a name is posted,
 * through a native selector or a script handler. Registration passes through admits() and then
 * added(), which fill the observer array and the m_registered set together; the removal methods
 * take entries out of both. A removed observer is also marked, because a running post walks its
 * own snapshot and learns of the removal from that mark alone. While a script handler runs, its
 * number and the posted name are held in the centre, so that getObserverHandlerByName() can answer
 * for the call in progress.
 */
#include "support/CCNotificationCenter.h"

#include "support/CheckedAllocation.h"
#include "support/DispatcherLists.h"
#include "support/PackageMemory.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "cocoa/ccCArray.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"

#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

static CCNotificationCenter* s_sharedNotifCenter = nullptr;

CCNotificationCenter::CCNotificationCenter() : m_scriptHandler(0), m_pPostingName(nullptr) {
    m_observers = CCArray::createWithCapacity(3);
    m_observers->retain();
}

CCNotificationCenter::~CCNotificationCenter() {
    // Observers may outlive the centre in a running post's snapshot;
    // marked removed, they are not called again.
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) static_cast<CCNotificationObserver*>(obj)->markRemoved();
    m_observers->release();
}

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() {
    if (!s_sharedNotifCenter) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        s_sharedNotifCenter = new CCNotificationCenter();
    }
    return s_sharedNotifCenter;
}

void CCNotificationCenter::purgeNotificationCenter() {
    CCNotificationCenter* center = s_sharedNotifCenter;
    // Cleared before the release, so that a request for the shared centre from here on makes a new
    // one instead of returning the one being let go.
    s_sharedNotifCenter = nullptr;
    if (!center) return;
    // Purging discards every observer at once, also for a post that is
    // still running (it holds the centre until it returns).
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(center->m_observers, obj) static_cast<CCNotificationObserver*>(obj)->markRemoved();
    center->release();
}

static bool sameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool CCNotificationCenter::observerExisted(CCObject* target, const char* name) {
    return name && m_registered.count(Registration(target, name)) != 0;
}

// Null names and pairs already registered are refused without a log line. They are tested before
// the bound, so repeating a registration while the list is full does not use up the one line
// m_full logs.
bool CCNotificationCenter::admits(CCObject* target, const char* name) {
    if (!name || observerExisted(target, name)) return false;
    return m_full.admits(m_observers->count(), kDispatcherEntryLimit, "CCNotificationCenter", "the centre holds",
                         "observers");
}

// Takes over the reference the caller got from new: it is released on both paths, and on success
// the array's own reference keeps the observer. Room is secured before addObject, so a failed
// growth is refused while the array and m_registered still agree.
void CCNotificationCenter::added(CCNotificationObserver* observer, const char* call) {
    if (!observer->getName() || !ccArrayEnsureExtraCapacity(m_observers->data, 1)) {
        observer->release();
        refuseOutOfMemory(call);
        return;
    }
    m_observers->addObject(observer);
    m_registered.emplace(observer->getTarget(), observer->getName());
    observer->release();
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj) {
    if (!admits(target, name)) return;
    added(new CCNotificationObserver(target, selector, name, obj), "CCNotificationCenter:addObserver");
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    // The set answers a miss without walking the array.
    if (!observerExisted(target, name)) return;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name) && observer->getTarget() == target) {
            observer->markRemoved();
            m_registered.erase(Registration(target, name));
            m_observers->removeObject(observer);
            // The walk must stop here, since the array has just changed under it; admits() lets a
            // pair in once, so there is no second match to look for.
            return;
        }
    }
}

int CCNotificationCenter::removeObserversIf(const std::function<bool(CCNotificationObserver*)>& leaves) {
    const unsigned int removed = ccRemoveEntriesWhere(m_observers, [&](CCObject* entry) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(entry);
        if (!leaves(observer)) return false;
        observer->markRemoved();
        // A pair left in the set would make admits() refuse the same target and name from then on.
        m_registered.erase(Registration(observer->getTarget(), observer->getName()));
        return true;
    });
    return static_cast<int>(removed);
}

int CCNotificationCenter::removeAllObservers(CCObject* target) {
    return removeObserversIf([target](CCNotificationObserver* observer) { return observer->getTarget() == target; });
}

// The predicate sees the observer itself, its target and its object, and one match is enough. It
// must accept null, as script observers are registered without an object.
int CCNotificationCenter::removeObserversWhere(const std::function<bool(const CCObject*)>& mine) {
    return removeObserversIf([&mine](CCNotificationObserver* observer) {
        return mine(observer) || mine(observer->getTarget()) || mine(observer->getObject());
    });
}

int CCNotificationCenter::removeAllScriptObservers() {
    return removeObserversIf([](CCNotificationObserver* observer) { return observer->getHandler() != 0; });
}

void CCNotificationCenter::registerScriptObserver(CCObject* target, int handler, const char* name) {
    if (!admits(target, name)) return;
    CCNotificationObserver* observer = new CCNotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    added(observer, "CCNotificationCenter:registerScriptObserver");
}

void CCNotificationCenter::unregisterScriptObserver(CCObject* target, const char* name) {
    removeObserver(target, name);
}

namespace {
// Keeps the centre alive through a post (a callee may purge it) and puts
// back the in-flight script handler even when a callee unwinds.
struct PostScope {
    CCNotificationCenter* center;
    explicit PostScope(CCNotificationCenter* c) : center(c) { center->retain(); }
    ~PostScope() { center->release(); }
};
}  // namespace

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
    if (!name) return;
    // Work on a snapshot: observers added by a callee wait for the next
    // post; observers removed by a callee are skipped.
    CCArray* snapshot = CCArray::createWithCapacity(m_observers->count());
    snapshot->addObjectsFromArray(m_observers);
    // An observer may let go of observers, their targets or this centre:
    // they are freed when the outermost walk ends.
    CCWalkHold posting;
    // Declared after the walk hold and so destroyed before it: the centre's release here still
    // falls within the hold.
    PostScope scope(this);
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(snapshot, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (observer->isRemoved()) continue;
        if (!sameName(observer->getName(), name)) continue;
        // The object filters only when both sides name one: an observer registered for A hears a
        // post with A or with null but not one with B, and an observer registered with null hears
        // them all.
        if (observer->getObject() != object && observer->getObject() != nullptr && object != nullptr) continue;
        if (observer->getHandler() != 0) {
            CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
            if (!engine) continue;
            struct HandlerScope {
                CCNotificationCenter* c;
                int handler;
                const char* name;
                ~HandlerScope() {
                    c->m_scriptHandler = handler;
                    c->m_pPostingName = name;
                }
            } restore{this, m_scriptHandler, m_pPostingName};
            m_scriptHandler = observer->getHandler();
            m_pPostingName = name;
            engine->executeNotificationEvent(this, name);
        } else {
            observer->performSelector(object);
        }
    }
}

void CCNotificationCenter::postNotification(const char* name) { postNotification(name, nullptr); }

// The handler now running wins over the list, which matters when several observers share a name:
// with 5 and 7 both on "a", the answer is 7 while 7 runs, but 5, the first registered, outside a
// post. A native observer found first gives 0; no match, or a null or empty name, gives -1.
int CCNotificationCenter::getObserverHandlerByName(const char* name) {
    if (!name || !*name) return -1;
    if (m_scriptHandler != 0 && sameName(m_pPostingName, name)) return m_scriptHandler;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name)) return observer->getHandler();
    }
    return -1;
}

void CCNotificationCenter::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    // Reports the reference to the array that the constructor retained.
    held.kept(m_observers);
}

NS_CC_END
