#ifndef SCRIPTING_LUA_LUATALVO2DSUPPORT_H
#define SCRIPTING_LUA_LUATALVO2DSUPPORT_H

// Everything the generated package code needs: the binding runtime, the
// script registry, the integer conversions and the engine headers of the
// bound families.

#include <GLES2/gl2.h>

#include "tolua++.h"
#include "tolua_fix.h"
#include "LuaNumber.h"
#include "LuaWholeNumber.h"
#include "LuaOwnership.h"
#include "LuaTypeCache.h"

#include <type_traits>

#include "cocoa/CCObject.h"

// Lua's collector frees what a script made with new_local. An engine
// object may meanwhile be held by others (a parent, an action), so the
// collector gives up the script's reference instead of deleting it.
template <class T>
inline void talvo_lua_collect(T* p)
{
    if constexpr (std::is_base_of<talvo2d::CCObject, T>::value) {
        if (p) p->release();
    } else {
        delete p;
    }
}
#undef Mtolua_delete
#define Mtolua_delete(EXP) talvo_lua_collect(EXP)

// Gives a registered type the collector that Lua runs for the values of
// that type it owns (tolua++ reads it from the type's metatable).
inline void talvo_lua_set_collector(lua_State* L, const char* type, lua_CFunction collector)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, ".collector");
        lua_pushcfunction(L, collector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// The generator repeats this marker in the result type of a free function
// bound as a method (the family adapters under adapters/); in the
// generated code it means nothing.
#ifndef tolua_outside
#define tolua_outside
#endif

// Script function and table arguments: handler ids and stack positions.
typedef int LUA_FUNCTION;
typedef int LUA_TABLE;

// The generated code names engine classes without their namespace.
USING_NS_CC;

#endif
