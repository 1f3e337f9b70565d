/*
 * Ties a keypad delegate's lifetime to a reference-counted handler: the delegate is retained when
 * it is set and released when it is replaced or the handler dies.
 */
#include "keypad_dispatcher/CCKeypadHandler.h"

NS_CC_BEGIN

static CCObject* objectOf(CCKeypadDelegate* pDelegate)
{
    return dynamic_cast<CCObject*>(pDelegate);
}

CCKeypadHandler::CCKeypadHandler()
: m_pDelegate(nullptr)
{
}

CCKeypadHandler::~CCKeypadHandler()
{
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
}

CCKeypadHandler* CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate* pDelegate)
{
    CCKeypadHandler* pHandler = new CCKeypadHandler();
    if (pHandler->initWithDelegate(pDelegate)) {
        pHandler->autorelease();
        return pHandler;
    }
    pHandler->release();
    return nullptr;
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* pDelegate)
{
    CCAssert(pDelegate != nullptr, "It's a wrong delegate!");
    // Repeats the assertion's test so that a null delegate also fails where assertions do not stop
    // the program.
    if (!pDelegate) {
        return false;
    }
    m_pDelegate = pDelegate;
    CC_SAFE_RETAIN(objectOf(pDelegate));
    return true;
}

void CCKeypadHandler::setDelegate(CCKeypadDelegate* pDelegate)
{
    // The new delegate is retained first, so passing the current one again cannot free it.
    if (pDelegate) {
        CC_SAFE_RETAIN(objectOf(pDelegate));
    }
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
    m_pDelegate = pDelegate;
}

NS_CC_END
