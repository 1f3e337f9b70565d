#ifndef TALVO2D_TOUCH_DISPATCHER_CCTOUCHDISPATCHER_H
#define TALVO2D_TOUCH_DISPATCHER_CCTOUCHDISPATCHER_H

#include "cocoa/CCObject.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "support/DispatcherLists.h"
#include "touch_dispatcher/EGLTouchDelegate.h"

NS_CC_BEGIN

class CCArray;
class CCSet;
class CCEvent;
class CCTouchDelegate;
class CCTouchHandler;

// Phases, used as the index passed to touches(): CCTOUCHBEGAN,
// CCTOUCHMOVED, CCTOUCHENDED and CCTOUCHCANCELLED (the same codes the
// layers send to scripts).
static const unsigned int kCCTouchPhaseCount = 4;

struct ccTouchHandlerHelperData {
    int m_type;
};

// Delivers each phase's touches to targeted delegates (one touch at a
// time, claim and swallow) and then to standard delegates (the set that
// is left), each list in ascending priority. Changes asked for while a
// dispatch runs are queued and applied when it ends: removals, then
// additions, then the removal of everything.
class CC_DLL CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTouchDispatcher();
    virtual ~CCTouchDispatcher();

    bool init();

    bool isDispatchEvents() { return m_bDispatchEvents; }
    void setDispatchEvents(bool bDispatchEvents) { m_bDispatchEvents = bDispatchEvents; }

    void addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority);
    void addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches);
    void removeDelegate(CCTouchDelegate* pDelegate);
    void removeAllDelegates();
    void setPriority(int nPriority, CCTouchDelegate* pDelegate);

    void touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex);

    virtual void touchesBegan(CCSet* touches, CCEvent* pEvent) override;
    virtual void touchesMoved(CCSet* touches, CCEvent* pEvent) override;
    virtual void touchesEnded(CCSet* touches, CCEvent* pEvent) override;
    virtual void touchesCancelled(CCSet* touches, CCEvent* pEvent) override;
    virtual void sliedScreenByTouches(CCSet* touches, CCEvent* pEvent) override;

    CCTouchHandler* findHandler(CCTouchDelegate* pDelegate);
    CCTouchHandler* findHandler(CCArray* pArray, CCTouchDelegate* pDelegate);

    void forceAddHandler(CCTouchHandler* pHandler, CCArray* pArray);
    void forceRemoveDelegate(CCTouchDelegate* pDelegate);
    void forceRemoveAllDelegates();
    // Takes out every delegate whose object leaves(object) says goes (a
    // stopped package's, wherever its layers are), queued additions too;
    // answers how many entries went.
    unsigned int removeDelegatesWhere(const std::function<bool(CCObject*)>& leaves);
    void rearrangeHandlers(CCArray* pArray);
    // The handlers registered now, each list by priority: the host takes
    // a copy before a package plays and puts it back after.
    CCArray* getTargetedHandlers() { return m_pTargetedHandlers; }
    CCArray* getStandardHandlers() { return m_pStandardHandlers; }

protected:
    // Registers at once, or queues while a dispatch runs.
    void addHandler(CCTouchHandler* pHandler, CCArray* pArray);
    // Applies what was queued during a dispatch, in the fixed order.
    void applyQueuedChanges();

    CCArray* m_pTargetedHandlers;
    CCArray* m_pStandardHandlers;
    // m_bLocked while a dispatch runs; queued handlers (which carry their
    // priority and kind) and removed delegates.
    DelegateChangeQueue<CCTouchHandler, CCTouchDelegate> m_queue;
    // removeAllDelegates (or init) asked for during a dispatch; applied
    // after the queued removals and additions.
    bool m_bToQuit;
    bool m_bDispatchEvents;
    // Says once that a list is full, until it has room again.
    BoundRefusal m_full{};
    DelegateIndex<CCTouchHandler, CCTouchDelegate> m_index;
    ccTouchHandlerHelperData m_sHandlerHelperData[kCCTouchPhaseCount];
};

NS_CC_END

#endif
