#include "actions/CCActionManager.h"
#include "platform/DebugTrace.h"

#include <climits>
#include <cstdlib>

#include "support/HashTable.h"

#include "actions/ActionLoops.h"
#include "base_nodes/CCNode.h"
#include "ccMacros.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCWalkHold.h"
#include "cocoa/ccCArray.h"
#include "support/BoundRefusal.h"
#include "support/CheckedAllocation.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

// A target's running actions.
typedef struct _hashElement {
    struct _ccArray* actions;
    CCObject* target;  // retained
    unsigned int actionIndex;
    CCAction* currentAction;
    bool currentActionSalvaged;
    bool paused;
    BoundRefusal full;  // says once that the node runs its limit of actions, until one ends
    UT_hash_handle hh;
} tHashElement;

namespace {

// The updates on the stack, innermost first: a script called back from a
// step may update a manager of its own. Actions run on the main thread
// only.
struct UpdateInProgress {
    CCActionManager* manager;
    UpdateInProgress* outer;
};
UpdateInProgress* s_updating = nullptr;

}  // namespace

CCActionManager::CCActionManager(void)
    : m_pTargets(nullptr)
    , m_pCurrentTarget(nullptr)
    , m_bCurrentTargetSalvaged(false)
{
}

CCActionManager::~CCActionManager(void)
{
    removeAllActions();
}

void CCActionManager::deleteHashElement(tHashElement* pElement)
{
    CCObject* target = pElement->target;
    ccArrayFree(pElement->actions);
    HASH_DEL(m_pTargets, pElement);
    free(pElement);
    target->release();
}

bool CCActionManager::actionAllocWithHashElement(tHashElement* pElement)
{
    if (pElement->actions == nullptr) pElement->actions = ccArrayNew(4);
    return ccArrayEnsureExtraCapacity(pElement->actions, 1);
}

void CCActionManager::removeActionAtIndex(unsigned int uIndex, tHashElement* pElement)
{
    CCAction* pAction = (CCAction*)pElement->actions->arr[uIndex];
    if (pAction == pElement->currentAction && !pElement->currentActionSalvaged) {
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    ccArrayRemoveObjectAtIndex(pElement->actions, uIndex, true);

    if (pElement->actionIndex >= uIndex) {
        pElement->actionIndex--;
    }
    if (pElement->actions->num == 0) {
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteHashElement(pElement);
        }
    }
}

void CCActionManager::pauseTarget(CCObject* pTarget)
{
    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement) {
        pElement->paused = true;
    }
}

void CCActionManager::resumeTarget(CCObject* pTarget)
{
    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement) {
        pElement->paused = false;
    }
}

CCSet* CCActionManager::pauseAllRunningActions()
{
    CCSet* idsWithActions = new CCSet();
    idsWithActions->autorelease();
    for (tHashElement* element = m_pTargets; element != nullptr; element = (tHashElement*)element->hh.next) {
        if (!element->paused) {
            element->paused = true;
            idsWithActions->addObject(element->target);
        }
    }
    return idsWithActions;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume)
{
    if (!targetsToResume) return;
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it) {
        resumeTarget(*it);
    }
}

void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused)
{
    CCAssert(pAction != nullptr, "");
    CCAssert(pTarget != nullptr, "");
    if (!pAction || !pTarget) return;

    tHashElement* pElement = nullptr;
    CCObject* tmp = pTarget;
    HASH_FIND_PTR(m_pTargets, &tmp, pElement);
    if (!pElement) {
        pElement = (tHashElement*)calloc(sizeof(*pElement), 1);
        if (!pElement) {
            refuseOutOfMemory("CCNode:runAction");
            return;
        }
        pElement->paused = paused;
        pTarget->retain();
        pElement->target = pTarget;
        HASH_ADD_PTR(m_pTargets, target, pElement);
    }

    if (!pElement->full.admits(pElement->actions ? pElement->actions->num : 0, kActionsPerTargetLimit, "runAction",
                               "the node runs", "actions")) {
        return;
    }
    if (!actionAllocWithHashElement(pElement)) {
        // A target left with no action is not kept.
        if (pElement->actions->num == 0 && pElement != m_pCurrentTarget) deleteHashElement(pElement);
        refuseOutOfMemory("CCNode:runAction");
        return;
    }
    CCAssert(!ccArrayContainsObject(pElement->actions, pAction), "");
    if (ccArrayContainsObject(pElement->actions, pAction)) return;
    warnIfRunningElsewhere(pAction, pTarget);
    ccArrayAppendObject(pElement->actions, pAction);
    pAction->startWithTarget(pTarget);
}

