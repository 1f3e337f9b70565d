#ifndef TALVO2D_GESTURE_DISPATCHER_CCGESTUREHANDLER_H
#define TALVO2D_GESTURE_DISPATCHER_CCGESTUREHANDLER_H

#include "gesture_dispatcher/CCGestureDelegate.h"
#include "support/CCDelegateHandler.h"

NS_CC_BEGIN

// The gesture dispatcher's record of one delegate; keeps it alive.
class CC_DLL CCGestureHandler : public CCDelegateHandler<CCGestureHandler, CCGestureDelegate> {
};

NS_CC_END

#endif
