/*
 * Turns engine events into calls of Lua handlers on one CCLuaStack. An event method takes or looks
 * up a handler id, pushes the arguments in the order the script receives them, calls the handler
 * with their number, and cleans the stack after reading the result. A missing node or handler
 * mostly means a return of 0 before anything is pushed. init() has to come first, since it makes
 * the stack that these methods use unchecked. The executeFileFunction() pair instead runs a script
 * file and then a global function under one deadline.
 */
#include "CCLuaEngine.h"

#include "lua.hpp"

#include "LuaBudget.h"
#include "LuaDoor.h"

#include "platform/CCCommon.h"
#include "script_support/CCScriptSupport.h"
#include "script_support/CCScriptValue.h"

#include "cocoa/CCSet.h"
#include "platform/CCAccelerometerDelegate.h"
#include "support/CCNotificationCenter.h"
#include "touch_dispatcher/CCTouch.h"

#include "base_nodes/CCNode.h"
#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "menu_nodes/CCMenuItem.h"

NS_CC_BEGIN

CCLuaEngine* CCLuaEngine::m_defaultEngine = nullptr;


CCLuaEngine* CCLuaEngine::defaultEngine()
{
    // Made on first use. The destructor resets the pointer, so a call after the engine was
    // destroyed makes a new one with a fresh stack.
    if (!m_defaultEngine) {
        m_defaultEngine = new CCLuaEngine();
        m_defaultEngine->init();
    }
    return m_defaultEngine;
}

CCLuaEngine::CCLuaEngine() : m_pLuaStack(nullptr) {}

CCLuaEngine::~CCLuaEngine()
{
    CCLogTrace("---- ~CCLuaEngine");
    // The package's interpreter closes with its engine, wherever the
    // stack object itself goes (a pool may still list it): its finalizers
    // run inside the stop that removed the engine, never later.
    if (m_pLuaStack) m_pLuaStack->close();
    CC_SAFE_RELEASE(m_pLuaStack);
    // Only the default engine clears the pointer; destroying another instance must leave the
    // default one reachable.
    if (m_defaultEngine == this) m_defaultEngine = nullptr;
}

bool CCLuaEngine::init()
{
    m_pLuaStack = CCLuaStack::create();
    // The engine's own reference, given back in the destructor. Without it the stack would go when
    // the autorelease pool drains.
    m_pLuaStack->retain();
    return true;
}

void CCLuaEngine::removeScriptObjectByCCObject(CCObject* pObj)
{
    m_pLuaStack->removeScriptObjectByCCObject(pObj);
}

void CCLuaEngine::removeScriptHandler(int nHandler)
{
    m_pLuaStack->removeScriptHandler(nHandler);
}

