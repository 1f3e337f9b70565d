#include "CCScheduler.h"

#include <cstdlib>

#include "support/HashTable.h"
#include <utlist.h>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCWalkHold.h"
#include "cocoa/ccCArray.h"
#include "script_support/CCScriptSupport.h"
#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

// One per-frame update: an entry of one of the three priority lists.
typedef struct _listEntry {
    struct _listEntry* prev;
    struct _listEntry* next;
    CCObject* target;  // not retained (the update record retains it)
    int priority;
    bool paused;
    bool markedForDeletion;
} tListEntry;

typedef struct _hashUpdateEntry {
    tListEntry** list;  // the list the entry lives in
    tListEntry* entry;
    CCObject* target;  // retained
    UT_hash_handle hh;
} tHashUpdateEntry;

// A target's timers.
typedef struct _hashSelectorEntry {
    ccArray* timers;
    CCObject* target;  // retained
    unsigned int timerIndex;
    CCTimer* currentTimer;
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
} tHashTimerEntry;

// ---------------------------------------------------------------- CCTimer

CCTimer::CCTimer()
    : m_pTarget(nullptr)
    , m_fElapsed(-1)
    , m_bRunForever(false)
    , m_bUseDelay(false)
    , m_uTimesExecuted(0)
    , m_uRepeat(0)
    , m_fDelay(0.0f)
    , m_fInterval(0.0f)
    , m_pfnSelector(nullptr)
    , m_nScriptHandler(0)
    , m_pScheduler(nullptr)
{
}

CCTimer* CCTimer::timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector)
{
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, 0.0f, kCCRepeatForever, 0.0f);
    pTimer->autorelease();
    return pTimer;
}

CCTimer* CCTimer::timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds)
{
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, fSeconds, kCCRepeatForever, 0.0f);
    pTimer->autorelease();
    return pTimer;
}

CCTimer* CCTimer::timerWithScriptHandler(int nHandler, float fSeconds)
{
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithScriptHandler(nHandler, fSeconds);
    pTimer->autorelease();
    return pTimer;
}

bool CCTimer::initWithScriptHandler(int nHandler, float fSeconds)
{
    m_nScriptHandler = nHandler;
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    return true;
}

bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector)
{
    return initWithTarget(pTarget, pfnSelector, 0, kCCRepeatForever, 0.0f);
}

bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds, unsigned int nRepeat, float fDelay)
{
    m_pTarget = pTarget;
    m_pfnSelector = pfnSelector;
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    m_fDelay = fDelay;
    m_bUseDelay = (fDelay > 0.0f);
    m_uRepeat = nRepeat;
    m_bRunForever = (nRepeat == kCCRepeatForever);
    return true;
}

float CCTimer::getInterval() const
{
    return m_fInterval;
}

void CCTimer::setInterval(float fInterval)
{
    m_fInterval = fInterval;
}

SEL_SCHEDULE CCTimer::getSelector() const
{
    return m_pfnSelector;
}

static void fireTimer(CCObject* target, SEL_SCHEDULE selector, int scriptHandler, float elapsed)
{
    if (target && selector) {
        (target->*selector)(elapsed);
    }
    if (scriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) {
            engine->executeSchedule(scriptHandler, elapsed, nullptr);
        }
    }
}

void CCTimer::update(float dt)
{
    // The function it fires may let go of this timer (a script's own, or
    // its scheduler's entry) or of what it names: the timer ends its
    // update as one a script still holds would, and goes after it.
    CCWalkHold firing;
    CCObjectKeptAlive fired(this);
    if (m_fElapsed == -1) {
        m_fElapsed = 0;
        m_uTimesExecuted = 0;
        return;
    }

    if (m_bRunForever && !m_bUseDelay) {
        m_fElapsed += dt;
        if (m_fElapsed >= m_fInterval) {
            fireTimer(m_pTarget, m_pfnSelector, m_nScriptHandler, m_fElapsed);
            m_fElapsed = 0;
        }
        return;
    }

    m_fElapsed += dt;
    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            fireTimer(m_pTarget, m_pfnSelector, m_nScriptHandler, m_fElapsed);
            m_fElapsed = m_fElapsed - m_fDelay;
            m_uTimesExecuted += 1;
            m_bUseDelay = false;
        }
    } else {
        if (m_fElapsed >= m_fInterval) {
            fireTimer(m_pTarget, m_pfnSelector, m_nScriptHandler, m_fElapsed);
            m_fElapsed = 0;
            m_uTimesExecuted += 1;
        }
    }

    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat) {
        // The timer's own scheduler, which need not be the director's.
        CCScheduler* scheduler = m_pScheduler ? m_pScheduler : CCDirector::sharedDirector()->getScheduler();
        if (scheduler) {
            scheduler->unscheduleSelector(m_pfnSelector, m_pTarget);
        }
    }
}