void CCActionManager::warnIfRunningElsewhere(CCAction* pAction, CCNode* pTarget)
{
    CCObject* other = pAction->getOriginalTarget();
    if (!other || other == pTarget || pAction->isDone()) return;
    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &other, pElement);
    if (!pElement || !pElement->actions || !ccArrayContainsObject(pElement->actions, pAction)) return;
    // It goes on as it always has (the action moves the node it was run on
    // last, and the first one stands still); only now it is said.
    warnAuthor("runAction: the action given already runs on another node; it now moves this node only, and the "
               "other one stops moving by it (an action moves one node: make one for each node)");
}

void CCActionManager::removeFinishedAction(CCAction* pAction, struct _hashElement* pRunning)
{
    // From its node's list, as removeAction does, and from the list that
    // ran it: an action run on two nodes names only the last as its node,
    // and would otherwise stay in the first one's list, stopped again and
    // again each frame.
    CCObject* pTarget = pAction->getOriginalTarget();
    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement && pElement != pRunning) {
        unsigned int i = ccArrayGetIndexOfObject(pElement->actions, pAction);
        if (i != UINT_MAX) removeActionAtIndex(i, pElement);
    }
    unsigned int i = ccArrayGetIndexOfObject(pRunning->actions, pAction);
    if (i != UINT_MAX) removeActionAtIndex(i, pRunning);
}

void CCActionManager::removeAllActions(void)
{
    for (tHashElement* pElement = m_pTargets; pElement != nullptr;) {
        CCObject* pTarget = pElement->target;
        pElement = (tHashElement*)pElement->hh.next;
        removeAllActionsFromTarget(pTarget);
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget)
{
    if (pTarget == nullptr) return;

    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement) {
        if (ccArrayContainsObject(pElement->actions, pElement->currentAction) && !pElement->currentActionSalvaged) {
            pElement->currentAction->retain();
            pElement->currentActionSalvaged = true;
        }
        ccArrayRemoveAllObjects(pElement->actions);
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteHashElement(pElement);
        }
    }
}

void CCActionManager::removeAction(CCAction* pAction)
{
    if (pAction == nullptr) return;

    tHashElement* pElement = nullptr;
    CCObject* pTarget = pAction->getOriginalTarget();
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement) {
        unsigned int i = ccArrayGetIndexOfObject(pElement->actions, pAction);
        if (i != UINT_MAX) {
            removeActionAtIndex(i, pElement);
        }
    } else {
        // Asked of a finished action, maybe each frame: said once a place.
        warnAuthor("talvo2d: removeAction: Target not found");
    }
}

void CCActionManager::removeActionByTag(unsigned int tag, CCObject* pTarget)
{
    CCAssert((int)tag != kCCActionTagInvalid, "");
    CCAssert(pTarget != nullptr, "");
    if (!pTarget) return;

    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement) {
        unsigned int limit = pElement->actions->num;
        for (unsigned int i = 0; i < limit; ++i) {
            CCAction* pAction = (CCAction*)pElement->actions->arr[i];
            if (pAction->getTag() == (int)tag && pAction->getOriginalTarget() == pTarget) {
                removeActionAtIndex(i, pElement);
                break;
            }
        }
    }
}

CCAction* CCActionManager::getActionByTag(unsigned int tag, CCObject* pTarget)
{
    CCAssert((int)tag != kCCActionTagInvalid, "");

    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    // A target without actions is no miss worth a line.
    if (!pElement) {
        return nullptr;
    }
    if (pElement->actions != nullptr) {
        unsigned int limit = pElement->actions->num;
        for (unsigned int i = 0; i < limit; ++i) {
            CCAction* pAction = (CCAction*)pElement->actions->arr[i];
            if (pAction->getTag() == (int)tag) {
                return pAction;
            }
        }
    }
    TALVO_TRACE("talvo2d : getActionByTag(tag = %d): Action not found", (int)tag);
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget)
{
    tHashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    if (pElement) {
        return pElement->actions ? pElement->actions->num : 0;
    }
    return 0;
}