int CCLuaEngine::reallocateScriptHandler(int nHandler)
{
    int ret = m_pLuaStack->reallocateScriptHandler(nHandler);
    // Here and in the methods below, the result is held in a local so that the stack can be
    // cleaned before returning.
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeString(const char* codes)
{
    int ret = m_pLuaStack->executeString(codes);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeScriptFile(const char* filename)
{
    int ret = m_pLuaStack->executeScriptFile(filename);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeGlobalFunction(const char* functionName)
{
    int ret = m_pLuaStack->executeGlobalFunction(functionName);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeNodeEvent(CCNode* pNode, int nAction)
{
    // Indexed by nAction, so the order is fixed: 0 sends "enter", 4 sends "cleanup" and 6 sends
    // "destroy". A new name needs the upper bound in the test below raised with it.
    static const char* const kNames[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart",
                                         "cleanup", "show", "destroy"};
    if (!pNode) return 0;
    const int handler = pNode->getScriptHandler();
    if (!handler || nAction < 0 || nAction > 6) return 0;
    m_pLuaStack->pushString(kNames[nAction]);
    int ret = m_pLuaStack->executeFunctionByHandler(handler, 1);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeMenuItemEvent(CCMenuItem* pMenuItem)
{
    // A tapped item calls its tap handler with the item's tag and the item.
    if (!pMenuItem) return 0;
    const int handler = pMenuItem->getScriptTapHandler();
    if (!handler) return 0;
    m_pLuaStack->pushInt(pMenuItem->getTag());
    // The class name passed is "CCMenuItem" whatever the item's own class is.
    m_pLuaStack->pushCCObject(pMenuItem, "CCMenuItem");
    int ret = m_pLuaStack->executeFunctionByHandler(handler, 2);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeNotificationEvent(CCNotificationCenter* pNotificationCenter, const char* pszName)
{
#if 1
    if (!pNotificationCenter) return 0;
    // The handler is found by the notification's name and is told nothing but that name.
    const int handler = pNotificationCenter->getObserverHandlerByName(pszName);
    if (!handler) return 0;
    m_pLuaStack->pushString(pszName);
    int ret = m_pLuaStack->executeFunctionByHandler(handler, 1);
    m_pLuaStack->clean();
    return ret;
#else
    return 0;
#endif
}

int CCLuaEngine::executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget)
{
    // The action's handler gets the target node, when there is one.
    if (!pAction) return 0;
    const int handler = pAction->getScriptHandler();
    if (!handler) return 0;
    if (pTarget) m_pLuaStack->pushCCObject(pTarget, "CCNode");
    // The count must match what was pushed: one with a target, none without.
    int ret = m_pLuaStack->executeFunctionByHandler(handler, pTarget ? 1 : 0);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeSchedule(int nHandler, float dt, CCNode* pNode)
{
    if (!nHandler) return 0;
    m_pLuaStack->pushFloat(dt);
    int ret = m_pLuaStack->executeFunctionByHandler(nHandler, 1);
    m_pLuaStack->clean();
    return ret;
}

static const char* touchEventName(int eventType)
{
    static const char* const kNames[] = {"began", "moved", "ended", "cancelled", "slidescreen"};
    // Types 0 to 4 have a name; 5 or -1 gives null, on which both touch methods return before they
    // push anything.
    return eventType >= 0 && eventType <= 4 ? kNames[eventType] : nullptr;
}

static CCPoint touchPoint(CCTouch* touch, int eventType)
{
    // A slide reports how far it went, not where it is, so its offsets are passed as they are.
    // Other touches give their place in the view, converted to GL coordinates by the director.
    if (eventType == CCTOUCHSLIDE) {
        SlideScreen slide = touch->getSlideScreenInfo();
        return CCPoint(slide.m_offsetX, slide.m_offsetY);
    }
    return CCDirector::sharedDirector()->convertToGL(touch->getLocationInView());
}

int CCLuaEngine::executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches)
{
    if (!pLayer) return 0;
    CCTouchScriptHandlerEntry* entry = pLayer->getScriptTouchHandlerEntry();
    const char* name = touchEventName(eventType);
    if (!entry || !entry->getHandler() || !name) return 0;
    m_pLuaStack->pushString(name);
    lua_State* L = m_pLuaStack->getLuaState();
    // The touches go into one flat array, three entries each: x, y and id. Two touches with ids 0
    // and 1 fill keys 1 to 6 as x, y, 0, x, y, 1, so the second touch starts at key 4. A null or
    // empty set still passes an empty table, which is why the handler is called with two arguments
    // in either case.
    lua_newtable(L);
    int key = 1;
    if (pTouches) {
        for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
            CCTouch* touch = static_cast<CCTouch*>(*it);
            CCPoint pt = touchPoint(touch, eventType);
            lua_pushnumber(L, pt.x);
            // The value is on top and the table just below it at -2; the store pops the value, so
            // the table is on top again for the next one.
            lua_rawseti(L, -2, key++);
            lua_pushnumber(L, pt.y);
            lua_rawseti(L, -2, key++);
            lua_pushinteger(L, touch->getID());
            lua_rawseti(L, -2, key++);
        }
    }
    int ret = m_pLuaStack->executeFunctionByHandler(entry->getHandler(), 2);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch)
{
    if (!pLayer || !pTouch) return 0;
    CCTouchScriptHandlerEntry* entry = pLayer->getScriptTouchHandlerEntry();
    const char* name = touchEventName(eventType);
    if (!entry || !entry->getHandler() || !name) return 0;
    m_pLuaStack->pushString(name);
    CCPoint pt = touchPoint(pTouch, eventType);
    // Unlike the method for several touches, this one passes x and y as arguments of their own and
    // leaves out the touch id.
    m_pLuaStack->pushFloat(pt.x);
    m_pLuaStack->pushFloat(pt.y);
    int ret = m_pLuaStack->executeFunctionByHandler(entry->getHandler(), 3);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeLayerGestureEvent(CCLayer* pLayer, int eventType, CCScriptValue* pArgs)
{
    // Gesture types start at 1, so slot 0 is a filler that the range test below keeps out of
    // reach.
    static const char* const kNames[] = {nullptr, "down", "fling", "longpress", "scroll", "showpress",
                                         "singletapup"};
    if (!pLayer || eventType < 1 || eventType > 6) return 0;
    CCScriptHandlerEntry* entry = pLayer->getScriptGestureHandlerEntry();
    if (!entry || !entry->getHandler()) return 0;
    m_pLuaStack->pushString(kNames[eventType]);
    m_pLuaStack->pushCCScriptValue(pArgs);
    int ret = m_pLuaStack->executeFunctionByHandler(entry->getHandler(), 2);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeLayerKeypadEvent(CCLayer* pLayer, int eventType)
{
    if (!pLayer) return 0;
    // Any other key type leaves the name null, and the method returns 0 without calling the
    // handler.
    const char* name = eventType == kCCKeypadBackClicked ? "backClicked"
                     : eventType == kCCKeypadMenuClicked ? "menuClicked" : nullptr;
    CCScriptHandlerEntry* entry = pLayer->getScriptKeypadHandlerEntry();
    if (!entry || !entry->getHandler() || !name) return 0;
    m_pLuaStack->pushString(name);
    int ret = m_pLuaStack->executeFunctionByHandler(entry->getHandler(), 1);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue)
{
    if (!pLayer || !pAccelerationValue) return 0;
    CCScriptHandlerEntry* entry = pLayer->getScriptAccelerateHandlerEntry();
    if (!entry || !entry->getHandler()) return 0;
    // The script gets x, y, z and the timestamp as four separate numbers in this order, not as a
    // table.
    m_pLuaStack->pushFloat(static_cast<float>(pAccelerationValue->x));
    m_pLuaStack->pushFloat(static_cast<float>(pAccelerationValue->y));
    m_pLuaStack->pushFloat(static_cast<float>(pAccelerationValue->z));
    m_pLuaStack->pushFloat(static_cast<float>(pAccelerationValue->timestamp));
    int ret = m_pLuaStack->executeFunctionByHandler(entry->getHandler(), 4);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource,
                              const char* pEventSourceClassName)
{
    m_pLuaStack->pushString(pEventName);
    // With a source the handler gets the event name and the object, without one just the name. A
    // source given without a class name is pushed as a "CCObject".
    if (pEventSource)
        m_pLuaStack->pushCCObject(pEventSource, pEventSourceClassName ? pEventSourceClassName : "CCObject");
    int ret = m_pLuaStack->executeFunctionByHandler(nHandler, pEventSource ? 2 : 1);
    m_pLuaStack->clean();
    return ret;
}

bool CCLuaEngine::handleAssert(const char* msg)
{
    bool ret = m_pLuaStack->handleAssert(msg);
    m_pLuaStack->clean();
    return ret;
}

// The door's running thread: asked of an engine being removed as well
// (a warning written by a finalizer during its interpreter's close), when
// its stack object may be gone already.
std::string CCLuaEngine::scriptPosition() { return talvo_lua::LuaDoor::scriptPosition(); }

bool CCLuaEngine::stopPackageForAssertion(const std::string& message)
{
    // Only a package's interpreter has a budget; a closing one is past
    // stopping, and its close lands its own errors.
    talvo_lua::LuaBudget* budget = m_pLuaStack ? talvo_lua::LuaBudget::of(m_pLuaStack->getLuaState()) : nullptr;
    if (!budget || budget->closing()) return false;
    // A package that is already stopped keeps its first reason, and the answer is still true.
    // False means that there was nothing to stop: no stack, no budget, or an interpreter that is
    // closing.
    if (!budget->stopped()) budget->stop("an engine assertion met while the engine worked for it: " + message);
    return true;
}

int CCLuaEngine::executeScriptFunctionByHandler(int nHandler, CCScriptValue** pArgs, int nArgs)
{
    // A null array with a positive count pushes nothing, so the handler
    // is called with no arguments.
    int pushed = 0;
    if (pArgs && nArgs > 0) {
        for (int i = 0; i < nArgs; ++i) {
            CCLogTrace("[CCLuaEngine] argument %d", i);
            if (pArgs[i]) pArgs[i]->dump();
            m_pLuaStack->pushCCScriptValue(pArgs[i]);
            // Only what was really pushed is counted. For the values a, null, b the count is 2 and
            // b arrives as the second argument, so a null moves the later ones forward.
            if (pArgs[i]) ++pushed;
        }
    }
    int ret = m_pLuaStack->executeFunctionByHandler(nHandler, pushed);
    m_pLuaStack->clean();
    return ret;
}

void CCLuaEngine::addSearchPath(const char* path)
{
    m_pLuaStack->addSearchPath(path);
}

void CCLuaEngine::addLuaLoader(lua_CFunction func)
{
    m_pLuaStack->addLuaLoader(func);
}

// A package's start (its scene controller file, then the entry function)
// runs under one deadline, the set-up limit, rather than two call limits:
// one door spans both calls, each of which opens its own inside it.
static double setupSeconds(lua_State* L)
{
    // A state without a budget has no set-up limit of its own, and 0 is handed to the door.
    talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L);
    return budget ? budget->limits().setupSeconds : 0;
}

int CCLuaEngine::executeFileFunction(const char* file, const char* function, CCScriptValue* args)
{
    lua_State* L = m_pLuaStack->getLuaState();
    // A local object, so the door stays open until the function returns and spans the file, the
    // lookup, the call and the cleaning.
    talvo_lua::LuaDoor door(L, setupSeconds(L));
    m_pLuaStack->executeEngineScriptFile(file);
    // The file runs first, so that a global it defines can be found. The function must be on the
    // stack before its arguments, because a Lua call expects it below them.
    m_pLuaStack->getGlobal(function);
    int n = 0;
    if (args) {
        const int count = static_cast<int>(args->count());
        for (int i = 0; i < count; ++i) {
            CCLogTrace("[CCLuaEngine] argument %d", i);
            CCScriptValue* v = args->getValueByIndex(i);
            if (v) v->dump();
            m_pLuaStack->pushCCScriptValue(v);
            // A missing element pushes nothing; the call takes what was pushed.
            if (v) ++n;
        }
    }
    int ret = m_pLuaStack->executeFunction(n);
    m_pLuaStack->clean();
    return ret;
}

int CCLuaEngine::executeFileFunction(const char* file, const char* function, const char* arg)
{
    lua_State* L = m_pLuaStack->getLuaState();
    talvo_lua::LuaDoor door(L, setupSeconds(L));
    m_pLuaStack->executeEngineScriptFile(file);
    m_pLuaStack->getGlobal(function);
    int n = 0;
    // Null calls the function with no arguments, while an empty string is still passed as one.
    if (arg) {
        m_pLuaStack->pushString(arg);
        n = 1;
    }
    int ret = m_pLuaStack->executeFunction(n);
    m_pLuaStack->clean();
    return ret;
}

NS_CC_END
