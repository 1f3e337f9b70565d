#ifndef SCRIPTING_LUA_LUABOUNDEDLIBRARY_H
#define SCRIPTING_LUA_LUABOUNDEDLIBRARY_H

// Library functions whose cost a script chooses with its arguments run
// inside one C call, where the instruction hook cannot stop them: a
// backtracking pattern over a short subject can run for days, and
// table.insert at 2^31 walks two billion slots. These replacements keep
// the standard behaviour for ordinary arguments but look at the running
// call's deadline as they go, refuse sizes past the memory budget, and
// do their index arithmetic without overflow (Lua 5.1.5's unpack crashes
// on unpack({}, -10, 2^31 - 1)).
//
// Replaced: string.find, string.match, string.gmatch, string.gsub,
// string.rep, table.insert, table.concat, table.sort, unpack.

struct lua_State;

namespace talvo_lua {

void openBoundedLibraries(lua_State* L);

}  // namespace talvo_lua

#endif
