#ifndef SCRIPTING_LUA_ADAPTERS_LUAMENUADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAMENUADAPTERS_H

// Menu item factories as scripts call them. The engine refuses an empty
// text and an image that already has a parent while it initialises the
// new item; inside a script call that refusal unwinds past the factory and
// the half-made item would be lost. The same checks come first here, with
// the engine's texts.

#include "lua.hpp"
#include "tolua++.h"

#include "LuaRefusal.h"

#include "menu_nodes/CCMenuItem.h"

namespace talvo_lua_menus {

using namespace talvo2d;

inline void refuseText(lua_State* L, const char* value, const char* message)
{
    if (!value || !*value) {
        talvo_lua::raiseRefusal(L, message);  // door: a menu's items refused, on the script's call
    }
}

inline CCMenuItemFont* fontItemCreate(const char* value, lua_State* L)
{
    refuseText(L, value, "Value length must be greater than 0");
    return CCMenuItemFont::create(value);
}

inline CCMenuItemAtlasFont* atlasFontItemCreate(const char* value, const char* charMapFile, int itemWidth,
                                                int itemHeight, char startCharMap, lua_State* L)
{
    refuseText(L, value, "value length must be greater than 0");
    return CCMenuItemAtlasFont::create(value, charMapFile, itemWidth, itemHeight, startCharMap);
}

// Each image becomes a child of the item: it must have no parent yet.
inline CCMenuItemSprite* spriteItemCreate(CCNode* normal, CCNode* selected, CCNode* disabled, lua_State* L)
{
    CCNode* images[] = {normal, selected, disabled};
    for (int i = 0; i < 3; ++i) {
        if (!images[i]) continue;
        if (images[i]->ownParent()) {
            talvo_lua::raiseRefusal(L, "CCMenuItemSprite: the image is already a child of a node");  // door: a menu's items refused, on the script's call
        }
    }
    return CCMenuItemSprite::create(normal, selected, disabled);
}

inline CCMenuItemSprite* spriteItemCreate(CCNode* normal, CCNode* selected, lua_State* L)
{
    return spriteItemCreate(normal, selected, nullptr, L);
}

}  // namespace talvo_lua_menus

#endif
