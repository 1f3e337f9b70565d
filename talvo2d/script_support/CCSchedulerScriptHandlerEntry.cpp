/*
 * Releases the timer that init stored when a scheduled script entry dies, and reports that same
 * timer after whatever the base entry reports.
 */
#include "script_support/CCSchedulerScriptHandlerEntry.h"

NS_CC_BEGIN

CCSchedulerScriptHandlerEntry::CCSchedulerScriptHandlerEntry(int nHandler)
    : CCScriptHandlerEntry(nHandler), m_pTimer(nullptr), m_bPaused(false), m_bMarkedForDeletion(false) {}

CCSchedulerScriptHandlerEntry::~CCSchedulerScriptHandlerEntry() { CC_SAFE_RELEASE(m_pTimer); }

void CCSchedulerScriptHandlerEntry::heldObjects(CCHeldObjects& held)
{
    CCScriptHandlerEntry::heldObjects(held);
    held.kept(m_pTimer);
}

NS_CC_END
