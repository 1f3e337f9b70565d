#ifndef TALVO2D_KEYPAD_DISPATCHER_CCKEYPADDISPATCHER_H
#define TALVO2D_KEYPAD_DISPATCHER_CCKEYPADDISPATCHER_H

#include "cocoa/CCObject.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "support/DispatcherLists.h"

NS_CC_BEGIN

class CCArray;
class CCKeypadHandler;

typedef int ccKeypadMSGType;

enum {
    kTypeBackClicked = 1,
    kTypeMenuClicked = 2,
};

// Sends back and menu key messages to every registered delegate in
// registration order; changes asked for during a dispatch wait for its
// end, removals before additions.
class CC_DLL CCKeypadDispatcher : public CCObject {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCKeypadDispatcher();
    virtual ~CCKeypadDispatcher();

    void addDelegate(CCKeypadDelegate* pDelegate);
    void removeDelegate(CCKeypadDelegate* pDelegate);
    void forceAddDelegate(CCKeypadDelegate* pDelegate);
    void forceRemoveDelegate(CCKeypadDelegate* pDelegate);
    // Takes out every delegate whose object leaves(object) says goes (a
    // stopped package's, wherever its layers are), queued additions too;
    // answers how many entries went.
    unsigned int removeDelegatesWhere(const std::function<bool(CCObject*)>& leaves);

    bool dispatchKeypadMSG(ccKeypadMSGType nMsgType);

protected:
    CCArray* m_pDelegates;
    // m_bLocked while a dispatch runs, and what it queued.
    DelegateChangeQueue<CCKeypadDelegate, CCKeypadDelegate> m_queue;
    // Says once that the list is full, until it has room again.
    BoundRefusal m_full{};
    DelegateIndex<CCKeypadHandler, CCKeypadDelegate> m_index;
};

NS_CC_END

#endif