// ------------------------------------------------------------ CCScheduler

CCScheduler::CCScheduler()
    : m_fTimeScale(1.0f)
    , m_pUpdatesNegList(nullptr)
    , m_pUpdates0List(nullptr)
    , m_pUpdatesPosList(nullptr)
    , m_pHashForUpdates(nullptr)
    , m_pHashForTimers(nullptr)
    , m_pCurrentTarget(nullptr)
    , m_bCurrentTargetSalvaged(false)
    , m_bUpdateHashLocked(false)
    , m_pScriptHandlerEntries(nullptr)
{
    // Made with the scheduler, not at the first script function: that may
    // come from a package's call, and the list outlives the package.
    m_pScriptHandlerEntries = CCArray::createWithCapacity(20);
    m_pScriptHandlerEntries->retain();
}

CCScheduler::~CCScheduler()
{
    unscheduleAll();
    CC_SAFE_RELEASE(m_pScriptHandlerEntries);
}

void CCScheduler::removeHashElement(tHashTimerEntry* pElement)
{
    CCObject* target = pElement->target;
    ccArrayFree(pElement->timers);
    HASH_DEL(m_pHashForTimers, pElement);
    free(pElement);
    // Last: releasing the target may run its destructor, which may call
    // back into the scheduler.
    target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, bool bPaused)
{
    scheduleSelector(pfnSelector, pTarget, fInterval, kCCRepeatForever, 0.0f, bPaused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, unsigned int repeat, float delay, bool bPaused)
{
    CCAssert(pfnSelector, "Argument selector must be non-NULL");
    CCAssert(pTarget, "Argument target must be non-NULL");
    if (!pfnSelector || !pTarget) {
        return;
    }

    tHashTimerEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, pElement);
    if (!pElement) {
        pElement = (tHashTimerEntry*)calloc(sizeof(*pElement), 1);
        if (!pElement) {
            refuseOutOfMemory("CCScheduler:scheduleSelector");
            return;
        }
        pElement->target = pTarget;
        pTarget->retain();
        HASH_ADD_PTR(m_pHashForTimers, target, pElement);
        pElement->paused = bPaused;
    } else {
        CCAssert(pElement->paused == bPaused, "");
    }

    if (pElement->timers == nullptr) {
        pElement->timers = ccArrayNew(10);
    } else {
        for (unsigned int i = 0; i < pElement->timers->num; ++i) {
            CCTimer* timer = (CCTimer*)pElement->timers->arr[i];
            if (pfnSelector == timer->getSelector()) {
                CCLog("CCScheduler#scheduleSelector. Selector already scheduled. Updating interval from: %.4f to %.4f",
                      timer->getInterval(), fInterval);
                timer->setInterval(fInterval);
                return;
            }
        }
    }
    if (!ccArrayEnsureExtraCapacity(pElement->timers, 1)) {
        // A target left with no timer is not kept.
        if (pElement->timers->num == 0 && m_pCurrentTarget != pElement) removeHashElement(pElement);
        refuseOutOfMemory("CCScheduler:scheduleSelector");
        return;
    }

    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, fInterval, repeat, delay);
    pTimer->setScheduler(this);
    ccArrayAppendObject(pElement->timers, pTimer);
    pTimer->release();
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget)
{
    if (pTarget == nullptr || pfnSelector == nullptr) {
        return;
    }

    tHashTimerEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, pElement);
    if (!pElement || !pElement->timers) {
        return;
    }

    for (unsigned int i = 0; i < pElement->timers->num; ++i) {
        CCTimer* pTimer = (CCTimer*)pElement->timers->arr[i];
        if (pfnSelector != pTimer->getSelector()) {
            continue;
        }
        if (pTimer == pElement->currentTimer && !pElement->currentTimerSalvaged) {
            pElement->currentTimer->retain();
            pElement->currentTimerSalvaged = true;
        }

        ccArrayRemoveObjectAtIndex(pElement->timers, i, true);

        // The loop in update must not skip the timer that moves into the
        // freed place (wraps below 0 on purpose: the loop adds one).
        if (pElement->timerIndex >= i) {
            pElement->timerIndex--;
        }

        if (pElement->timers->num == 0) {
            if (m_pCurrentTarget == pElement) {
                m_bCurrentTargetSalvaged = true;
            } else {
                removeHashElement(pElement);
            }
        }
        return;
    }
}

