#ifndef TALVO2D_SUPPORT_CCDELEGATEHANDLER_H
#define TALVO2D_SUPPORT_CCDELEGATEHANDLER_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// A dispatcher's record of one delegate. It keeps the delegate alive while
// it is registered: delegates are engine objects (layers, mostly) that a
// script may release while the dispatcher still lists them. The gesture
// and keypad dispatchers keep the same record; Handler is the concrete
// record class, so that handlerWithDelegate returns its own type.
template <class Handler, class Delegate>
class CCDelegateHandler : public CCObject {
public:
    CCDelegateHandler() : m_pDelegate(nullptr) {}
    virtual ~CCDelegateHandler()
    {
        if (m_pDelegate) {
            CC_SAFE_RELEASE(objectOf(m_pDelegate));
        }
    }

    void heldObjects(CCHeldObjects& held) override
    {
        CCObject::heldObjects(held);
        if (m_pDelegate) held.kept(objectOf(m_pDelegate));
    }

    static Handler* handlerWithDelegate(Delegate* pDelegate)
    {
        Handler* pHandler = new Handler();
        if (pHandler->initWithDelegate(pDelegate)) {
            pHandler->autorelease();
            return pHandler;
        }
        pHandler->release();
        return nullptr;
    }

    virtual bool initWithDelegate(Delegate* pDelegate)
    {
        CCAssert(pDelegate != nullptr, "It's a wrong delegate!");
        if (!pDelegate) {
            return false;
        }
        m_pDelegate = pDelegate;
        CC_SAFE_RETAIN(objectOf(pDelegate));
        return true;
    }

    Delegate* getDelegate() { return m_pDelegate; }

    // Retains the new delegate before releasing the old one, so setting
    // the same delegate again never frees it.
    void setDelegate(Delegate* pDelegate)
    {
        if (pDelegate) {
            CC_SAFE_RETAIN(objectOf(pDelegate));
        }
        if (m_pDelegate) {
            CC_SAFE_RELEASE(objectOf(m_pDelegate));
        }
        m_pDelegate = pDelegate;
    }

protected:
    static CCObject* objectOf(Delegate* pDelegate) { return dynamic_cast<CCObject*>(pDelegate); }

    Delegate* m_pDelegate;
};

NS_CC_END

#endif
