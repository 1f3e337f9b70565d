#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERS_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERS_H
// Registers the script classes of the script-overridable wrappers
// ("Lua__CCNode" and the rest) in an interpreter that has the engine's
// package open.
struct lua_State;

int tolua_Talvo2dWrappers_open(lua_State* L);

#endif