// The two records of a target's update, or neither (the call refused).
static bool updateEntries(tListEntry** list, tHashUpdateEntry** hash)
{
    *list = (tListEntry*)malloc(sizeof(**list));
    *hash = (tHashUpdateEntry*)calloc(sizeof(**hash), 1);
    if (*list && *hash) return true;
    free(*list);
    free(*hash);
    refuseOutOfMemory("CCScheduler:scheduleUpdateForTarget");
    return false;
}

void CCScheduler::priorityIn(tListEntry** ppList, CCObject* pTarget, int nPriority, bool bPaused)
{
    tListEntry* pListElement = nullptr;
    tHashUpdateEntry* pHashElement = nullptr;
    if (!updateEntries(&pListElement, &pHashElement)) return;
    pListElement->target = pTarget;
    pListElement->priority = nPriority;
    pListElement->paused = bPaused;
    pListElement->next = pListElement->prev = nullptr;
    pListElement->markedForDeletion = false;

    // Before the first entry of strictly greater priority, so that equal
    // priorities keep the order in which they were scheduled.
    tListEntry* pElement = nullptr;
    bool added = false;
    DL_FOREACH(*ppList, pElement) {
        if (nPriority < pElement->priority) {
            if (pElement == *ppList) {
                DL_PREPEND(*ppList, pListElement);
            } else {
                pListElement->next = pElement;
                pListElement->prev = pElement->prev;
                pElement->prev->next = pListElement;
                pElement->prev = pListElement;
            }
            added = true;
            break;
        }
    }
    if (!added) {
        DL_APPEND(*ppList, pListElement);
    }

    pHashElement->target = pTarget;
    pTarget->retain();
    pHashElement->list = ppList;
    pHashElement->entry = pListElement;
    HASH_ADD_PTR(m_pHashForUpdates, target, pHashElement);
}

void CCScheduler::appendIn(tListEntry** ppList, CCObject* pTarget, bool bPaused)
{
    tListEntry* pListElement = nullptr;
    tHashUpdateEntry* pHashElement = nullptr;
    if (!updateEntries(&pListElement, &pHashElement)) return;
    pListElement->target = pTarget;
    pListElement->priority = 0;
    pListElement->paused = bPaused;
    pListElement->markedForDeletion = false;
    pListElement->next = pListElement->prev = nullptr;
    DL_APPEND(*ppList, pListElement);

    pHashElement->target = pTarget;
    pTarget->retain();
    pHashElement->list = ppList;
    pHashElement->entry = pListElement;
    HASH_ADD_PTR(m_pHashForUpdates, target, pHashElement);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused)
{
    if (!pTarget) {
        return;
    }
    tHashUpdateEntry* pHashElement = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, pHashElement);
    if (pHashElement) {
        CCAssert(pHashElement->entry->markedForDeletion, "");
        // Scheduled again before its deferred removal: keep the old entry.
        pHashElement->entry->markedForDeletion = false;
        return;
    }

    if (nPriority == 0) {
        appendIn(&m_pUpdates0List, pTarget, bPaused);
    } else if (nPriority < 0) {
        priorityIn(&m_pUpdatesNegList, pTarget, nPriority, bPaused);
    } else {
        priorityIn(&m_pUpdatesPosList, pTarget, nPriority, bPaused);
    }
}

void CCScheduler::removeUpdateFromHash(tListEntry* entry)
{
    tHashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &entry->target, element);
    if (element) {
        CCObject* target = element->target;
        DL_DELETE(*element->list, element->entry);
        free(element->entry);
        HASH_DEL(m_pHashForUpdates, element);
        free(element);
        target->release();
    }
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* pTarget)
{
    if (pTarget == nullptr) {
        return;
    }
    tHashUpdateEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, pElement);
    if (pElement) {
        if (m_bUpdateHashLocked) {
            pElement->entry->markedForDeletion = true;
        } else {
            removeUpdateFromHash(pElement->entry);
        }
    }
}

