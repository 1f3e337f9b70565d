/*
 * Makes the record for a standard delegate, leaving setup to the base handler and returning the
 * record autoreleased.
 */
#include "touch_dispatcher/CCStandardTouchHandler.h"

NS_CC_BEGIN

bool CCStandardTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    return CCTouchHandler::initWithDelegate(pDelegate, nPriority);
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    CCStandardTouchHandler* pHandler = new CCStandardTouchHandler();
    if (pHandler->initWithDelegate(pDelegate, nPriority)) {
        pHandler->autorelease();
        return pHandler;
    }
    // A null delegate fails init; this drops the reference from new.
    pHandler->release();
    return nullptr;
}

NS_CC_END
