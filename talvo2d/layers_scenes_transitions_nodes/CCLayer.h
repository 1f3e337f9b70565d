#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYER_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCLAYER_H

#include "base_nodes/CCNode.h"
#include "gesture_dispatcher/CCGestureDelegate.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "platform/CCAccelerometerDelegate.h"
#include "touch_dispatcher/CCTouchDelegate.h"

#include <string>

NS_CC_BEGIN

class CCScriptHandlerEntry;
class CCTouchScriptHandlerEntry;
class CCScriptValue;

// A fixed underlying type: scripts pass any number, and setTouchMode must
// be able to hold and refuse one that is neither mode.
typedef enum : int {
    kCCTouchesAllAtOnce = 0,
    kCCTouchesOneByOne = 1,
} ccTouchesMode;

// The node that receives input: touches, accelerometer samples, the back
// and menu keys, slides and gestures. It registers with the director's
// dispatchers only while running and only for what is enabled, and hands
// everything to its script handlers; a layer without a script type can
// offer its touches to its children instead.
class CC_DLL CCLayer : public CCNode, public CCTouchDelegate, public CCAccelerometerDelegate,
                       public CCKeypadDelegate, public CCGestureDelegate {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCLayer();
    virtual ~CCLayer();

    virtual bool init() override;
    static CCLayer* create();

    virtual void onEnter() override;
    virtual void onExit() override;
    virtual void onEnterTransitionDidFinish() override;
    virtual void visit() override;

    virtual bool nodeTouchBegan(CCTouch* pTouch) override;
    virtual bool nodeTouchMoved(CCTouch* pTouch) override;
    virtual bool nodeTouchEnded(CCTouch* pTouch) override;
    virtual bool nodeTouchesBegan(CCSet* pTouches) override;
    virtual bool nodeTouchesMoved(CCSet* pTouches) override;
    virtual bool nodeTouchesEnded(CCSet* pTouches) override;

    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccSlideScreenByTouch(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) override;
    virtual void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) override;
    virtual void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) override;
    virtual void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) override;
    virtual void ccSlideScreenByTouches(CCSet* pTouches, CCEvent* pEvent) override;

    virtual void didAccelerate(CCAcceleration* pAccelerationValue) override;

    virtual void registerWithTouchDispatcher();
    virtual void registerScriptTouchHandler(int nHandler, bool bIsMultiTouches = false, int nPriority = 0,
                                            bool bSwallowsTouches = false);
    virtual void unregisterScriptTouchHandler();

    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool value);
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool value);
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool value);
    virtual void keyBackClicked() override;
    virtual void keyMenuClicked() override;

    virtual bool onDown(CCPoint point) override;
    virtual bool onFling(CCPoint point1, CCPoint point2, float velocityX, float velocityY) override;
    virtual void onLongPress(CCPoint point) override;
    virtual bool onScroll(CCPoint point1, CCPoint point2, float distanceX, float distanceY) override;
    virtual void onShowPress(CCPoint point) override;
    virtual bool onSingleTapUp(CCPoint point) override;

    void setChildrenTouchEnabled(bool value) { m_bChildrenTouchEnabled = value; }
    bool getChildrenTouchEnabled() { return m_bChildrenTouchEnabled; }

    bool isGestureEnabled() { return m_bGestureEnabled; }
    void setGestureEnabled(bool value);

    void registerScriptKeypadHandler(int nHandler);
    void unregisterScriptKeypadHandler();
    void registerScriptAccelerateHandler(int nHandler);
    void unregisterScriptAccelerateHandler();
    void registerScriptGestureHandler(int nHandler);
    void unregisterScriptGestureHandler();

    CCTouchScriptHandlerEntry* getScriptTouchHandlerEntry() { return m_pScriptTouchHandlerEntry; }
    CCScriptHandlerEntry* getScriptKeypadHandlerEntry() { return m_pScriptKeypadHandlerEntry; }
    CCScriptHandlerEntry* getScriptAccelerateHandlerEntry() { return m_pScriptAccelerateHandlerEntry; }
    CCScriptHandlerEntry* getScriptGestureHandlerEntry() { return m_pScriptGestureHandlerEntry; }

    int excuteScriptTouchHandler(int nEventType, CCTouch* pTouch);
    int excuteScriptTouchHandler(int nEventType, CCSet* pTouches);
    int excuteScriptGestureHandler(int nEventType, CCScriptValue* pValue);

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;
    bool m_bGestureEnabled;

private:
    CCTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry;
    CCScriptHandlerEntry* m_pScriptKeypadHandlerEntry;
    CCScriptHandlerEntry* m_pScriptAccelerateHandlerEntry;
    CCScriptHandlerEntry* m_pScriptGestureHandlerEntry;

    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
    bool m_bChildrenTouchEnabled;
    // The package's line that registered the script's touch handler, until
    // the first frame that draws the layer has said whether it hears
    // touches ("" once said, or for the shared scripts' layers).
    std::string m_strTouchHandlerAt;

    bool hasScriptType() const;
};

NS_CC_END

#endif
