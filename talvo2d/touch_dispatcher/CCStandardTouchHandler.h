#ifndef TALVO2D_TOUCH_DISPATCHER_CCSTANDARDTOUCHHANDLER_H
#define TALVO2D_TOUCH_DISPATCHER_CCSTANDARDTOUCHHANDLER_H

#include "touch_dispatcher/CCTouchHandler.h"

NS_CC_BEGIN

// A delegate that receives the whole set of touches left after the
// targeted delegates, once per phase.
class CC_DLL CCStandardTouchHandler : public CCTouchHandler {
public:
    virtual bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority) override;
    static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority);
};

NS_CC_END

#endif
