#ifndef SCRIPTING_LUA_EVENTS_LUACALLFUNCEVENT_H
#define SCRIPTING_LUA_EVENTS_LUACALLFUNCEVENT_H

// The call-function actions' event call: the action's handler gets the
// target node, when there is one. The actions' package file includes this
// header ($#include), so the call is installed exactly when the family's
// bindings are part of the package.

#include "CCLuaEngine.h"
#include "actions/CCActionInstant.h"

namespace talvo_lua_events {

inline int callFuncEvent(talvo2d::CCLuaStack* stack, talvo2d::CCCallFunc* action, talvo2d::CCObject* target)
{
    const int handler = action->getScriptHandler();
    if (!handler) return 0;
    if (target) stack->pushCCObject(target, "CCNode");
    return stack->executeFunctionByHandler(handler, target ? 1 : 0);
}

static const bool kCallFuncEventInstalled = (talvo2d::CCLuaEngine::setCallFuncEventCall(&callFuncEvent), true);

}  // namespace talvo_lua_events

#endif
