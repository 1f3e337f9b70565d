#ifndef SCRIPTING_LUA_CCLUAENGINE_H
#define SCRIPTING_LUA_CCLUAENGINE_H

// The process's script engine: turns engine events into calls of Lua
// handlers through its stack.

#include "CCLuaStack.h"
#include "script_support/CCScriptEngineProtocol.h"

NS_CC_BEGIN

class CCLuaEngine : public CCScriptEngineProtocol {
public:
    static CCLuaEngine* defaultEngine();
    virtual ~CCLuaEngine();

    CCLuaStack* getLuaStack() { return m_pLuaStack; }

    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByCCObject(CCObject* pObj) override;
    void removeScriptHandler(int nHandler) override;
    int reallocateScriptHandler(int nHandler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    int executeNodeEvent(CCNode* pNode, int nAction) override;
    int executeMenuItemEvent(CCMenuItem* pMenuItem) override;
    int executeNotificationEvent(CCNotificationCenter* pNotificationCenter, const char* pszName) override;
    int executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget = nullptr) override;
    int executeSchedule(int nHandler, float dt, CCNode* pNode = nullptr) override;
    int executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches) override;
    int executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch) override;
    int executeLayerGestureEvent(CCLayer* pLayer, int eventType, CCScriptValue* pArgs) override;
    int executeLayerKeypadEvent(CCLayer* pLayer, int eventType) override;
    int executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue) override;
    int executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource = nullptr,
                     const char* pEventSourceClassName = nullptr) override;
    bool handleAssert(const char* msg) override;
    int executeScriptFunctionByHandler(int nHandler, CCScriptValue** pArgs, int nArgs) override;

    // Events of engine families whose bindings are optional (menu items,
    // call-function actions). A family is present when its package file
    // is in the package's master list; that file includes the family's
    // event header (events/), which installs the call when the package
    // is linked. Without it the event calls nothing and returns 0.
    typedef int (*MenuItemEventCall)(CCLuaStack* stack, CCMenuItem* item);
    typedef int (*CallFuncEventCall)(CCLuaStack* stack, CCCallFunc* action, CCObject* target);
    static void setMenuItemEventCall(MenuItemEventCall call);
    static void setCallFuncEventCall(CallFuncEventCall call);

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);
    virtual int executeFileFunction(const char* file, const char* function, CCScriptValue* args);
    virtual int executeFileFunction(const char* file, const char* function, const char* arg);

protected:
    CCLuaEngine();
    bool init();

    CCLuaStack* m_pLuaStack;

private:
    static CCLuaEngine* m_defaultEngine;
    static MenuItemEventCall s_menuItemEventCall;
    static CallFuncEventCall s_callFuncEventCall;
};

NS_CC_END

#endif
