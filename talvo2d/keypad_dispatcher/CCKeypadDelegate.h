#ifndef TALVO2D_KEYPAD_DISPATCHER_CCKEYPADDELEGATE_H
#define TALVO2D_KEYPAD_DISPATCHER_CCKEYPADDELEGATE_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Receiver of the back and menu keys. Every keypad delegate is also a
// CCObject, which its handler keeps alive.
class CC_DLL CCKeypadDelegate {
public:
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

protected:
    ~CCKeypadDelegate() {}
};

NS_CC_END

#endif
