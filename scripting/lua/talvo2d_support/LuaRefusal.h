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
// learns which thread runs from RunningThread, which everything that
// starts Lua running on another thread (the engine's calls into a package,
// a coroutine's resume, a finalizer's coroutine) enters for the time it
// runs.

#include <string>

struct lua_State;

namespace talvo_lua {

// The Lua thread running now on this (the engine's) thread, for as long
// as one lives; scopes nest, and the interpreter's errors (C++
// exceptions here) end them as a return does.
class RunningThread {
public:
    explicit RunningThread(lua_State* L) : m_outer(s_running) { s_running = L; }
    ~RunningThread() { s_running = m_outer; }
    RunningThread(const RunningThread&) = delete;
    RunningThread& operator=(const RunningThread&) = delete;
    // Null when no scope lives: no script runs.
    static lua_State* current() { return s_running; }

private:
    lua_State* m_outer;
    static thread_local lua_State* s_running;
};

// Whether an error raised on L now reaches a protected call of L's: a
// script function runs on L and no other thread of it (a coroutine) runs
// above it.
bool scriptRunsOn(lua_State* L);

// Makes coroutine.resume and coroutine.wrap of L's libraries enter the
// coroutine they resume (call once, before any script runs).
void trackCoroutines(lua_State* L);

// "FILE:LINE" of the nearest script function running on L, "" when none
// is (a call made from C alone): where a warning says the script is.
std::string scriptPosition(lua_State* L);

// Raises "POSITION: ASSERT FAILED ON LUA EXECUTE: message" on L.
[[noreturn]] void raiseRefusal(lua_State* L, const char* message);
// printf-style, for refusals that name a value.
[[noreturn]] void raiseRefusalFormat(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace talvo_lua

#endif
