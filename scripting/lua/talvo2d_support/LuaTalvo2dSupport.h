#ifndef SCRIPTING_LUA_LUATALVO2DSUPPORT_H
#define SCRIPTING_LUA_LUATALVO2DSUPPORT_H

// Everything the generated package code needs: the binding runtime, the
// script registry, the integer conversions and the engine headers of the
// bound families.

#include <GLES2/gl2.h>

#include "tolua++.h"
#include "tolua_fix.h"
#include "LuaNumber.h"

// Script function and table arguments: handler ids and stack positions.
typedef int LUA_FUNCTION;
typedef int LUA_TABLE;

#endif
