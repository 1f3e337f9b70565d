#include "cocoa/CCPoolManager.h"
#include "support/PackageMemory.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"

NS_CC_BEGIN

static CCPoolManager* s_pPoolManager = nullptr;

CCPoolManager* CCPoolManager::sharedPoolManager() {
    if (!s_pPoolManager) {
        // The host's, whichever package's call asked first.
        PackageMemory::HostWork host;
        s_pPoolManager = new CCPoolManager();
    }
    return s_pPoolManager;
}

void CCPoolManager::purgePoolManager() {
    // The singleton stays set while the manager goes, so objects freed by
    // the final clears find their pools instead of building a new manager.
    delete s_pPoolManager;
    s_pPoolManager = nullptr;
}

CCPoolManager::CCPoolManager() : m_pReleasePoolStack(new CCArray(1)), m_pCurReleasePool(nullptr) {}

CCPoolManager::~CCPoolManager() {
    finalize();
    m_pCurReleasePool = nullptr;
    if (m_pReleasePoolStack->count() > 0) m_pReleasePoolStack->removeObjectAtIndex(0);
    CCArray* stack = m_pReleasePoolStack;
    m_pReleasePoolStack = nullptr;
    delete stack;
}

unsigned int CCPoolManager::releaseEntries(const std::function<bool(CCObject*)>& which) {
    unsigned int released = 0;
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(m_pReleasePoolStack, pObj) {
        released += static_cast<CCAutoreleasePool*>(pObj)->releaseEntries(which);
    }
    return released;
}

void CCPoolManager::finalize() {
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(m_pReleasePoolStack, pObj) {
        static_cast<CCAutoreleasePool*>(pObj)->clear();
    }
}

void CCPoolManager::push() {
    // A pool is the host's: the bottom one outlives every package, whichever
    // package's call made it.
    PackageMemory::HostWork host;
    CCAutoreleasePool* pool = new CCAutoreleasePool();
    m_pCurReleasePool = pool;
    m_pReleasePoolStack->addObject(pool);
    pool->release();  // the stack holds the only reference
}

void CCPoolManager::pop() {
    if (!m_pCurReleasePool) return;
    unsigned int count = m_pReleasePoolStack->count();
    m_pCurReleasePool->clear();
    if (count > 1) {
        m_pReleasePoolStack->removeObjectAtIndex(count - 1);
        m_pCurReleasePool = static_cast<CCAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(count - 2));
    }
}

CCAutoreleasePool* CCPoolManager::getCurReleasePool() {
    if (!m_pCurReleasePool) push();
    CCAssert(m_pCurReleasePool, "current auto release pool should not be null");
    return m_pCurReleasePool;
}

void CCPoolManager::addObject(CCObject* pObject) { getCurReleasePool()->addObject(pObject); }

void CCPoolManager::removeObject(CCObject* pObject) {
    CCAssert(m_pCurReleasePool, "current auto release pool should not be null");
    if (!m_pReleasePoolStack) return;
    // Look in the current pool first, then in the pools below it, so an
    // object autoreleased before a later push and then destroyed by hand
    // leaves no entry that a later clear would release again. Entries of
    // a pool that is clearing have been discounted already.
    unsigned int left = pObject->m_uAutoReleaseCount;
    unsigned int n = m_pReleasePoolStack->count();
    for (unsigned int i = n; i-- > 0 && left > 0;) {
        CCAutoreleasePool* pool = static_cast<CCAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(i));
        if (pool->isClearing()) continue;
        left -= pool->removeEntries(pObject, left);
    }
    pObject->m_uAutoReleaseCount = 0;
}

NS_CC_END
