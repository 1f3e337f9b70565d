#ifndef TALVO2D_KEYPAD_DISPATCHER_CCKEYPADHANDLER_H
#define TALVO2D_KEYPAD_DISPATCHER_CCKEYPADHANDLER_H

#include "cocoa/CCObject.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"

NS_CC_BEGIN

class CC_DLL CCKeypadHandler : public CCObject {
public:
    CCKeypadHandler();
    virtual ~CCKeypadHandler();

    static CCKeypadHandler* handlerWithDelegate(CCKeypadDelegate* pDelegate);
    virtual bool initWithDelegate(CCKeypadDelegate* pDelegate);

    CCKeypadDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCKeypadDelegate* pDelegate);

protected:
    CCKeypadDelegate* m_pDelegate;
};

NS_CC_END

#endif