bool CCScheduler::hasUpdateForTarget(const CCObject* pTarget, int* pPriority) const
{
    if (pTarget == nullptr) {
        return false;
    }
    tHashUpdateEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, pElement);
    // An update removed during a pass is gone, though its entry waits for
    // the pass to end.
    if (!pElement || pElement->entry->markedForDeletion) {
        return false;
    }
    if (pPriority) {
        *pPriority = pElement->entry->priority;
    }
    return true;
}

void CCScheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(kCCPrioritySystem);
}

void CCScheduler::unscheduleAllWithMinPriority(int nMinPriority)
{
    tHashTimerEntry* pElement = nullptr;
    tHashTimerEntry* pNextElement = nullptr;
    for (pElement = m_pHashForTimers; pElement != nullptr;) {
        pNextElement = (tHashTimerEntry*)pElement->hh.next;
        unscheduleAllForTarget(pElement->target);
        pElement = pNextElement;
    }

    tListEntry* pEntry = nullptr;
    tListEntry* pTmp = nullptr;
    if (nMinPriority < 0) {
        DL_FOREACH_SAFE(m_pUpdatesNegList, pEntry, pTmp) {
            if (pEntry->priority >= nMinPriority) {
                unscheduleUpdateForTarget(pEntry->target);
            }
        }
    }
    if (nMinPriority <= 0) {
        DL_FOREACH_SAFE(m_pUpdates0List, pEntry, pTmp) {
            unscheduleUpdateForTarget(pEntry->target);
        }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, pEntry, pTmp) {
        if (pEntry->priority >= nMinPriority) {
            unscheduleUpdateForTarget(pEntry->target);
        }
    }

    // Script functions: marked inside the pass that walks them, which
    // takes them out at its end (one of them may be running), removed
    // outside it.
    unscheduleAllScriptEntries();
}

void CCScheduler::unscheduleAllForTarget(CCObject* pTarget)
{
    if (pTarget == nullptr) {
        return;
    }

    tHashTimerEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, pElement);
    if (pElement) {
        if (pElement->timers && ccArrayContainsObject(pElement->timers, pElement->currentTimer)
            && !pElement->currentTimerSalvaged) {
            pElement->currentTimer->retain();
            pElement->currentTimerSalvaged = true;
        }
        if (pElement->timers) {
            ccArrayRemoveAllObjects(pElement->timers);
        }
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeHashElement(pElement);
        }
    }

    unscheduleUpdateForTarget(pTarget);
}

unsigned int CCScheduler::scheduleScriptFunc(unsigned int nHandler, float fInterval, bool bPaused)
{
    CCSchedulerScriptHandlerEntry* pEntry = CCSchedulerScriptHandlerEntry::create(nHandler, fInterval, bPaused);
    if (!m_pScriptHandlerEntries) {
        m_pScriptHandlerEntries = CCArray::createWithCapacity(20);
        m_pScriptHandlerEntries->retain();
    }
    m_pScriptHandlerEntries->addObject(pEntry);
    return pEntry->getEntryId();
}

void CCScheduler::unscheduleScriptEntry(unsigned int uScheduleScriptEntryID)
{
    if (!m_pScriptHandlerEntries) {
        return;
    }
    for (int i = (int)m_pScriptHandlerEntries->count() - 1; i >= 0; i--) {
        CCSchedulerScriptHandlerEntry* pEntry =
            static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
        if (pEntry->getEntryId() == (int)uScheduleScriptEntryID) {
            pEntry->markedForDeletion();
            break;
        }
    }
}

void CCScheduler::unscheduleAllScriptEntries()
{
    if (!m_pScriptHandlerEntries) {
        return;
    }
    // Marked, not removed, inside the update that walks them; outside it
    // (a package's stop) they go now, with what they hold, and not with
    // a later frame.
    if (m_bUpdateHashLocked) {
        for (unsigned int i = 0; i < m_pScriptHandlerEntries->count(); i++) {
            static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i))->markedForDeletion();
        }
    } else {
        m_pScriptHandlerEntries->removeAllObjects();
    }
}

