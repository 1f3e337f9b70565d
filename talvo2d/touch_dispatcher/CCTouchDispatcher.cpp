/*
 * Routes touch phases and slides to registered delegates through two handler lists sorted by
 * priority. Registration calls change the lists at once, or go into m_queue while m_bLocked shows
 * that a dispatch is running. The four phase methods check m_bDispatchEvents and meet in touches,
 * while slides have a walk of their own with the same locking. The outermost walk ends by running
 * applyQueuedChanges. m_index lets a lookup skip the list scan, so it has to be updated together
 * with the lists.
 */
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <algorithm>

#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "touch_dispatcher/CCStandardTouchHandler.h"
#include "touch_dispatcher/CCTargetedTouchHandler.h"
#include "touch_dispatcher/CCTouch.h"

NS_CC_BEGIN

// Empty lists from the start: a dispatcher a script made but never
// initialised answers every call instead of reaching a null list.
CCTouchDispatcher::CCTouchDispatcher()
: m_pTargetedHandlers(new CCArray())
, m_pStandardHandlers(new CCArray())
, m_bToQuit(false)
, m_bDispatchEvents(true)
{
    // Each slot's type equals its own index, which is how touches turns a phase index into the
    // event type its switches compare.
    for (int i = 0; i < static_cast<int>(kCCTouchPhaseCount); ++i) {
        m_sHandlerHelperData[i].m_type = i;
    }
}

CCTouchDispatcher::~CCTouchDispatcher()
{
    CC_SAFE_RELEASE(m_pTargetedHandlers);
    CC_SAFE_RELEASE(m_pStandardHandlers);
}

bool CCTouchDispatcher::init()
{
    // Scripts can call init, also from inside a touch callback: the lists
    // being walked must survive, so a running dispatch only empties them
    // when it ends, as removeAllDelegates does.
    if (m_queue.m_bLocked) {
        // The flag makes applyQueuedChanges empty the existing lists; they are not replaced,
        // because the walk further up the stack still reads them through the members.
        m_bToQuit = true;
        m_bDispatchEvents = true;
        return true;
    }
    // On a live dispatcher, give up what the previous init made.
    CC_SAFE_RELEASE(m_pTargetedHandlers);
    CC_SAFE_RELEASE(m_pStandardHandlers);
    m_queue.clear();
    m_bDispatchEvents = true;
    m_pTargetedHandlers = new CCArray(8);
    m_pStandardHandlers = new CCArray(4);
    // The index describes the lists just released, so it must be emptied with them.
    m_index.clear();
    m_bToQuit = false;
    for (int i = 0; i < static_cast<int>(kCCTouchPhaseCount); ++i) {
        m_sHandlerHelperData[i].m_type = i;
    }
    return true;
}

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* pHandler, CCArray* pArray)
{
    // Room is checked before duplicates, so a full list refuses the handler without searching for
    // its delegate.
    if (!ccDispatcherHasRoom(pArray, m_full, "CCTouchDispatcher")) return;
    CCTouchDelegate* pDelegate = pHandler->getDelegate();
    // A delegate has one record in a list. The index answers for those it
    // never saw, nearly every registration, without reading the list.
    if (m_index.mayHold(pDelegate, {m_pStandardHandlers, m_pTargetedHandlers}) && findHandler(pArray, pDelegate)) {
        CCAssert(false, "");
        return;
    }
    // The list is in ascending priority: the new entry goes before those of
    // its own priority, found by halving instead of by reading the list.
    CCObject** first = pArray->data->arr;
    // lower_bound gives the first position whose priority is not below the new one. With
    // priorities -1, 0, 0, 5, a new 0 goes to index 1, ahead of the older zeros, and a new 3 goes
    // to index 3. Among equals the latest registration is therefore served first. The search
    // relies on the list being sorted, which setPriority restores after each change.
    CCObject** place = std::lower_bound(first, first + pArray->data->num, pHandler->getPriority(),
                                        [](CCObject* h, int priority) {
                                            return static_cast<CCTouchHandler*>(h)->getPriority() < priority;
                                        });
    pArray->insertObject(pHandler, static_cast<unsigned int>(place - first));
    // Noted once for each entry inserted, matching the forget made for each entry removed in
    // forceRemoveDelegate.
    m_index.note(pDelegate);
}

