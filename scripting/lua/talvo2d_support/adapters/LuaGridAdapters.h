#ifndef SCRIPTING_LUA_ADAPTERS_LUAGRIDADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAGRIDADAPTERS_H

// Tile effect calls as scripts make them. The effects' shuffle works on an
// array of tile numbers; a script hands it one number, so the array is
// that one number and a longer length would run past it.

#include "lua.hpp"
#include "tolua++.h"

#include "LuaRefusal.h"

#include "actions/CCActionTiledGrid.h"

namespace talvo_lua_grids {

// T is CCShuffleTiles or CCTurnOffTiles: both shuffle with the shared
// generator.
template <class T>
unsigned int shuffleOne(T* self, unsigned int value, unsigned int length, lua_State* L)
{
    if (length > 1) {
        talvo_lua::raiseRefusalFormat(L, "shuffle: a length of %d runs past the one number given; refused",
                                      static_cast<int>(length > 0x7fffffffu ? 0x7fffffffu : length));  // door: a grid's size refused, on the script's call
    }
    self->shuffle(&value, length);
    return value;
}

}  // namespace talvo_lua_grids

#endif
