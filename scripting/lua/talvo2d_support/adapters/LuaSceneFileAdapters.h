#ifndef SCRIPTING_LUA_ADAPTERS_LUASCENEFILEADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUASCENEFILEADAPTERS_H

// The scene-file reader and its timeline player as scripts reach them.
// Nodes a script hands to a player are kept alive by the player (it
// stores them by address), and a handler id given to the proxy must name
// a function this script registered.

#include "lua.hpp"
#include "tolua++.h"
#include "tolua_fix.h"

#include "CCBProxy.h"
#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"

namespace talvo_lua_scenefiles {

using namespace talvo2d;
using namespace talvo2d::extension;

inline void setRootNode(CCBAnimationManager* self, CCNode* node)
{
    self->keepNode(node);
    self->setRootNode(node);
}

inline void addNode(CCBAnimationManager* self, CCNode* node, CCDictionary* sequences)
{
    self->keepNode(node);
    self->addNode(node, sequences);
}

inline void setBaseValue(CCBAnimationManager* self, CCObject* value, CCNode* node, const char* propName)
{
    self->keepNode(node);
    self->setBaseValue(value, node, propName);
}

inline void moveAnimationsFromNode(CCBAnimationManager* self, CCNode* from, CCNode* to)
{
    self->keepNode(to);
    self->moveAnimationsFromNode(from, to);
}

inline void setCallback(CCBProxy* self, CCNode* node, int handler, lua_State* L)
{
    if (!node) return;
    toluafix_get_function_by_refid(L, handler);
    const bool known = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!known) {
        lua_pushfstring(L, "setCallback: handler id %d names no function of this script", handler);
        lua_error(L);  // door: a scene file's handler id refused, on the script's call
        return;
    }
    self->setCallback(node, handler);
}

}  // namespace talvo_lua_scenefiles

#endif