void CCTouchDispatcher::addHandler(CCTouchHandler* pHandler, CCArray* pArray)
{
    if (!m_queue.m_bLocked) {
        forceAddHandler(pHandler, pArray);
        return;
    }
    // A removal queued in this dispatch is cancelled instead: the delegate
    // keeps its existing registration.
    if (m_queue.cancelRemove(pHandler->getDelegate())) {
        return;
    }
    // The target list is not stored with the handler; applyQueuedChanges works it out from the
    // handler's class.
    m_queue.queueAdd(pHandler);
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    CCTouchHandler* pHandler = CCStandardTouchHandler::handlerWithDelegate(pDelegate, nPriority);
    if (pHandler) {
        addHandler(pHandler, m_pStandardHandlers);
    }
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches)
{
    CCTouchHandler* pHandler = CCTargetedTouchHandler::handlerWithDelegate(pDelegate, nPriority, bSwallowsTouches);
    if (pHandler) {
        addHandler(pHandler, m_pTargetedHandlers);
    }
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* pDelegate)
{
    // Both lists are tried because a delegate may be registered once in each. The index is told
    // only about entries really taken out, so its record stays in step with the lists.
    if (!m_index.mayHold(pDelegate, {m_pStandardHandlers, m_pTargetedHandlers})) return;
    if (ccRemoveHandlerOfDelegate<CCTouchHandler>(m_pStandardHandlers, pDelegate)) m_index.forget(pDelegate);
    if (ccRemoveHandlerOfDelegate<CCTouchHandler>(m_pTargetedHandlers, pDelegate)) m_index.forget(pDelegate);
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    if (!m_queue.m_bLocked) {
        forceRemoveDelegate(pDelegate);
        return;
    }
    // An addition queued in this dispatch is cancelled instead.
    if (m_queue.cancelAdd([pDelegate](CCTouchHandler* h) { return h->getDelegate() == pDelegate; })) {
        return;
    }
    m_queue.queueRemove(pDelegate);
}

void CCTouchDispatcher::forceRemoveAllDelegates()
{
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
    m_index.clear();
}

unsigned int CCTouchDispatcher::removeDelegatesWhere(const std::function<bool(CCObject*)>& leaves)
{
    // Queued additions go first, so none of these delegates can join a list when the dispatch
    // ends. They are not part of the returned number, which adds up only the results for the two
    // lists.
    m_queue.cancelAddsWhere([&leaves](CCTouchHandler* h) { return leaves(dynamic_cast<CCObject*>(h->getDelegate())); });
    auto queueRemove = [this](CCTouchDelegate* p) { m_queue.queueRemove(p); };
    return ccRemoveHandlersWhere(m_pTargetedHandlers, m_index, m_queue.m_bLocked, leaves, queueRemove) +
           ccRemoveHandlersWhere(m_pStandardHandlers, m_index, m_queue.m_bLocked, leaves, queueRemove);
}

void CCTouchDispatcher::removeAllDelegates()
{
    if (m_queue.m_bLocked) {
        // The flag is acted on after the queued additions. If a callback calls removeAllDelegates
        // and then registers a delegate, that delegate is added at the end of the dispatch and
        // cleared again with the rest.
        m_bToQuit = true;
    } else {
        forceRemoveAllDelegates();
    }
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* pDelegate)
{
    // A delegate registered in both lists is answered by its targeted record, so setPriority
    // changes that one.
    CCTouchHandler* h = findHandler(m_pTargetedHandlers, pDelegate);
    if (h) {
        return h;
    }
    return findHandler(m_pStandardHandlers, pDelegate);
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCArray* pArray, CCTouchDelegate* pDelegate)
{
    CCAssert(pArray != nullptr && pDelegate != nullptr, "");
    if (!pArray || !pDelegate) {
        return nullptr;
    }
    // Matches by delegate address with a linear scan, and a list holds at most one entry per
    // delegate because forceAddHandler turns duplicates away.
    for (unsigned int i = 0; i < pArray->count(); ++i) {
        CCTouchHandler* h = static_cast<CCTouchHandler*>(pArray->objectAtIndex(i));
        if (h && h->getDelegate() == pDelegate) {
            return h;
        }
    }
    return nullptr;
}

