#ifndef TALVO2D_SUPPORT_CCNOTIFICATIONOBSERVER_H
#define TALVO2D_SUPPORT_CCNOTIFICATIONOBSERVER_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

// One registration with the notification centre: a native target and
// method, or a script handler id, under a name.
class CC_DLL CCNotificationObserver : public CCObject {
public:
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj);
    ~CCNotificationObserver() override;

    void performSelector(CCObject* obj);

    virtual CCObject* getTarget() { return m_target; }
    virtual SEL_CallFuncO getSelector() { return m_selector; }
    virtual const char* getName() { return m_name; }
    virtual CCObject* getObject() { return m_object; }
    virtual int getHandler() { return m_nHandler; }
    virtual void setHandler(int var) { m_nHandler = var; }

    // Set when the observer is removed; a post that is running skips it.
    bool isRemoved() const { return m_bRemoved; }
    void markRemoved() { m_bRemoved = true; }

private:
    CCObject* m_target;       // not retained
    SEL_CallFuncO m_selector;
    char* m_name;             // owned copy
    CCObject* m_object;       // not retained
    int m_nHandler;
    bool m_bRemoved;
};

NS_CC_END

#endif
