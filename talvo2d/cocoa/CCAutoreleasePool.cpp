#include "cocoa/CCAutoreleasePool.h"

#include "cocoa/CCArray.h"
#include "cocoa/ccCArray.h"
#include "platform/CCCommon.h"
#include "support/CheckedAllocation.h"

NS_CC_BEGIN

CCAutoreleasePool::CCAutoreleasePool() : m_pManagedObjectArray(new CCArray(1)), m_bClearing(false) {}

CCAutoreleasePool::~CCAutoreleasePool() {
    // Deleted outright, not released: the array belongs to the pool alone,
    // and deleting it releases every entry still in it.
    delete m_pManagedObjectArray;
}

void CCAutoreleasePool::addObject(CCObject* pObject) {
    // An object at zero is being freed: the caller holds no reference to
    // give the pool, and an entry would release it once more.
    if (pObject->m_uReference == 0) {
        CCLog("CCObject: an autorelease of object %u, which is being freed, is refused", pObject->m_uID);
        return;
    }
    // The pool takes over the reference the caller gives up. The caller
    // goes on with the object, so the entry cannot be refused: with no
    // room for it the process is out of memory, as operator new is, and
    // ends at its memory bound (never a free here, under the caller).
    ccArray* entries = m_pManagedObjectArray->data;
    if (!ccArrayEnsureExtraCapacity(entries, 1)) endOutOfMemory("autorelease");
    entries->arr[entries->num++] = pObject;
    ++pObject->m_uAutoReleaseCount;
}

void CCAutoreleasePool::removeObject(CCObject* pObject) {
    removeEntries(pObject, pObject->m_uAutoReleaseCount);
}

unsigned int CCAutoreleasePool::removeEntries(CCObject* pObject, unsigned int maxEntries) {
    unsigned int removed = 0;
    while (removed < maxEntries) {
        unsigned int index = m_pManagedObjectArray->indexOfObject(pObject);
        if (index == CC_INVALID_INDEX) break;
        m_pManagedObjectArray->removeObjectAtIndex(index, false);
        ++removed;
    }
    return removed;
}

unsigned int CCAutoreleasePool::releaseEntries(const std::function<bool(CCObject*)>& which) {
    if (m_bClearing) return 0;  // its entries are being released already
    unsigned int released = 0;
    for (unsigned int i = m_pManagedObjectArray->count(); i-- > 0;) {
        CCObject* object = m_pManagedObjectArray->objectAtIndex(i);
        if (!which(object)) continue;
        --object->m_uAutoReleaseCount;
        // Dies here when this was its last reference.
        m_pManagedObjectArray->removeObjectAtIndex(i, true);
        ++released;
    }
    return released;
}

void CCAutoreleasePool::clear() {
    unsigned int count = m_pManagedObjectArray->count();
    if (count == 0) return;
    // Every entry is discounted before any release, so an object that
    // dies below already has count 0 and does not look for its entries.
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH_REVERSE(m_pManagedObjectArray, pObj) {
        --pObj->m_uAutoReleaseCount;
    }
    bool wasClearing = m_bClearing;
    m_bClearing = true;
    m_pManagedObjectArray->removeAllObjects();
    m_bClearing = wasClearing;
}

NS_CC_END