void CCTouchDispatcher::rearrangeHandlers(CCArray* pArray)
{
    // Equal priorities end up in an unspecified order; a stable sort keeps
    // the registration order among them, which is the least surprising.
    CCObject** first = pArray->data->arr;
    CCObject** last = first + pArray->data->num;
    std::stable_sort(first, last, [](CCObject* a, CCObject* b) {
        return static_cast<CCTouchHandler*>(a)->getPriority() < static_cast<CCTouchHandler*>(b)->getPriority();
    });
}

void CCTouchDispatcher::setPriority(int nPriority, CCTouchDelegate* pDelegate)
{
    CCAssert(pDelegate != nullptr, "");
    if (!pDelegate) {
        return;
    }
    CCTouchHandler* pHandler = findHandler(pDelegate);
    CCAssert(pHandler != nullptr, "");
    if (!pHandler) {
        return;
    }
    if (pHandler->getPriority() != nPriority) {
        pHandler->setPriority(nPriority);
        // findHandler does not say which list the handler came from, so both are sorted. This
        // happens at once, even during a dispatch. With A, B, C at 0, 1, 2, if A sets itself to 5
        // while at position 0, the list becomes B, C, A and the walk goes on with C at position 1.
        rearrangeHandlers(m_pTargetedHandlers);
        rearrangeHandlers(m_pStandardHandlers);
    }
}

