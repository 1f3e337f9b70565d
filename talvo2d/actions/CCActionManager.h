#ifndef TALVO2D_ACTIONS_CCACTIONMANAGER_H
#define TALVO2D_ACTIONS_CCACTIONMANAGER_H

#include "actions/CCAction.h"
#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCSet;
struct _hashElement;

// How many actions one target may run at once. Adding and removing an
// action looks through its target's own list (and a removal closes the
// gap), so a package that ran hundreds of thousands on one node would make
// its frames and its stop quadratic; a node runs a handful in practice.
enum { kActionsPerTargetLimit = 10000 };

// Registry of the running actions by target. The director schedules its
// update before every other update of the frame.
class CCActionManager : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCActionManager(void);
    ~CCActionManager(void);

    void addAction(CCAction* pAction, CCNode* pTarget, bool paused);
    void removeAllActions(void);
    void removeAllActionsFromTarget(CCObject* pTarget);
    void removeAction(CCAction* pAction);
    void removeActionByTag(unsigned int tag, CCObject* pTarget);
    CCAction* getActionByTag(unsigned int tag, CCObject* pTarget);
    unsigned int numberOfRunningActionsInTarget(CCObject* pTarget);
    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    CCSet* pauseAllRunningActions();
    void resumeTargets(CCSet* targetsToResume);

    virtual void update(float dt);

    // Whether an action manager's update is stepping action now: it is the
    // action being stepped, or one of its parts at any depth (or the look
    // through them reached its bound). A script called back from the step
    // may not give that action new parts (see CCAction::refusesNewParts).
    static bool isStepping(CCAction* action);

protected:
    void removeActionAtIndex(unsigned int uIndex, struct _hashElement* pElement);
    void deleteHashElement(struct _hashElement* pElement);
    // Room for one more action; false when the allocator refused it.
    bool actionAllocWithHashElement(struct _hashElement* pElement);
    // Says so when runAction is given an action another node runs.
    void warnIfRunningElsewhere(CCAction* pAction, CCNode* pTarget);
    // Takes a finished action out of the list that ran it and its node's.
    void removeFinishedAction(CCAction* pAction, struct _hashElement* pRunning);
    // Ends the pass over the current target's actions: the entry goes if
    // they were all removed during it.
    void endTargetPass();

    struct _hashElement* m_pTargets;
    struct _hashElement* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
};

NS_CC_END

#endif
