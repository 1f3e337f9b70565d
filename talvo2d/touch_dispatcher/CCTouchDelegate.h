#ifndef TALVO2D_TOUCH_DISPATCHER_CCTOUCHDELEGATE_H
#define TALVO2D_TOUCH_DISPATCHER_CCTOUCHDELEGATE_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCTouch;
class CCEvent;
class CCSet;

// Mixed into every touch receiver. A class that mixes it in is also a
// CCObject: handlers keep their delegate alive through its count.
// The first five operations are the one-touch (targeted) form, the last
// five the whole-set (standard) form; the dispatcher calls only the form
// the delegate registered for.
class CC_DLL CCTouchDelegate {
public:
    CCTouchDelegate() {}
    virtual ~CCTouchDelegate() {}

    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) { (void)pTouch; (void)pEvent; return false; }
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) { (void)pTouch; (void)pEvent; }
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) { (void)pTouch; (void)pEvent; }
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) { (void)pTouch; (void)pEvent; }
    virtual void ccSlideScreenByTouch(CCTouch* pTouch, CCEvent* pEvent) { (void)pTouch; (void)pEvent; }

    virtual void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) { (void)pTouches; (void)pEvent; }
    virtual void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) { (void)pTouches; (void)pEvent; }
    virtual void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) { (void)pTouches; (void)pEvent; }
    virtual void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) { (void)pTouches; (void)pEvent; }
    virtual void ccSlideScreenByTouches(CCSet* pTouches, CCEvent* pEvent) { (void)pTouches; (void)pEvent; }
};

NS_CC_END

#endif
