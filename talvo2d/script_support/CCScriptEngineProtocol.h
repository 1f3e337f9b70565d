#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCRIPTENGINEPROTOCOL_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCRIPTENGINEPROTOCOL_H

#include "platform/CCPlatformMacros.h"

#include <string>

NS_CC_BEGIN

class CCObject;
class CCNode;
class CCMenuItem;
class CCNotificationCenter;
class CCCallFunc;
class CCLayer;
class CCSet;
class CCTouch;
class CCAcceleration;
class CCScriptValue;

// What getScriptType answers.
enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    // An engine that is told of every destroyed engine object, with or
    // without a script id.
    kScriptTypeAllObjects = 2,
};

// Codes sent with executeNodeEvent.
enum {
    kCCNodeOnEnter = 0,
    kCCNodeOnExit,
    kCCNodeOnEnterTransitionDidFinish,
    kCCNodeOnExitTransitionDidStart,
    kCCNodeOnCleanup,
    kCCNodeOnShow,
    kCCNodeOnDestroy,
};

// Codes sent with the layer touch events.
enum {
    CCTOUCHBEGAN = 0,
    CCTOUCHMOVED,
    CCTOUCHENDED,
    CCTOUCHCANCELLED,
    CCTOUCHSLIDE,
    ccTouchMax,
};

// Codes sent with executeLayerGestureEvent.
enum {
    kCCGestureDown = 1,
    kCCGestureFling,
    kCCGestureLongPress,
    kCCGestureScroll,
    kCCGestureShowPress,
    kCCGestureSingleTapUp,
};

// Codes sent with executeLayerKeypadEvent.
enum {
    kCCKeypadBackClicked = 1,
    kCCKeypadMenuClicked = 2,
};

// The one interface through which native code reaches scripts. Handler
// ids are issued by the engine; 0 means "no handler". The execute
// operations answer the script function's result as an integer (a
// number, or 1/0 for a boolean) and 0 for anything else, an error, or a
// missing handler.
class CC_DLL CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() {}

    virtual int getScriptType() { return kScriptTypeNone; }

    // Called from the destructor of an engine object the script side has
    // seen; only the address and m_nLuaID may be used.
    virtual void removeScriptObjectByCCObject(CCObject* pObj) = 0;

    // Removing an id that is no longer registered must be harmless.
    virtual void removeScriptHandler(int nHandler) { CC_UNUSED_PARAM(nHandler); }
    virtual int reallocateScriptHandler(int nHandler) {
        CC_UNUSED_PARAM(nHandler);
        return -1;
    }

    virtual int executeString(const char* codes) = 0;
    virtual int executeScriptFile(const char* filename) = 0;
    virtual int executeGlobalFunction(const char* functionName) = 0;

    virtual int executeNodeEvent(CCNode* pNode, int nAction) = 0;
    virtual int executeMenuItemEvent(CCMenuItem* pMenuItem) = 0;
    // The notification centre posts one call per matching script
    // observer; during the call CCNotificationCenter::getScriptHandler()
    // (and getObserverHandlerByName of the posted name) answer that
    // observer's own handler id.
    virtual int executeNotificationEvent(CCNotificationCenter* pNotificationCenter, const char* pszName) = 0;
    virtual int executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget = nullptr) = 0;
    virtual int executeSchedule(int nHandler, float dt, CCNode* pNode = nullptr) = 0;

    virtual int executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches) = 0;
    virtual int executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch) = 0;
    virtual int executeLayerGestureEvent(CCLayer* pLayer, int eventType, CCScriptValue* pArgs) = 0;
    virtual int executeLayerKeypadEvent(CCLayer* pLayer, int eventType) = 0;
    virtual int executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue) = 0;

    virtual int executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource = nullptr,
                             const char* pEventSourceClassName = nullptr) = 0;

    // True when the engine took the assertion over (inside a script call
    // it raises a script error carrying the message).
    virtual bool handleAssert(const char* msg) = 0;

    // Where the script that called into the engine is, as its messages
    // name it ("7301/star.qjm:12"); "" outside a script call.
    virtual std::string scriptPosition() { return ""; }

    // An engine assertion met outside every script call while the engine
    // works for the playing package: true when that package is stopped
    // over it (its work then ends at the nearest landing, as a panic's
    // does); false when no package plays, and the assertion is the
    // process's own.
    virtual bool stopPackageForAssertion(const std::string& message) { return false; }

    virtual int executeScriptFunctionByHandler(int nHandler, CCScriptValue** pArgs, int nArgs) = 0;
};

NS_CC_END

#endif
