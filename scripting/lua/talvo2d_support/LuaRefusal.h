#ifndef SCRIPTING_LUA_LUAREFUSAL_H
#define SCRIPTING_LUA_LUAREFUSAL_H

// What the engine refuses inside a bound call becomes the calling
// script's error here, and only here, so that every such refusal names
// the script's file and line as Lua's own errors do:
// "7301/star.qjm:12: ASSERT FAILED ON LUA EXECUTE: <message>" (a refusal
// for want of memory, refuseInPlainWords, without the middle words). The line
// is the bound function's caller's, as for Lua's own errors (none when a
// pcall calls the bound function directly).
//
// A refusal goes to the Lua thread that made the bound call: a coroutine's
// call is refused inside that coroutine (its resume answers false and the
// message; a pcall in it catches it), never on the interpreter's main
// thread, whose protected call is elsewhere on the C stack. The engine
// learns which thread runs from the door it called through (LuaDoor.h),
// which an engine assertion or refusal asks (LuaDoor::refuse).

#include <string>

#include "LuaDoor.h"

struct lua_State;

namespace talvo_lua {

// "FILE:LINE" of the nearest script function running on L, "" when none
// is (a call made from C alone): where a warning says the script is.
std::string scriptPosition(lua_State* L);

// Raises "POSITION: ASSERT FAILED ON LUA EXECUTE: message" on L.
[[noreturn]] void raiseRefusal(lua_State* L, const char* message);  // door: the declaration
// printf-style, for refusals that name a value.
[[noreturn]] void raiseRefusalFormat(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));  // door: the declaration

}  // namespace talvo_lua

#endif
