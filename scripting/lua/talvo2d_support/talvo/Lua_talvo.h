#ifndef SCRIPTING_LUA_TALVO_LUA_TALVO_H
#define SCRIPTING_LUA_TALVO_LUA_TALVO_H

struct lua_State;

// Opens the makers' own module: the global class table "Talvo".
int tolua_talvo_open(lua_State* L);

#endif
