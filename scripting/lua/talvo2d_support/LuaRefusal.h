#ifndef SCRIPTING_LUA_LUAREFUSAL_H
#define SCRIPTING_LUA_LUAREFUSAL_H

// What the engine refuses inside a bound call becomes the calling
// script's error here, and only here, so that every such refusal names
// the script's file and line as Lua's own errors do:
// "7301/star.qjm:12: ASSERT FAILED ON LUA EXECUTE: <message>". The line
// is the bound function's caller's, as for Lua's own errors (none when a
// pcall calls the bound function directly).

#include <string>

struct lua_State;

namespace talvo_lua {

// "FILE:LINE" of the nearest script function running on L, "" when none
// is (a call made from C alone): where a warning says the script is.
std::string scriptPosition(lua_State* L);

// Raises "POSITION: ASSERT FAILED ON LUA EXECUTE: message" on L.
[[noreturn]] void raiseRefusal(lua_State* L, const char* message);
// printf-style, for refusals that name a value.
[[noreturn]] void raiseRefusalFormat(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace talvo_lua

#endif
