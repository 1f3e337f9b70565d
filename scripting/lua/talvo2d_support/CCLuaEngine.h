/*
 * Joins the engine's script protocol to a CCLuaStack, which does the actual loading and calling.
 * Callers get the object from a static accessor, as the constructor and init are protected. Events
 * arrive with a handler id or with the engine object they concern.
 */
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

    // The pointer is lent without a retain. Handler calls such as
    // CCLuaStack::executeFunctionByHandler end by emptying the Lua stack, so values left there do
    // not survive them.
    CCLuaStack* getLuaStack() { return m_pLuaStack; }

    int getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByCCObject(CCObject* pObj) override;
    void removeScriptHandler(int nHandler) override;
    // CCLuaStack registers the same function under a further id, or answers -1 if the id names no
    // function or the package was stopped.
    int reallocateScriptHandler(int nHandler) override;
    // In CCLuaStack a returned 2.9 becomes 2 and true becomes 1; nil and a failed call both give
    // 0.
    int executeString(const char* codes) override;
    // CCLuaStack answers with a status here: 0 once the file ran, 1 on any error.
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
    std::string scriptPosition() override;
    bool stopPackageForAssertion(const std::string& message) override;
    int executeScriptFunctionByHandler(int nHandler, CCScriptValue** pArgs, int nArgs) override;

    virtual void addSearchPath(const char* path);
    // CCLuaStack inserts at slot 2 of package.loaders and shifts the rest up, so the loader added
    // last is asked before those added earlier.
    virtual void addLuaLoader(lua_CFunction func);
    // The host's entry into a package: runs the engine's script file (the
    // shared scene controller, given the trace line; see
    // CCLuaStack::executeEngineScriptFile), then its global function.
    virtual int executeFileFunction(const char* file, const char* function, CCScriptValue* args);
    virtual int executeFileFunction(const char* file, const char* function, const char* arg);

protected:
    CCLuaEngine();
    bool init();

    CCLuaStack* m_pLuaStack;

private:
    static CCLuaEngine* m_defaultEngine;
};

NS_CC_END

#endif