void CCTouchDispatcher::applyQueuedChanges()
{
    // The force variants are used because they change the lists directly, where addHandler and
    // removeDelegate would look at the lock and the queue again.
    m_queue.applyQueued([this](CCTouchDelegate* pDelegate) { forceRemoveDelegate(pDelegate); },
                        [this](CCTouchHandler* h) {
                            // The handler's kind says which list it joins.
                            if (dynamic_cast<CCTargetedTouchHandler*>(h)) {
                                forceAddHandler(h, m_pTargetedHandlers);
                            } else {
                                forceAddHandler(h, m_pStandardHandlers);
                            }
                        });
    if (m_bToQuit) {
        // Cleared so that one request empties the lists once and does not carry over to the next
        // dispatch.
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

// Offers each touch to the targeted handlers in turn, then hands the touches nobody swallowed to
// the standard handlers as one set. Only the outermost call applies queued changes, since a
// callback may start another dispatch. It does not look at m_bDispatchEvents; the four phase
// methods do that.
void CCTouchDispatcher::touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex)
{
    CCAssert(uIndex < kCCTouchPhaseCount, "");
    if (uIndex >= kCCTouchPhaseCount || !pTouches) {
        return;
    }

    // A handler may let go of handlers, delegates or this dispatcher:
    // they are freed when the outermost walk ends. Changes to the lists
    // wait for the outermost dispatch's end.
    CCWalkHold dispatching;
    // In a nested dispatch this is true, so the inner call leaves the lists locked for the outer
    // walk that is still reading them.
    const bool wasLocked = m_queue.m_bLocked;
    m_queue.m_bLocked = true;
    // Given back on every exit, an error unwinding through a handler
    // included (a script's error is a C++ exception here): lists left
    // locked would queue every later change for good.
    struct LockGivenBack {
        bool& locked;
        bool was;
        ~LockGivenBack() { locked = was; }
    } lockGivenBack{m_queue.m_bLocked, wasLocked};

    unsigned int uTargetedHandlersCount = m_pTargetedHandlers->count();
    unsigned int uStandardHandlersCount = m_pStandardHandlers->count();
    // A copy is needed only when a swallowed touch has to be hidden from standard handlers.
    // Removing it from the copy leaves the caller's set, which the loop below is iterating,
    // unchanged. If touches 1 and 2 arrive and 1 is swallowed, the standard handlers get a set
    // with only 2.
    bool bNeedsMutableSet = uTargetedHandlersCount && uStandardHandlersCount;
    CCSet* pMutableTouches = bNeedsMutableSet ? pTouches->mutableCopy() : pTouches;

    int eventType = m_sHandlerHelperData[uIndex].m_type;

    if (uTargetedHandlersCount > 0) {
        for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
            CCTouch* pTouch = static_cast<CCTouch*>(*it);
            // Positions, not a snapshot: setPriority may re-sort during
            // the walk and the dispatch goes on by position.
            for (unsigned int i = 0; i < m_pTargetedHandlers->count(); ++i) {
                CCTargetedTouchHandler* pHandler =
                    static_cast<CCTargetedTouchHandler*>(m_pTargetedHandlers->objectAtIndex(i));
                if (!pHandler) {
                    break;
                }
                bool bClaimed = false;
                if (uIndex == CCTOUCHBEGAN) {
                    bClaimed = pHandler->getDelegate()->ccTouchBegan(pTouch, pEvent);
                    if (bClaimed) {
                        // The claim is recorded whether or not the handler swallows. A delegate
                        // that returns false here gets no moved, ended or cancelled call for this
                        // touch.
                        pHandler->getClaimedTouches()->addObject(pTouch);
                    }
                } else if (pHandler->getClaimedTouches()->containsObject(pTouch)) {
                    bClaimed = true;
                    switch (eventType) {
                    case CCTOUCHMOVED:
                        pHandler->getDelegate()->ccTouchMoved(pTouch, pEvent);
                        break;
                    case CCTOUCHENDED:
                        pHandler->getDelegate()->ccTouchEnded(pTouch, pEvent);
                        // The claim is dropped after the callback, so during ccTouchEnded the
                        // touch is still in the claimed set.
                        pHandler->getClaimedTouches()->removeObject(pTouch);
                        break;
                    case CCTOUCHCANCELLED:
                        pHandler->getDelegate()->ccTouchCancelled(pTouch, pEvent);
                        pHandler->getClaimedTouches()->removeObject(pTouch);
                        break;
                    default:
                        break;
                    }
                }
                // Swallowing applies in every phase of a claimed touch: handlers later in the list
                // and the standard handlers miss its moves and its end as well. Without the flag,
                // a claimed touch still travels on to all of them.
                if (bClaimed && pHandler->isSwallowsTouches()) {
                    if (bNeedsMutableSet) {
                        pMutableTouches->removeObject(pTouch);
                    }
                    break;
                }
            }
        }
    }

    // When every touch was swallowed the standard handlers are not called at all, rather than
    // being given an empty set. Otherwise they all receive the same set object, so a change one of
    // them makes is seen by the next.
    if (uStandardHandlersCount > 0 && pMutableTouches->count() > 0) {
        for (unsigned int i = 0; i < m_pStandardHandlers->count(); ++i) {
            CCStandardTouchHandler* pHandler =
                static_cast<CCStandardTouchHandler*>(m_pStandardHandlers->objectAtIndex(i));
            if (!pHandler) {
                break;
            }
            switch (eventType) {
            case CCTOUCHBEGAN:
                pHandler->getDelegate()->ccTouchesBegan(pMutableTouches, pEvent);
                break;
            case CCTOUCHMOVED:
                pHandler->getDelegate()->ccTouchesMoved(pMutableTouches, pEvent);
                break;
            case CCTOUCHENDED:
                pHandler->getDelegate()->ccTouchesEnded(pMutableTouches, pEvent);
                break;
            case CCTOUCHCANCELLED:
                pHandler->getDelegate()->ccTouchesCancelled(pMutableTouches, pEvent);
                break;
            default:
                break;
            }
        }
    }

    if (bNeedsMutableSet) {
        pMutableTouches->release();
    }

    // Unlocked by hand because the guard acts only on return, which is after the changes are
    // applied. With the flag still set, a registration call made while they are applied would be
    // queued again.
    m_queue.m_bLocked = wasLocked;
    if (!wasLocked) applyQueuedChanges();
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHBEGAN);
    }
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHMOVED);
    }
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHENDED);
    }
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHCANCELLED);
    }
}

