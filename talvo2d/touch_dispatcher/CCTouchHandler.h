#ifndef TALVO2D_TOUCH_DISPATCHER_CCTOUCHHANDLER_H
#define TALVO2D_TOUCH_DISPATCHER_CCTOUCHHANDLER_H

#include "cocoa/CCObject.h"
#include "touch_dispatcher/CCTouchDelegate.h"

NS_CC_BEGIN

// The dispatcher's record of one registered delegate. While it lives it
// holds one reference on the delegate's object.
class CC_DLL CCTouchHandler : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTouchHandler();
    virtual ~CCTouchHandler();

    static CCTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority);
    virtual bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority);

    CCTouchDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCTouchDelegate* pDelegate);

    int getPriority() { return m_nPriority; }
    void setPriority(int nPriority) { m_nPriority = nPriority; }

    int getEnabledSelectors() { return m_nEnabledSelectors; }
    void setEnalbedSelectors(int nValue) { m_nEnabledSelectors = nValue; }

protected:
    CCTouchDelegate* m_pDelegate;
    int m_nPriority;
    int m_nEnabledSelectors;
};

// The CCObject a delegate belongs to (every touch receiver is one).
CCObject* CCTouchDelegateObject(CCTouchDelegate* pDelegate);

NS_CC_END

#endif
