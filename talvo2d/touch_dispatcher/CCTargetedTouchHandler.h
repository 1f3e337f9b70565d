#ifndef TALVO2D_TOUCH_DISPATCHER_CCTARGETEDTOUCHHANDLER_H
#define TALVO2D_TOUCH_DISPATCHER_CCTARGETEDTOUCHHANDLER_H

#include "touch_dispatcher/CCTouchHandler.h"

NS_CC_BEGIN

class CCSet;

// A delegate served one touch at a time. It only sees the later phases
// of touches it claimed in ccTouchBegan, and may swallow them.
class CC_DLL CCTargetedTouchHandler : public CCTouchHandler {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTargetedTouchHandler();
    virtual ~CCTargetedTouchHandler();

    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow);
    bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow);
    using CCTouchHandler::initWithDelegate;

    bool isSwallowsTouches() { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool bSwallowsTouches) { m_bSwallowsTouches = bSwallowsTouches; }
    CCSet* getClaimedTouches() { return m_pClaimedTouches; }

protected:
    bool m_bSwallowsTouches;
    CCSet* m_pClaimedTouches;
};

NS_CC_END

#endif
