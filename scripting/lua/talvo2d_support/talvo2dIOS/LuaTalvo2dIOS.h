#ifndef SCRIPTING_LUA_TALVO2DIOS_LUATALVO2DIOS_H
#define SCRIPTING_LUA_TALVO2DIOS_LUATALVO2DIOS_H

struct lua_State;

// The SWF node's Lua package, generated from the .pkg files at build
// time; registered after the engine's package.
int tolua_talvo2dIOS_open(lua_State* tolua_S);
int luaopen_talvo2dIOS(lua_State* tolua_S);

#endif
