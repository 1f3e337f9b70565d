#ifndef TALVO2D_TOUCH_DISPATCHER_EGLTOUCHDELEGATE_H
#define TALVO2D_TOUCH_DISPATCHER_EGLTOUCHDELEGATE_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCSet;
class CCEvent;

// What the GL view calls with each phase's set of touches; the touch
// dispatcher is the one implementation.
class CC_DLL EGLTouchDelegate {
public:
    virtual void touchesBegan(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void sliedScreenByTouches(CCSet* touches, CCEvent* pEvent) = 0;
    virtual ~EGLTouchDelegate() {}
};

NS_CC_END

#endif
