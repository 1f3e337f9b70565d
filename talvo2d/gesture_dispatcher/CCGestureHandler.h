#ifndef TALVO2D_GESTURE_DISPATCHER_CCGESTUREHANDLER_H
#define TALVO2D_GESTURE_DISPATCHER_CCGESTUREHANDLER_H

#include "cocoa/CCObject.h"
#include "gesture_dispatcher/CCGestureDelegate.h"

NS_CC_BEGIN

// The gesture dispatcher's record of one delegate; keeps it alive.
class CC_DLL CCGestureHandler : public CCObject {
public:
    CCGestureHandler();
    virtual ~CCGestureHandler();

    static CCGestureHandler* handlerWithDelegate(CCGestureDelegate* pDelegate);
    virtual bool initWithDelegate(CCGestureDelegate* pDelegate);

    CCGestureDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCGestureDelegate* pDelegate);

protected:
    CCGestureDelegate* m_pDelegate;
};

NS_CC_END

#endif
