#include "support/CCNotificationCenter.h"
#include "support/PackageMemory.h"

#include "cocoa/CCArray.h"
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
        PackageMemory::Unaccounted host;
        s_sharedNotifCenter = new CCNotificationCenter();
    }
    return s_sharedNotifCenter;
}

void CCNotificationCenter::purgeNotificationCenter() {
    CCNotificationCenter* center = s_sharedNotifCenter;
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
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name) && observer->getTarget() == target) return true;
    }
    return false;
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj) {
    if (!name || observerExisted(target, name)) return;
    CCNotificationObserver* observer = new CCNotificationObserver(target, selector, name, obj);
    m_observers->addObject(observer);
    observer->release();
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name) && observer->getTarget() == target) {
            observer->markRemoved();
            m_observers->removeObject(observer);
            return;
        }
    }
}

int CCNotificationCenter::removeAllObservers(CCObject* target) {
    CCArray* toRemove = CCArray::create();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (observer->getTarget() == target) {
            observer->markRemoved();
            toRemove->addObject(observer);
        }
    }
    m_observers->removeObjectsInArray(toRemove);
    return static_cast<int>(toRemove->count());
}

int CCNotificationCenter::removeObserversWhere(const std::function<bool(const CCObject*)>& mine) {
    // Not autoreleased: the observers go now, with the package's stop.
    CCArray* toRemove = new CCArray();
    toRemove->init();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (mine(observer) || mine(observer->getTarget()) || mine(observer->getObject())) {
            observer->markRemoved();
            toRemove->addObject(observer);
        }
    }
    m_observers->removeObjectsInArray(toRemove);
    const int removed = static_cast<int>(toRemove->count());
    toRemove->release();
    return removed;
}

int CCNotificationCenter::removeAllScriptObservers() {
    CCArray* toRemove = CCArray::create();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (observer->getHandler() != 0) {
            observer->markRemoved();
            toRemove->addObject(observer);
        }
    }
    m_observers->removeObjectsInArray(toRemove);
    return static_cast<int>(toRemove->count());
}

void CCNotificationCenter::registerScriptObserver(CCObject* target, int handler, const char* name) {
    if (!name || observerExisted(target, name)) return;
    CCNotificationObserver* observer = new CCNotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    m_observers->addObject(observer);
    observer->release();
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
    PostScope scope(this);
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(snapshot, obj) {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (observer->isRemoved()) continue;
        if (!sameName(observer->getName(), name)) continue;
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
    held.kept(m_observers);
}

NS_CC_END
