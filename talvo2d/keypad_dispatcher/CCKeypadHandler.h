#ifndef TALVO2D_KEYPAD_DISPATCHER_CCKEYPADHANDLER_H
#define TALVO2D_KEYPAD_DISPATCHER_CCKEYPADHANDLER_H

#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "support/CCDelegateHandler.h"

NS_CC_BEGIN

// The keypad dispatcher's record of one delegate; keeps it alive.
class CC_DLL CCKeypadHandler : public CCDelegateHandler<CCKeypadHandler, CCKeypadDelegate> {
};

NS_CC_END

#endif
