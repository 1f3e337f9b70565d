#include "cocoa/CCObject.h"

#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCPoolManager.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"

#include <atomic>

NS_CC_BEGIN

// Set while a container copies its elements: a class without its own
// copy is then shared quietly instead of being reported.
static thread_local int s_nElementCopyDepth = 0;

CCObject* CCCopying::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    // Scripts can ask any object for a copy, so this refuses instead of
    // stopping the program.
    if (s_nElementCopyDepth == 0) refuseInput("not implement");
    return nullptr;
}

CCObject* CCCopyElement(CCObject* pObject) {
    if (!pObject) return nullptr;
    ++s_nElementCopyDepth;
    CCObject* pCopy = pObject->copy();
    --s_nElementCopyDepth;
    if (pCopy) return pCopy;
    pObject->retain();
    return pObject;
}

CCObject::CCObject() : m_nLuaID(0), m_uReference(1), m_uAutoReleaseCount(0) {
    // Atomic because the texture loader thread builds objects too; ids
    // wrap silently after 2^32 objects.
    static std::atomic<unsigned int> uObjectCount{0};
    m_uID = ++uObjectCount;
    // An object a package's script makes counts against that package.
    PackageMemory::charge(this, PackageMemory::kObjectBytes);
}

CCObject::~CCObject() {
    PackageMemory::release(this);
    // An object released by hand while pools still list it must leave no
    // entry behind, whichever pool holds it.
    if (m_uAutoReleaseCount > 0) CCPoolManager::sharedPoolManager()->removeObject(this);

    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (m_nLuaID) {
        if (engine) engine->removeScriptObjectByCCObject(this);
    } else if (engine && engine->getScriptType() == kScriptTypeAllObjects) {
        engine->removeScriptObjectByCCObject(this);
    }
}

void CCObject::release() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    if (m_uReference == 0) return;  // over-release in the application's flavour: ignore
    --m_uReference;
    if (m_uReference == 0) delete this;
}

void CCObject::retain() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    ++m_uReference;
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copy() { return copyWithZone(nullptr); }

bool CCObject::isSingleReference() const { return m_uReference == 1; }

unsigned int CCObject::retainCount() const { return m_uReference; }

bool CCObject::isEqual(const CCObject* pObject) { return this == pObject; }

void CCObject::acceptVisitor(CCDataVisitor& visitor) { visitor.visitObject(this); }

NS_CC_END
