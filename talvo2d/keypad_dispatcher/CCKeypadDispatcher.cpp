#include "keypad_dispatcher/CCKeypadDispatcher.h"

#include "cocoa/CCArray.h"
#include "keypad_dispatcher/CCKeypadHandler.h"

NS_CC_BEGIN

static CCObject* objectOf(CCKeypadDelegate* pDelegate)
{
    return dynamic_cast<CCObject*>(pDelegate);
}

CCKeypadDispatcher::CCKeypadDispatcher()
: m_pDelegates(new CCArray())
, m_bLocked(false)
, m_bToAdd(false)
, m_bToRemove(false)
, m_pHandlersToAdd(ccCArrayNew(8))
, m_pHandlersToRemove(ccCArrayNew(8))
{
}

CCKeypadDispatcher::~CCKeypadDispatcher()
{
    CC_SAFE_RELEASE(m_pDelegates);
    if (m_pHandlersToAdd) {
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            CC_SAFE_RELEASE(objectOf(static_cast<CCKeypadDelegate*>(m_pHandlersToAdd->arr[i])));
        }
        ccCArrayFree(m_pHandlersToAdd);
    }
    if (m_pHandlersToRemove) {
        ccCArrayFree(m_pHandlersToRemove);
    }
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    if (m_bLocked) {
        // Held while queued: a delegate freed later in the same dispatch
        // must not be registered dangling.
        CC_SAFE_RETAIN(objectOf(pDelegate));
        ccCArrayAppendValueWithResize(m_pHandlersToAdd, pDelegate);
        m_bToAdd = true;
    } else {
        forceAddDelegate(pDelegate);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    if (m_bLocked) {
        ccCArrayAppendValueWithResize(m_pHandlersToRemove, pDelegate);
        m_bToRemove = true;
    } else {
        forceRemoveDelegate(pDelegate);
    }
}

void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* pDelegate)
{
    CCKeypadHandler* pHandler = CCKeypadHandler::handlerWithDelegate(pDelegate);
    if (pHandler) {
        m_pDelegates->addObject(pHandler);
    }
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* pDelegate)
{
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        CCKeypadHandler* pHandler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
        if (pHandler && pHandler->getDelegate() == pDelegate) {
            m_pDelegates->removeObjectAtIndex(i, true);
            return;
        }
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType nMsgType)
{
    m_bLocked = true;
    if (m_pDelegates->count() > 0) {
        for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
            CCKeypadHandler* pHandler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
            if (!pHandler) {
                break;
            }
            CCKeypadDelegate* pDelegate = pHandler->getDelegate();
            switch (nMsgType) {
            case kTypeBackClicked:
                pDelegate->keyBackClicked();
                break;
            case kTypeMenuClicked:
                pDelegate->keyMenuClicked();
                break;
            default:
                break;
            }
        }
    }
    m_bLocked = false;

    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i) {
            forceRemoveDelegate(static_cast<CCKeypadDelegate*>(m_pHandlersToRemove->arr[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            CCKeypadDelegate* pDelegate = static_cast<CCKeypadDelegate*>(m_pHandlersToAdd->arr[i]);
            forceAddDelegate(pDelegate);
            CC_SAFE_RELEASE(objectOf(pDelegate));
        }
        ccCArrayRemoveAllValues(m_pHandlersToAdd);
    }
    return true;
}

NS_CC_END
