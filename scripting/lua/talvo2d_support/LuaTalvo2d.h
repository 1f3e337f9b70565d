#ifndef SCRIPTING_LUA_LUATALVO2D_H
#define SCRIPTING_LUA_LUATALVO2D_H

struct lua_State;

// The engine's Lua package, generated from the .pkg files at build time.
int tolua_Talvo2d_open(lua_State* tolua_S);
int luaopen_Talvo2d(lua_State* tolua_S);

#endif