std::vector<CCScheduler::TargetRecord> CCScheduler::scheduledTargets() const
{
    std::vector<TargetRecord> records;
    for (tHashUpdateEntry* e = m_pHashForUpdates; e != nullptr; e = static_cast<tHashUpdateEntry*>(e->hh.next)) {
        if (e->entry->markedForDeletion) continue;
        records.push_back(TargetRecord{e->target, true, e->entry->priority, 0, e->entry->paused});
    }
    for (tHashTimerEntry* e = m_pHashForTimers; e != nullptr; e = static_cast<tHashTimerEntry*>(e->hh.next)) {
        if (!e->timers || e->timers->num == 0) continue;
        TargetRecord* record = nullptr;
        for (TargetRecord& r : records)
            if (r.target == e->target) record = &r;
        if (!record) {
            records.push_back(TargetRecord{e->target, false, 0, 0, e->paused});
            record = &records.back();
        }
        record->timers = e->timers->num;
        record->paused = record->paused || e->paused;
    }
    return records;
}

void CCScheduler::resumeTarget(CCObject* pTarget)
{
    CCAssert(pTarget != nullptr, "");
    if (!pTarget) return;

    tHashTimerEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, pElement);
    if (pElement) {
        pElement->paused = false;
    }
    tHashUpdateEntry* pElementUpdate = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, pElementUpdate);
    if (pElementUpdate) {
        pElementUpdate->entry->paused = false;
    }
}

void CCScheduler::pauseTarget(CCObject* pTarget)
{
    CCAssert(pTarget != nullptr, "");
    if (!pTarget) return;

    tHashTimerEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, pElement);
    if (pElement) {
        pElement->paused = true;
    }
    tHashUpdateEntry* pElementUpdate = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, pElementUpdate);
    if (pElementUpdate) {
        pElementUpdate->entry->paused = true;
    }
}

bool CCScheduler::isTargetPaused(CCObject* pTarget)
{
    CCAssert(pTarget != nullptr, "target must be non nil");
    if (!pTarget) return false;

    tHashTimerEntry* pElement = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, pElement);
    if (pElement) {
        return pElement->paused;
    }
    tHashUpdateEntry* elementUpdate = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, elementUpdate);
    if (elementUpdate) {
        return elementUpdate->entry->paused;
    }
    return false;
}

CCSet* CCScheduler::pauseAllTargets()
{
    return pauseAllTargetsWithMinPriority(kCCPrioritySystem);
}

CCSet* CCScheduler::pauseAllTargetsWithMinPriority(int nMinPriority)
{
    CCSet* idsWithSelectors = new CCSet();
    idsWithSelectors->autorelease();

    for (tHashTimerEntry* element = m_pHashForTimers; element != nullptr;
         element = (tHashTimerEntry*)element->hh.next) {
        element->paused = true;
        idsWithSelectors->addObject(element->target);
    }

    tListEntry* entry = nullptr;
    tListEntry* tmp = nullptr;
    if (nMinPriority < 0) {
        DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
            if (entry->priority >= nMinPriority) {
                entry->paused = true;
                idsWithSelectors->addObject(entry->target);
            }
        }
    }
    if (nMinPriority <= 0) {
        DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) {
            entry->paused = true;
            idsWithSelectors->addObject(entry->target);
        }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (entry->priority >= nMinPriority) {
            entry->paused = true;
            idsWithSelectors->addObject(entry->target);
        }
    }
    return idsWithSelectors;
}

void CCScheduler::resumeTargets(CCSet* pTargetsToResume)
{
    if (!pTargetsToResume) return;
    for (CCSetIterator it = pTargetsToResume->begin(); it != pTargetsToResume->end(); ++it) {
        resumeTarget(*it);
    }
}

