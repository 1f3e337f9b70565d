#ifndef SCRIPTING_LUA_TALVO2DLUALOADER_H
#define SCRIPTING_LUA_TALVO2DLUALOADER_H

// The package searcher that lets require find scripts through the
// engine's file search, with the packages' ".qjm" extension besides
// ".lua".

extern "C" {
#include "lua.h"

int talvo2d_lua_loader(lua_State* L);
}

#endif
