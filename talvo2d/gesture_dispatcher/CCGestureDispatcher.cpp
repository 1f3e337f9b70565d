#include "gesture_dispatcher/CCGestureDispatcher.h"

#include "cocoa/CCArray.h"
#include "gesture_dispatcher/CCGestureHandler.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

CCGestureDispatcher::CCGestureDispatcher()
: m_pDelegates(new CCArray())
, m_bLocked(false)
, m_bToAdd(false)
, m_bToRemove(false)
, m_pHandlersToAdd(ccCArrayNew(8))
, m_pHandlersToRemove(ccCArrayNew(8))
{
}

CCGestureDispatcher::~CCGestureDispatcher()
{
    CC_SAFE_RELEASE(m_pDelegates);
    if (m_pHandlersToAdd) {
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            CC_SAFE_RELEASE(dynamic_cast<CCObject*>(static_cast<CCGestureDelegate*>(m_pHandlersToAdd->arr[i])));
        }
        ccCArrayFree(m_pHandlersToAdd);
    }
    if (m_pHandlersToRemove) {
        ccCArrayFree(m_pHandlersToRemove);
    }
}

void CCGestureDispatcher::addDelegate(CCGestureDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    if (m_bLocked) {
        // Held while queued: a layer that asks to join and is then freed
        // within the same dispatch must not be registered dangling.
        CC_SAFE_RETAIN(dynamic_cast<CCObject*>(pDelegate));
        ccCArrayAppendValueWithResize(m_pHandlersToAdd, pDelegate);
        m_bToAdd = true;
    } else {
        forceAddDelegate(pDelegate);
    }
}

void CCGestureDispatcher::removeDelegate(CCGestureDelegate* pDelegate)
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

void CCGestureDispatcher::forceAddDelegate(CCGestureDelegate* pDelegate)
{
    CCGestureHandler* pHandler = CCGestureHandler::handlerWithDelegate(pDelegate);
    if (pHandler) {
        m_pDelegates->addObject(pHandler);
    }
}

void CCGestureDispatcher::forceRemoveDelegate(CCGestureDelegate* pDelegate)
{
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        CCGestureHandler* pHandler = static_cast<CCGestureHandler*>(m_pDelegates->objectAtIndex(i));
        if (pHandler && pHandler->getDelegate() == pDelegate) {
            m_pDelegates->removeObjectAtIndex(i, true);
            return;
        }
    }
}

void CCGestureDispatcher::dispatchGesture(ccGestureMSGType type, CCPoint point1, CCPoint point2,
                                          float value1, float value2)
{
    const bool bTrace = CCIsPluginFlavour();
    if (bTrace) CCLog("dispatchGesture[begin][%d]", m_pDelegates->count());
    m_bLocked = true;

    if (m_pDelegates->count() > 0) {
        for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
            CCGestureHandler* pHandler = static_cast<CCGestureHandler*>(m_pDelegates->objectAtIndex(i));
            if (!pHandler) {
                break;
            }
            CCGestureDelegate* pDelegate = pHandler->getDelegate();
            if (bTrace) CCLog("dispatchGesture1[end]");
            switch (type) {
            case kGestureDown:
                pDelegate->onDown(point1);
                break;
            case kGestureFling:
                pDelegate->onFling(point1, point2, value1, value2);
                break;
            case kGestureLongPress:
                pDelegate->onLongPress(point1);
                break;
            case kGestureScroll:
                pDelegate->onScroll(point1, point2, value1, value2);
                break;
            case kGestureShowPress:
                pDelegate->onShowPress(point1);
                break;
            case kGestureSingleTapUp:
                pDelegate->onSingleTapUp(point1);
                break;
            default:
                break;
            }
            if (bTrace) CCLog("dispatchGesture1[end]");
        }
    }

    m_bLocked = false;
    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i) {
            forceRemoveDelegate(static_cast<CCGestureDelegate*>(m_pHandlersToRemove->arr[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            CCGestureDelegate* pDelegate = static_cast<CCGestureDelegate*>(m_pHandlersToAdd->arr[i]);
            forceAddDelegate(pDelegate);
            CC_SAFE_RELEASE(dynamic_cast<CCObject*>(pDelegate));
        }
        ccCArrayRemoveAllValues(m_pHandlersToAdd);
    }
    if (bTrace) CCLog("dispatchGesture[end]");
}

bool CCGestureDispatcher::onDown(CCPoint point)
{
    dispatchGesture(kGestureDown, point, CCPointMake(0, 0), 0, 0);
    return true;
}

bool CCGestureDispatcher::onFling(CCPoint point1, CCPoint point2, float velocityX, float velocityY)
{
    dispatchGesture(kGestureFling, point1, point2, velocityX, velocityY);
    return true;
}

void CCGestureDispatcher::onLongPress(CCPoint point)
{
    dispatchGesture(kGestureLongPress, point, CCPointMake(0, 0), 0, 0);
}

bool CCGestureDispatcher::onScroll(CCPoint point1, CCPoint point2, float distanceX, float distanceY)
{
    dispatchGesture(kGestureScroll, point1, point2, distanceX, distanceY);
    return true;
}

void CCGestureDispatcher::onShowPress(CCPoint point)
{
    dispatchGesture(kGestureShowPress, point, CCPointMake(0, 0), 0, 0);
}

bool CCGestureDispatcher::onSingleTapUp(CCPoint point)
{
    dispatchGesture(kGestureSingleTapUp, point, CCPointMake(0, 0), 0, 0);
    return true;
}

NS_CC_END