// A slide has no began phase to claim, so targeted handlers are offered each touch without a claim
// check. The swallow flag alone stops it: with A not swallowing and B swallowing, both get the
// touch, but handlers after B and the standard handlers do not.
void CCTouchDispatcher::sliedScreenByTouches(CCSet* pTouches, CCEvent* pEvent)
{
    const bool bTrace = isPluginFlavour();
    if (bTrace) CCLog("CCTouchDispatcher::sliedScreenByTouches begin");
    if (!m_bDispatchEvents || !pTouches) {
        return;
    }
    if (bTrace) CCLog("CCTouchDispatcher::sliedScreenByTouches init,CCSet contians %d", pTouches->count());

    // As in touches.
    CCWalkHold dispatching;
    const bool wasLocked = m_queue.m_bLocked;
    m_queue.m_bLocked = true;
    // Given back on every exit, an error unwinding through a handler
    // included (a script's error is a C++ exception here): lists left
    // locked would queue every later change for good.
    struct LockGivenBack {
        bool& locked;
        bool was;
        ~LockGivenBack() { locked = was; }
    } lockGivenBack{m_queue.m_bLocked, wasLocked};

    unsigned int uTargetedHandlersCount = m_pTargetedHandlers->count();
    unsigned int uStandardHandlersCount = m_pStandardHandlers->count();
    bool bNeedsMutableSet = uTargetedHandlersCount && uStandardHandlersCount;
    CCSet* pMutableTouches = bNeedsMutableSet ? pTouches->mutableCopy() : pTouches;

    for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
        CCTouch* pTouch = static_cast<CCTouch*>(*it);
        if (bTrace) CCLog("1---CCTouchDispatcher::sliedScreenByTouches:%d", m_pTargetedHandlers->count());
        for (unsigned int i = 0; i < m_pTargetedHandlers->count(); ++i) {
            CCTargetedTouchHandler* pHandler =
                static_cast<CCTargetedTouchHandler*>(m_pTargetedHandlers->objectAtIndex(i));
            if (!pHandler) {
                if (bTrace) CCLog("2---CCTouchDispatcher::sliedScreenByTouches");
                break;
            }
            if (bTrace) CCLog("3---CCTouchDispatcher::sliedScreenByTouches");
            pHandler->getDelegate()->ccSlideScreenByTouch(pTouch, pEvent);
            // A claim left from an earlier began ends here, so later phases of this touch no
            // longer reach the handler.
            pHandler->getClaimedTouches()->removeObject(pTouch);
            if (bTrace) CCLog("4---CCTouchDispatcher::sliedScreenByTouches");
            if (pHandler->isSwallowsTouches()) {
                if (bNeedsMutableSet) {
                    pMutableTouches->removeObject(pTouch);
                }
                if (bTrace) CCLog("5---CCTouchDispatcher::sliedScreenByTouches");
                break;
            }
        }
        if (bTrace) CCLog("5.1---CCTouchDispatcher::sliedScreenByTouches");
    }

    if (uStandardHandlersCount > 0 && pMutableTouches->count() > 0) {
        if (bTrace) CCLog("6---CCTouchDispatcher::sliedScreenByTouches");
        for (unsigned int i = 0; i < m_pStandardHandlers->count(); ++i) {
            CCStandardTouchHandler* pHandler =
                static_cast<CCStandardTouchHandler*>(m_pStandardHandlers->objectAtIndex(i));
            if (!pHandler) {
                if (bTrace) CCLog("7---CCTouchDispatcher::sliedScreenByTouches");
                break;
            }
            if (bTrace) CCLog("8---CCTouchDispatcher::sliedScreenByTouches");
            pHandler->getDelegate()->ccSlideScreenByTouches(pMutableTouches, pEvent);
        }
    }

    if (bNeedsMutableSet) {
        pMutableTouches->release();
    }
    // Same order as in touches: unlock first, then apply, and only in the outermost dispatch.
    m_queue.m_bLocked = wasLocked;
    if (!wasLocked) applyQueuedChanges();
    if (bTrace) CCLog("CCTouchDispatcher::sliedScreenByTouches end");
}

void CCTouchDispatcher::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pTargetedHandlers);
    held.kept(m_pStandardHandlers);
}

NS_CC_END
