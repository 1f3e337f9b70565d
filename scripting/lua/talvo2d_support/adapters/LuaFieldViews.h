#ifndef SCRIPTING_LUA_ADAPTERS_LUAFIELDVIEWS_H
#define SCRIPTING_LUA_ADAPTERS_LUAFIELDVIEWS_H

// A value field read from a record (the origin of a rectangle, a corner of
// a quad, a point of a path) is a view into the record, not a copy: the
// script changes the record through it. The record's memory belongs to
// its own handle, so the view keeps that handle in its peer table for as
// long as the view lives; otherwise collecting the record would leave the
// view pointing at freed memory.

#include "lua.hpp"

namespace talvo_lua_views {

// The view is on the stack top; the record's handle is at position owner.
inline void keepOwner(lua_State* L, int owner)
{
    static const char key = 0;
    lua_getfenv(L, -1);
    // A handle without a peer has the registry as its environment.
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, -3);
    }
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_pushvalue(L, owner);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace talvo_lua_views

#endif
