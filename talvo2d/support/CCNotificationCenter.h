#ifndef TALVO2D_SUPPORT_CCNOTIFICATIONCENTER_H
#define TALVO2D_SUPPORT_CCNOTIFICATIONCENTER_H

#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCArray;
class CCNotificationObserver;

// The engine's board of named events. Native observers are called
// through their method; script observers through the script engine.
class CC_DLL CCNotificationCenter : public CCObject {
public:
    CCNotificationCenter();
    ~CCNotificationCenter() override;

    static CCNotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj);
    void removeObserver(CCObject* target, const char* name);
    int removeAllObservers(CCObject* target);

    void registerScriptObserver(CCObject* target, int handler, const char* name);
    void unregisterScriptObserver(CCObject* target, const char* name);

    void postNotification(const char* name);
    void postNotification(const char* name, CCObject* object);

    // While a post calls a script observer, that observer's handler id
    // (each script observer runs its own handler, not the first one
    // registered under the name). 0 otherwise.
    int getScriptHandler() { return m_scriptHandler; }
    // -1 for a null or empty name or a name without observers. While a
    // post of this name calls a script observer: that observer's handler.
    // Otherwise the handler of the first observer of the name (0 for a
    // native one).
    int getObserverHandlerByName(const char* name);

private:
    bool observerExisted(CCObject* target, const char* name);

    CCArray* m_observers;
    int m_scriptHandler;
    // Name of the post that is calling a script observer right now.
    const char* m_pPostingName;
};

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
