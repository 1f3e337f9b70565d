/*
 * Ties a gesture delegate's lifetime to a reference-counted handler: the delegate is retained when
 * it is set and released when it is replaced or the handler dies.
 */
#include "gesture_dispatcher/CCGestureHandler.h"

NS_CC_BEGIN

static CCObject* objectOf(CCGestureDelegate* pDelegate)
{
    return dynamic_cast<CCObject*>(pDelegate);
}

CCGestureHandler::CCGestureHandler()
: m_pDelegate(nullptr)
{
}

CCGestureHandler::~CCGestureHandler()
{
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
}

// The new handler's own reference goes to the autorelease pool, so a caller that wants to keep it
// must retain it.
CCGestureHandler* CCGestureHandler::handlerWithDelegate(CCGestureDelegate* pDelegate)
{
    CCGestureHandler* pHandler = new CCGestureHandler();
    if (pHandler->initWithDelegate(pDelegate)) {
        pHandler->autorelease();
        return pHandler;
    }
    pHandler->release();
    return nullptr;
}

bool CCGestureHandler::initWithDelegate(CCGestureDelegate* pDelegate)
{
    CCAssert(pDelegate != nullptr, "It's a wrong delegate!");
    if (!pDelegate) {
        return false;
    }
    m_pDelegate = pDelegate;
    CC_SAFE_RETAIN(objectOf(pDelegate));
    return true;
}

void CCGestureHandler::setDelegate(CCGestureDelegate* pDelegate)
{
    // Retain before release: setting the same delegate again must not drop its last reference in
    // between.
    if (pDelegate) {
        CC_SAFE_RETAIN(objectOf(pDelegate));
    }
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
    m_pDelegate = pDelegate;
}

NS_CC_END
