/*
 * Fans each recognised gesture out to the registered delegates. The on... methods pack their
 * arguments into one dispatchGesture call, which walks the handler list and calls the matching
 * method on each delegate. While that walk runs, the lock in m_queue makes addDelegate and
 * removeDelegate wait, and the outermost dispatch applies what was queued. The force... methods
 * change the list directly and keep m_index in step with it.
 */
#include "gesture_dispatcher/CCGestureDispatcher.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "gesture_dispatcher/CCGestureHandler.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

CCGestureDispatcher::CCGestureDispatcher()
: m_pDelegates(new CCArray())
{
}

CCGestureDispatcher::~CCGestureDispatcher()
{
    CC_SAFE_RELEASE(m_pDelegates);
}

void CCGestureDispatcher::addDelegate(CCGestureDelegate* pDelegate)
{
    m_queue.addOrQueue(pDelegate, [this](CCGestureDelegate* p) { forceAddDelegate(p); });
}

void CCGestureDispatcher::removeDelegate(CCGestureDelegate* pDelegate)
{
    m_queue.removeOrQueue(pDelegate, [this](CCGestureDelegate* p) { forceRemoveDelegate(p); });
}

// Ignores the lock, so calling it from inside a gesture callback would change the list being
// walked; addDelegate is the entry that waits.
void CCGestureDispatcher::forceAddDelegate(CCGestureDelegate* pDelegate)
{
    if (!ccDispatcherHasRoom(m_pDelegates, m_full, "CCGestureDispatcher")) return;
    CCGestureHandler* pHandler = CCGestureHandler::handlerWithDelegate(pDelegate);
    if (pHandler) {
        m_pDelegates->addObject(pHandler);
        // Noted only once a handler is in the list, because forceRemoveDelegate consults the index
        // before it searches.
        m_index.note(pDelegate);
    }
}

// Ignores the lock too. Taking out entry 0 while the walk stands at i = 0 would move the next
// delegate to 0, and the walk would go on at 1 and miss it.
void CCGestureDispatcher::forceRemoveDelegate(CCGestureDelegate* pDelegate)
{
    if (!m_index.mayHold(pDelegate, {m_pDelegates})) return;
    if (ccRemoveHandlerOfDelegate<CCGestureHandler>(m_pDelegates, pDelegate)) m_index.forget(pDelegate);
}

unsigned int CCGestureDispatcher::removeDelegatesWhere(const std::function<bool(CCObject*)>& leaves)
{
    // Waiting additions go first, or they would join the list when the running dispatch ends. The
    // cast crosses from the delegate interface to the CCObject side of the same object.
    m_queue.cancelAddsWhere([&leaves](CCGestureDelegate* p) { return leaves(dynamic_cast<CCObject*>(p)); });
    return ccRemoveHandlersWhere(m_pDelegates, m_index, m_queue.m_bLocked, leaves,
                                 [this](CCGestureDelegate* p) { m_queue.queueRemove(p); });
}

void CCGestureDispatcher::dispatchGesture(ccGestureMSGType type, CCPoint point1, CCPoint point2,
                                          float value1, float value2)
{
    const bool bTrace = isPluginFlavour();
    if (bTrace) CCLog("dispatchGesture[begin][%d]", m_pDelegates->count());
    // A delegate may let go of delegates or this dispatcher: they are
    // freed when the outermost walk ends. Changes to the list wait for
    // the outermost dispatch's end.
    CCWalkHold dispatching;
    // A dispatch started from a delegate finds true here, puts true back and leaves the queue
    // alone; only the outermost one finds false and applies it.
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
            CCGestureHandler* pHandler = static_cast<CCGestureHandler*>(m_pDelegates->objectAtIndex(i));
            if (!pHandler) {
                break;
            }
            CCGestureDelegate* pDelegate = pHandler->getDelegate();
            if (bTrace) CCLog("dispatchGesture1[end]");
            switch (type) {
            case kGestureDown:
                // The answer is dropped, here and in the other cases: a delegate that returns true
                // does not keep the gesture from those after it.
                pDelegate->onDown(point1);
                break;
            case kGestureFling:
                pDelegate->onFling(point1, point2, value1, value2);
                break;
            case kGestureLongPress:
                pDelegate->onLongPress(point1);
                break;
            case kGestureScroll:
                pDelegate->onScroll(point1, point2, value1, value2);
                break;
            case kGestureShowPress:
                pDelegate->onShowPress(point1);
                break;
            case kGestureSingleTapUp:
                pDelegate->onSingleTapUp(point1);
                break;
            default:
                break;
            }
            if (bTrace) CCLog("dispatchGesture1[end]");
        }
    }

    // The guard above runs only at the end of the function, so the lock is opened here for
    // applyQueued to work on an unlocked list.
    m_queue.m_bLocked = wasLocked;
    if (!wasLocked)
        m_queue.applyQueued([this](CCGestureDelegate* p) { forceRemoveDelegate(p); },
                            [this](CCGestureDelegate* p) { forceAddDelegate(p); });
    if (bTrace) CCLog("dispatchGesture[end]");
}

bool CCGestureDispatcher::onDown(CCPoint point)
{
    // The zero point and values are fillers that the kGestureDown case does not read.
    dispatchGesture(kGestureDown, point, CCPointMake(0, 0), 0, 0);
    // True whatever the delegates answered, and also when none is registered.
    return true;
}

bool CCGestureDispatcher::onFling(CCPoint point1, CCPoint point2, float velocityX, float velocityY)
{
    dispatchGesture(kGestureFling, point1, point2, velocityX, velocityY);
    return true;
}

void CCGestureDispatcher::onLongPress(CCPoint point)
{
    dispatchGesture(kGestureLongPress, point, CCPointMake(0, 0), 0, 0);
}

bool CCGestureDispatcher::onScroll(CCPoint point1, CCPoint point2, float distanceX, float distanceY)
{
    dispatchGesture(kGestureScroll, point1, point2, distanceX, distanceY);
    return true;
}

void CCGestureDispatcher::onShowPress(CCPoint point)
{
    dispatchGesture(kGestureShowPress, point, CCPointMake(0, 0), 0, 0);
}

bool CCGestureDispatcher::onSingleTapUp(CCPoint point)
{
    dispatchGesture(kGestureSingleTapUp, point, CCPointMake(0, 0), 0, 0);
    return true;
}

void CCGestureDispatcher::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pDelegates);
}

NS_CC_END
