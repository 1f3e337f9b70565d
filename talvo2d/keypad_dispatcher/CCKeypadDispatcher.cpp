/*
 * Keeps an array of handlers, one for each added delegate, and walks it for every key message.
 * Adding and removing go through m_queue, which either runs the matching force method or holds the
 * change back while m_bLocked is set. The force methods change the array and m_index together, so
 * the index can rule out unknown delegates before a search.
 */
#include "keypad_dispatcher/CCKeypadDispatcher.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "keypad_dispatcher/CCKeypadHandler.h"

NS_CC_BEGIN

CCKeypadDispatcher::CCKeypadDispatcher()
: m_pDelegates(new CCArray())
{
}

CCKeypadDispatcher::~CCKeypadDispatcher()
{
    CC_SAFE_RELEASE(m_pDelegates);
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* pDelegate)
{
    m_queue.addOrQueue(pDelegate, [this](CCKeypadDelegate* p) { forceAddDelegate(p); });
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* pDelegate)
{
    m_queue.removeOrQueue(pDelegate, [this](CCKeypadDelegate* p) { forceRemoveDelegate(p); });
}

void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* pDelegate)
{
    if (!ccDispatcherHasRoom(m_pDelegates, m_full, "CCKeypadDispatcher")) return;
    CCKeypadHandler* pHandler = CCKeypadHandler::handlerWithDelegate(pDelegate);
    // The index learns of a delegate only once its handler is in the array.
    if (pHandler) {
        m_pDelegates->addObject(pHandler);
        m_index.note(pDelegate);
    }
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* pDelegate)
{
    if (!m_index.mayHold(pDelegate, {m_pDelegates})) return;
    if (ccRemoveHandlerOfDelegate<CCKeypadHandler>(m_pDelegates, pDelegate)) m_index.forget(pDelegate);
}

unsigned int CCKeypadDispatcher::removeDelegatesWhere(const std::function<bool(CCObject*)>& leaves)
{
    // Waiting additions are cancelled first; otherwise a delegate that should go could still join
    // when the queue is applied.
    m_queue.cancelAddsWhere([&leaves](CCKeypadDelegate* p) { return leaves(dynamic_cast<CCObject*>(p)); });
    return ccRemoveHandlersWhere(m_pDelegates, m_index, m_queue.m_bLocked, leaves,
                                 [this](CCKeypadDelegate* p) { m_queue.queueRemove(p); });
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType nMsgType)
{
    // A delegate may let go of delegates or this dispatcher: they are
    // freed when the outermost walk ends. Changes to the list wait for
    // the outermost dispatch's end.
    CCWalkHold dispatching;
    // Dispatches can nest. The outer one saves false and an inner one saves true, so the inner one
    // leaves the lock set and the queue alone.
    const bool wasLocked = m_queue.m_bLocked;
    m_queue.m_bLocked = true;
    // Given back on every exit, an unprotected script error unwinding
    // through a delegate included: lists left locked would queue every
    // later change for good.
    struct LockGivenBack {
        bool& locked;
        bool was;
        ~LockGivenBack() { locked = was; }
    } lockGivenBack{m_queue.m_bLocked, wasLocked};
    if (m_pDelegates->count() > 0) {
        for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
            CCKeypadHandler* pHandler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
            if (!pHandler) {
                break;
            }
            CCKeypadDelegate* pDelegate = pHandler->getDelegate();
            switch (nMsgType) {
            case kTypeBackClicked:
                pDelegate->keyBackClicked();
                break;
            case kTypeMenuClicked:
                pDelegate->keyMenuClicked();
                break;
            // An unknown message type calls no delegate, yet the dispatch still answers true.
            default:
                break;
            }
        }
    }
    // The guard would restore the flag only on return, after the queued changes had run, so it is
    // restored here first.
    m_queue.m_bLocked = wasLocked;
    if (!wasLocked)
        m_queue.applyQueued([this](CCKeypadDelegate* p) { forceRemoveDelegate(p); },
                            [this](CCKeypadDelegate* p) { forceAddDelegate(p); });
    return true;
}

void CCKeypadDispatcher::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pDelegates);
}

NS_CC_END