void CCScheduler::update(float dt)
{
    // A callback of this pass that asks for another (a script calling the
    // scheduler's update) would take the pass's removals, and free what
    // the pass still holds, under it.
    if (m_bUpdateHashLocked) {
        refuseInput("CCScheduler:update: the scheduler is in its pass already (a callback of that pass asked for "
                    "another); refused");
        return;
    }
    // A callback may let go of what the pass holds by pointer (a target,
    // a timer, an entry): it is freed when the outermost walk ends. The
    // pass holds the scheduler: one let go of by a callback ends its pass
    // as one a script still holds would, and goes after it.
    CCWalkHold passing;
    CCObjectKeptAlive passed(this);
    // The pass's end, however it ends (an error unwinding it included),
    // leaves the scheduler to the next; before the hold lets go of what
    // the pass finished, the scheduler itself maybe.
    struct PassEnds {
        CCScheduler* scheduler;
        ~PassEnds()
        {
            scheduler->m_bUpdateHashLocked = false;
            scheduler->m_pCurrentTarget = nullptr;
        }
    } passEnds{this};
    m_bUpdateHashLocked = true;

    if (m_fTimeScale != 1.0f) {
        dt *= m_fTimeScale;
    }

    // Per-frame updates by priority; the next entry is taken before the
    // call so that the call may remove its own entry.
    tListEntry* pEntry = nullptr;
    tListEntry* pTmp = nullptr;
    DL_FOREACH_SAFE(m_pUpdatesNegList, pEntry, pTmp) {
        if (!pEntry->paused && !pEntry->markedForDeletion) {
            pEntry->target->update(dt);
        }
    }
    DL_FOREACH_SAFE(m_pUpdates0List, pEntry, pTmp) {
        if (!pEntry->paused && !pEntry->markedForDeletion) {
            pEntry->target->update(dt);
        }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, pEntry, pTmp) {
        if (!pEntry->paused && !pEntry->markedForDeletion) {
            pEntry->target->update(dt);
        }
    }

    // Timers, record by record in the order the records were added.
    for (tHashTimerEntry* elt = m_pHashForTimers; elt != nullptr;) {
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;

        if (!m_pCurrentTarget->paused) {
            for (elt->timerIndex = 0; elt->timerIndex < elt->timers->num; ++(elt->timerIndex)) {
                elt->currentTimer = (CCTimer*)(elt->timers->arr[elt->timerIndex]);
                elt->currentTimerSalvaged = false;

                elt->currentTimer->update(dt);

                if (elt->currentTimerSalvaged) {
                    // Unscheduled during its own call: kept alive until now.
                    elt->currentTimer->release();
                }
                elt->currentTimer = nullptr;
            }
        }

        elt = (tHashTimerEntry*)elt->hh.next;

        if (m_bCurrentTargetSalvaged && m_pCurrentTarget->timers->num == 0) {
            removeHashElement(m_pCurrentTarget);
        }
    }
    // The last record may be freed above, and what runs below (the script
    // functions) may unschedule the timers of any: none is current now, so
    // each removal takes its record at once.
    m_pCurrentTarget = nullptr;

    // Script functions, newest first. A function may unschedule any of
    // them: an entry unscheduled during the pass is marked, not called,
    // and taken out at the pass's end, so the array keeps its order and
    // the entry whose function runs stays alive under it.
    if (m_pScriptHandlerEntries) {
        for (int i = (int)m_pScriptHandlerEntries->count() - 1; i >= 0; i--) {
            if (i >= (int)m_pScriptHandlerEntries->count()) {
                continue;
            }
            CCSchedulerScriptHandlerEntry* pScriptEntry =
                static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
            if (!pScriptEntry->isMarkedForDeletion() && !pScriptEntry->isPaused()) {
                pScriptEntry->getTimer()->update(dt);
            }
        }
        for (unsigned int i = m_pScriptHandlerEntries->count(); i-- > 0;) {
            if (static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i))
                    ->isMarkedForDeletion())
                m_pScriptHandlerEntries->removeObjectAtIndex(i);
        }
    }

    // Deferred removals of update entries.
    DL_FOREACH_SAFE(m_pUpdatesNegList, pEntry, pTmp) {
        if (pEntry->markedForDeletion) removeUpdateFromHash(pEntry);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, pEntry, pTmp) {
        if (pEntry->markedForDeletion) removeUpdateFromHash(pEntry);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, pEntry, pTmp) {
        if (pEntry->markedForDeletion) removeUpdateFromHash(pEntry);
    }
}

void CCScheduler::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    if (held.lettingGo()) unscheduleAll();
    if (!held.listing()) return;
    for (tHashUpdateEntry* e = m_pHashForUpdates; e != nullptr; e = static_cast<tHashUpdateEntry*>(e->hh.next)) held.held(e->target);
    for (tHashTimerEntry* e = m_pHashForTimers; e != nullptr; e = static_cast<tHashTimerEntry*>(e->hh.next)) {
        held.held(e->target);
        for (unsigned int i = 0; e->timers && i < e->timers->num; ++i) held.held(e->timers->arr[i]);
        if (e->currentTimerSalvaged) held.held(e->currentTimer);
    }
    held.kept(m_pScriptHandlerEntries);
}

NS_CC_END
