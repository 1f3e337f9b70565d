#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCHEDULERSCRIPTHANDLERENTRY_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCHEDULERSCRIPTHANDLERENTRY_H

#include "script_support/CCScriptHandlerEntry.h"

NS_CC_BEGIN

class CCTimer;

// A script function scheduled on the scheduler: its timer and state. The
// entry id is what the script gets back as its schedule id.
//
// The timer class belongs to the scheduler, a layer above this one. The
// members that need it are templates over the timer type (defaulting to
// CCTimer), so their bodies are compiled in the scheduler's own code,
// where CCTimer is complete; this layer never includes the scheduler.
class CC_DLL CCSchedulerScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    void heldObjects(CCHeldObjects& held) override;
    template <class TTimer = CCTimer>
    static CCSchedulerScriptHandlerEntry* create(int nHandler, float fInterval, bool bPaused) {
        CCSchedulerScriptHandlerEntry* entry = new CCSchedulerScriptHandlerEntry(nHandler);
        entry->init<TTimer>(fInterval, bPaused);
        entry->autorelease();
        return entry;
    }
    ~CCSchedulerScriptHandlerEntry() override;

    template <class TTimer = CCTimer>
    TTimer* getTimer() {
        return static_cast<TTimer*>(m_pTimer);
    }
    bool isPaused() { return m_bPaused; }
    void markedForDeletion() { m_bMarkedForDeletion = true; }
    bool isMarkedForDeletion() { return m_bMarkedForDeletion; }

private:
    explicit CCSchedulerScriptHandlerEntry(int nHandler);

    template <class TTimer>
    bool init(float fInterval, bool bPaused) {
        TTimer* timer = new TTimer();
        timer->initWithScriptHandler(m_nHandler, fInterval);
        m_pTimer = timer;  // the one reference the entry holds
        m_bPaused = bPaused;
        return true;
    }

    CCObject* m_pTimer;
    bool m_bPaused;
    bool m_bMarkedForDeletion;
};

NS_CC_END

#endif
