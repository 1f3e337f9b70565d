#ifndef SCRIPTING_LUA_EVENTS_LUAMENUITEMEVENT_H
#define SCRIPTING_LUA_EVENTS_LUAMENUITEMEVENT_H

// The menu family's event call: a tapped item calls its tap handler with
// the item's tag and the item. The family's package file includes this
// header ($#include), so the call is installed exactly when the family's
// bindings are part of the package.

#include "CCLuaEngine.h"
#include "menu_nodes/CCMenuItem.h"

namespace talvo_lua_events {

inline int menuItemEvent(talvo2d::CCLuaStack* stack, talvo2d::CCMenuItem* item)
{
    const int handler = item->getScriptTapHandler();
    if (!handler) return 0;
    stack->pushInt(item->getTag());
    stack->pushCCObject(item, "CCMenuItem");
    return stack->executeFunctionByHandler(handler, 2);
}

static const bool kMenuItemEventInstalled = (talvo2d::CCLuaEngine::setMenuItemEventCall(&menuItemEvent), true);

}  // namespace talvo_lua_events

#endif
