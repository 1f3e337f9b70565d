#ifndef TALVO2D_CCSCHEDULER_H
#define TALVO2D_CCSCHEDULER_H

#include <climits>
#include <vector>
#include "cocoa/CCObject.h"
#include "ccMacros.h"

NS_CC_BEGIN

class CCArray;
class CCSet;
class CCScheduler;

// Priority of the action manager's update: runs before everything else.
#define kCCPrioritySystem INT_MIN
// Lowest priority meant for anything but the system.
#define kCCPriorityNonSystemMin (kCCPrioritySystem + 1)

// Calls a target's selector every interval seconds, a given number of
// times (or forever), optionally after a first delay; or a script handler.
class CCTimer : public CCObject
{
public:
    CCTimer();

    float getInterval() const;
    void setInterval(float fInterval);
    SEL_SCHEDULE getSelector() const;
    int getScriptHandler() const { return m_nScriptHandler; }

    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector);
    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds, unsigned int nRepeat, float fDelay);
    bool initWithScriptHandler(int nHandler, float fSeconds);

    // The scheduler that runs this timer; a timer that reaches its repeat
    // count removes itself there.
    void setScheduler(CCScheduler* scheduler) { m_pScheduler = scheduler; }

    void update(float dt);

    static CCTimer* timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector);
    static CCTimer* timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds);
    static CCTimer* timerWithScriptHandler(int nHandler, float fSeconds);

protected:
    CCObject* m_pTarget;
    float m_fElapsed;
    bool m_bRunForever;
    bool m_bUseDelay;
    unsigned int m_uTimesExecuted;
    unsigned int m_uRepeat;
    float m_fDelay;
    float m_fInterval;
    SEL_SCHEDULE m_pfnSelector;
    int m_nScriptHandler;
    CCScheduler* m_pScheduler;
};

struct _listEntry;
struct _hashSelectorEntry;
struct _hashUpdateEntry;

// Calls per-frame updates by priority, timers and scheduled script
// functions once per frame. Any callback may schedule or unschedule
// anything, itself included; what cannot be done at once is deferred.
class CCScheduler : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCScheduler();
    virtual ~CCScheduler();

    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float fTimeScale) { m_fTimeScale = fTimeScale; }

    virtual void update(float dt);

    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, unsigned int repeat, float delay, bool bPaused);
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, bool bPaused);
    void scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused);

    void unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget);
    void unscheduleUpdateForTarget(const CCObject* pTarget);
    // Whether the target has a per-frame update here; its priority then.
    bool hasUpdateForTarget(const CCObject* pTarget, int* pPriority = nullptr) const;
    void unscheduleAllForTarget(CCObject* pTarget);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int nMinPriority);

    unsigned int scheduleScriptFunc(unsigned int nHandler, float fInterval, bool bPaused);
    void unscheduleScriptEntry(unsigned int uScheduleScriptEntryID);
    // Every scheduled script function, whoever scheduled it: a package
    // that stops leaves nothing running.
    void unscheduleAllScriptEntries();

    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    bool isTargetPaused(CCObject* pTarget);

    CCSet* pauseAllTargets();
    CCSet* pauseAllTargetsWithMinPriority(int nMinPriority);
    void resumeTargets(CCSet* targetsToResume);

    // A target as the scheduler holds it: its per-frame update (with its
    // priority) and its timers, and whether it is paused. For the host,
    // which gives its own targets back as they were after a package.
    struct TargetRecord {
        CCObject* target;
        bool hasUpdate;
        int priority;
        unsigned int timers;
        bool paused;
    };
    std::vector<TargetRecord> scheduledTargets() const;

private:
    void removeHashElement(struct _hashSelectorEntry* pElement);
    void removeUpdateFromHash(struct _listEntry* entry);
    void priorityIn(struct _listEntry** ppList, CCObject* pTarget, int nPriority, bool bPaused);
    void appendIn(struct _listEntry** ppList, CCObject* pTarget, bool bPaused);

    float m_fTimeScale;
    struct _listEntry* m_pUpdatesNegList;
    struct _listEntry* m_pUpdates0List;
    struct _listEntry* m_pUpdatesPosList;
    struct _hashUpdateEntry* m_pHashForUpdates;
    struct _hashSelectorEntry* m_pHashForTimers;
    struct _hashSelectorEntry* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    bool m_bUpdateHashLocked;
    CCArray* m_pScriptHandlerEntries;
};

NS_CC_END

#endif
