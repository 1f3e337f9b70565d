#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCHEDULERSCRIPTHANDLERENTRY_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCHEDULERSCRIPTHANDLERENTRY_H

#include "script_support/CCScriptHandlerEntry.h"

NS_CC_BEGIN

class CCTimer;

// A script function scheduled on the scheduler: its timer and state. The
// entry id is what the script gets back as its schedule id.
class CC_DLL CCSchedulerScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCSchedulerScriptHandlerEntry* create(int nHandler, float fInterval, bool bPaused);
    ~CCSchedulerScriptHandlerEntry() override;

    CCTimer* getTimer() { return m_pTimer; }
    bool isPaused() { return m_bPaused; }
    void markedForDeletion() { m_bMarkedForDeletion = true; }
    bool isMarkedForDeletion() { return m_bMarkedForDeletion; }

private:
    explicit CCSchedulerScriptHandlerEntry(int nHandler);
    bool init(float fInterval, bool bPaused);

    CCTimer* m_pTimer;
    bool m_bPaused;
    bool m_bMarkedForDeletion;
};

NS_CC_END

#endif
