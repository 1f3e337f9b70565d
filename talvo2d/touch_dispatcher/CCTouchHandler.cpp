/*
 * Binds a delegate to its priority and holds a reference on the object behind it. That reference
 * is taken in initWithDelegate, exchanged in setDelegate and given up in the destructor.
 */
#include "touch_dispatcher/CCTouchHandler.h"

NS_CC_BEGIN

CCObject* CCTouchDelegateObject(CCTouchDelegate* pDelegate)
{
    // A cross-cast, since CCTouchDelegate is not derived from CCObject. It yields null for a null
    // delegate, which the safe retain and release macros skip.
    return dynamic_cast<CCObject*>(pDelegate);
}

CCTouchHandler::CCTouchHandler()
: m_pDelegate(nullptr)
, m_nPriority(0)
, m_nEnabledSelectors(0)
{
}

CCTouchHandler::~CCTouchHandler()
{
    if (m_pDelegate) {
        CC_SAFE_RELEASE(CCTouchDelegateObject(m_pDelegate));
    }
}

CCTouchHandler* CCTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    CCTouchHandler* pHandler = new CCTouchHandler();
    if (pHandler->initWithDelegate(pDelegate, nPriority)) {
        pHandler->autorelease();
        return pHandler;
    }
    pHandler->release();
    return nullptr;
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    // The assertion may be compiled out, so the test below still refuses null and makes
    // handlerWithDelegate return null.
    CCAssert(pDelegate != nullptr, "touch delegate should not be null");
    if (!pDelegate) {
        return false;
    }
    m_pDelegate = pDelegate;
    CC_SAFE_RETAIN(CCTouchDelegateObject(pDelegate));
    m_nPriority = nPriority;
    m_nEnabledSelectors = 0;
    return true;
}

void CCTouchHandler::setDelegate(CCTouchDelegate* pDelegate)
{
    // Retain before release, so handing the same delegate again is safe.
    if (pDelegate) {
        CC_SAFE_RETAIN(CCTouchDelegateObject(pDelegate));
    }
    if (m_pDelegate) {
        CC_SAFE_RELEASE(CCTouchDelegateObject(m_pDelegate));
    }
    m_pDelegate = pDelegate;
}

void CCTouchHandler::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(CCTouchDelegateObject(m_pDelegate));
}

NS_CC_END
