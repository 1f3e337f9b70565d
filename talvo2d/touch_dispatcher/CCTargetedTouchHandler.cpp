/*
 * Makes the record for a targeted delegate, adding a swallow flag and an owned set of claimed
 * touches to the base handler. The dispatcher fills and empties that set as touches begin and end.
 */
#include "touch_dispatcher/CCTargetedTouchHandler.h"

#include "cocoa/CCSet.h"

NS_CC_BEGIN

CCTargetedTouchHandler::CCTargetedTouchHandler()
: m_bSwallowsTouches(false)
, m_pClaimedTouches(nullptr)
{
}

CCTargetedTouchHandler::~CCTargetedTouchHandler()
{
    CC_SAFE_RELEASE(m_pClaimedTouches);
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow)
{
    CCTargetedTouchHandler* pHandler = new CCTargetedTouchHandler();
    if (pHandler->initWithDelegate(pDelegate, nPriority, bSwallow)) {
        pHandler->autorelease();
        return pHandler;
    }
    pHandler->release();
    return nullptr;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow)
{
    if (!CCTouchHandler::initWithDelegate(pDelegate, nPriority)) {
        return false;
    }
    // Created only after the base has accepted the delegate, so after a failed init the pointer is
    // still null and the destructor skips it.
    m_pClaimedTouches = new CCSet();
    m_bSwallowsTouches = bSwallow;
    return true;
}

void CCTargetedTouchHandler::heldObjects(CCHeldObjects& held)
{
    CCTouchHandler::heldObjects(held);
    held.member(m_pClaimedTouches);
}

NS_CC_END
