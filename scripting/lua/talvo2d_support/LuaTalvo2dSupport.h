#ifndef SCRIPTING_LUA_LUATALVO2DSUPPORT_H
#define SCRIPTING_LUA_LUATALVO2DSUPPORT_H

// Everything the generated package code needs: the binding runtime, the
// script registry, the integer conversions and the engine headers of the
// bound families.

#include <GLES2/gl2.h>

#include "tolua++.h"
#include "tolua_fix.h"
#include "LuaNumber.h"
#include "LuaOwnership.h"
#include "LuaPackageConstants.h"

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

// Script function and table arguments: handler ids and stack positions.
typedef int LUA_FUNCTION;
typedef int LUA_TABLE;

// The generated code names engine classes without their namespace.
USING_NS_CC;

#endif