bool CCActionManager::isStepping(CCAction* action) {
    for (UpdateInProgress* u = s_updating; u; u = u->outer) {
        tHashElement* element = u->manager->m_pCurrentTarget;
        CCAction* stepped = element ? element->currentAction : nullptr;
        if (stepped && actionRunsPart(stepped, action)) return true;
    }
    return false;
}

inline void CCActionManager::endTargetPass() {
    if (m_bCurrentTargetSalvaged && m_pCurrentTarget->actions->num == 0) {
        // Not the current target while it goes: the node's release may run
        // a script, which asks isStepping.
        tHashElement* passed = m_pCurrentTarget;
        m_pCurrentTarget = nullptr;
        deleteHashElement(passed);
    }
}

void CCActionManager::update(float dt)
{
    // A callback of this pass that asks for another (a script calling the
    // manager's update, or the scheduler's that runs it) would step, stop
    // and remove the actions this pass is stepping, under it.
    for (UpdateInProgress* u = s_updating; u; u = u->outer) {
        if (u->manager == this) {
            refuseInput("CCActionManager:update: the action manager is in its pass already (a callback of that pass "
                        "asked for another); refused");
            return;
        }
    }
    // A callback may let go of what the pass holds by pointer (a target,
    // an action): it is freed when the outermost walk ends. The pass holds
    // the manager: one let go of by a callback ends its pass as one a
    // script still holds would, and goes after it.
    CCWalkHold passing;
    CCObjectKeptAlive passed(this);
    struct Registered {
        UpdateInProgress entry;
        explicit Registered(CCActionManager* manager) : entry{manager, s_updating} { s_updating = &entry; }
        ~Registered() { s_updating = entry.outer; }
    } registered(this);
    // Every exit leaves no target current, an error unwinding through a
    // step included (a script's error is a C++ exception here): a removal
    // after it then frees the target's entry, its actions and the target at
    // once, where one left current would keep them for good.
    struct PassEnds {
        CCActionManager* manager;
        ~PassEnds()
        {
            tHashElement* element = manager->m_pCurrentTarget;
            if (!element) return;
            if (element->currentActionSalvaged && element->currentAction) element->currentAction->release();
            element->currentAction = nullptr;
            element->currentActionSalvaged = false;
            manager->endTargetPass();
            manager->m_pCurrentTarget = nullptr;
        }
    } passEnds{this};
    // Once the frame's budget is spent no further action steps this frame
    // (the package is stopped when the frame ends).
    FrameBudgetLoop budget;
    for (tHashElement* elt = m_pTargets; elt != nullptr;) {
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;

        if (!m_pCurrentTarget->paused) {
            for (m_pCurrentTarget->actionIndex = 0; m_pCurrentTarget->actionIndex < m_pCurrentTarget->actions->num;
                 m_pCurrentTarget->actionIndex++) {
                if (budget.spent()) {
                    endTargetPass();
                    m_pCurrentTarget = nullptr;
                    return;
                }
                m_pCurrentTarget->currentAction = (CCAction*)m_pCurrentTarget->actions->arr[m_pCurrentTarget->actionIndex];
                if (m_pCurrentTarget->currentAction == nullptr) {
                    continue;
                }
                m_pCurrentTarget->currentActionSalvaged = false;
                m_pCurrentTarget->currentAction->step(dt);

                if (m_pCurrentTarget->currentActionSalvaged) {
                    m_pCurrentTarget->currentAction->release();
                } else if (m_pCurrentTarget->currentAction->isDone()) {
                    m_pCurrentTarget->currentAction->stop();
                    CCAction* pAction = m_pCurrentTarget->currentAction;
                    m_pCurrentTarget->currentAction = nullptr;
                    removeFinishedAction(pAction, m_pCurrentTarget);
                }
                m_pCurrentTarget->currentAction = nullptr;
            }
        }

        elt = (tHashElement*)(elt->hh.next);
        endTargetPass();
    }
    m_pCurrentTarget = nullptr;
}

void CCActionManager::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    if (held.lettingGo()) removeAllActions();
    if (!held.listing()) return;
    for (tHashElement* e = m_pTargets; e != nullptr; e = static_cast<tHashElement*>(e->hh.next)) {
        held.held(e->target);
        for (unsigned int i = 0; e->actions && i < e->actions->num; ++i) held.held(e->actions->arr[i]);
        if (e->currentActionSalvaged) held.held(e->currentAction);
    }
}

NS_CC_END
