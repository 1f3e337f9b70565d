#ifndef TALVO2D_GESTURE_DISPATCHER_CCGESTUREDISPATCHER_H
#define TALVO2D_GESTURE_DISPATCHER_CCGESTUREDISPATCHER_H

#include "cocoa/CCObject.h"
#include "gesture_dispatcher/CCGestureDelegate.h"
#include "support/DispatcherLists.h"

NS_CC_BEGIN

class CCArray;
class CCGestureHandler;

// Passes every gesture it receives to all registered delegates in
// registration order. Registrations made during a dispatch wait until
// it ends; removals are applied before additions.
class CC_DLL CCGestureDispatcher : public CCObject, public CCGestureDelegate {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCGestureDispatcher();
    virtual ~CCGestureDispatcher();

    void addDelegate(CCGestureDelegate* pDelegate);
    void removeDelegate(CCGestureDelegate* pDelegate);
    void forceAddDelegate(CCGestureDelegate* pDelegate);
    void forceRemoveDelegate(CCGestureDelegate* pDelegate);
    // Takes out every delegate whose object leaves(object) says goes (a
    // stopped package's, wherever its layers are), queued additions too;
    // answers how many entries went.
    unsigned int removeDelegatesWhere(const std::function<bool(CCObject*)>& leaves);

    void dispatchGesture(ccGestureMSGType type, CCPoint point1, CCPoint point2, float value1, float value2);

    virtual bool onDown(CCPoint point) override;
    virtual bool onFling(CCPoint point1, CCPoint point2, float velocityX, float velocityY) override;
    virtual void onLongPress(CCPoint point) override;
    virtual bool onScroll(CCPoint point1, CCPoint point2, float distanceX, float distanceY) override;
    virtual void onShowPress(CCPoint point) override;
    virtual bool onSingleTapUp(CCPoint point) override;

protected:
    CCArray* m_pDelegates;
    // m_bLocked while a dispatch runs, and what it queued.
    DelegateChangeQueue<CCGestureDelegate, CCGestureDelegate> m_queue;
    // Says once that the list is full, until it has room again.
    BoundRefusal m_full{};
    DelegateIndex<CCGestureHandler, CCGestureDelegate> m_index;
};

NS_CC_END

#endif
