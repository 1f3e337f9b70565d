#include "LuaRefusal.h"

#include <cstdarg>
#include <cstdio>

#include "lua.hpp"

#include "support/InputCheck.h"

namespace talvo_lua {

namespace {

// A bound call is seldom more than a few C frames below its script (the
// binding, a pcall, an engine call back into a handler); past these the
// warning goes without a place rather than walking a deep stack.
const int kLevelsLooked = 8;

// "FILE:LINE" of the script function at level, "" when it is C.
std::string positionAt(lua_State* L, int level)
{
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) return "";
    return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
}

// A coroutine.wrap function: resumes its coroutine (upvalue 1) with the
// original resume (upvalue 2), and answers as Lua's own does: the values,
// or the coroutine's error raised again with the caller's place in front.
int resumeWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const lua_CFunction resume = lua_tocfunction(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int answers = 0;
    {
        RunningThread running(co);
        answers = resume(L);
    }
    // resume's answers are the top ones: true and the values, or false and
    // the message.
    if (lua_toboolean(L, -answers)) return answers - 1;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.resume, entering the coroutine resumed (the original is
// upvalue 1; it takes no upvalues of its own).
int trackedResume(lua_State* L) {
    const lua_CFunction resume = lua_tocfunction(L, lua_upvalueindex(1));
    lua_State* co = lua_tothread(L, 1);
    RunningThread running(co ? co : L);
    return resume(L);
}

// coroutine.wrap: the original create (upvalue 1) makes the coroutine,
// and the function given out resumes it through resumeWrapped.
int trackedWrap(lua_State* L) {
    const lua_CFunction create = lua_tocfunction(L, lua_upvalueindex(1));
    create(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushcclosure(L, resumeWrapped, 2);
    return 1;
}

}  // namespace

thread_local lua_State* RunningThread::s_running = nullptr;

bool scriptRunsOn(lua_State* L) {
    lua_Debug ar;
    if (!L || !lua_getstack(L, 0, &ar)) return false;
    lua_State* running = RunningThread::current();
    return !running || running == L;
}

void trackCoroutines(lua_State* L) {
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "create");
        lua_getfield(L, -2, "resume");
        if (lua_tocfunction(L, -2) && lua_tocfunction(L, -1)) {
            lua_pushvalue(L, -1);
            lua_pushcclosure(L, trackedResume, 1);
            lua_setfield(L, -4, "resume");
            lua_pushcclosure(L, trackedWrap, 2);
            lua_setfield(L, -2, "wrap");
        } else {
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
}

std::string scriptPosition(lua_State* L)
{
    if (!L) return "";
    for (int level = 0; level < kLevelsLooked; ++level) {
        lua_Debug ar;
        if (!lua_getstack(L, level, &ar)) break;
        const std::string where = positionAt(L, level);
        if (!where.empty()) return where;
    }
    return "";
}

void raiseRefusal(lua_State* L, const char* message)
{
    {
        // The interpreter is built as C++ (lua5.1-c++): lua_error throws
        // an exception, which runs the destructors of the frames it
        // leaves; the block only ends the string's life before it.
        // The caller of the bound function, as Lua's own errors name it: a
        // bound function a pcall calls directly has no line of its own.
        const std::string where = L ? positionAt(L, 1) : "";
        // A refusal for want of memory is no failed check: its message alone.
        const char* kind = talvo2d::refusingInPlainWords() ? "" : "ASSERT FAILED ON LUA EXECUTE: ";
        if (where.empty()) {
            lua_pushfstring(L, "%s%s", kind, message ? message : "unknown");
        } else {
            lua_pushfstring(L, "%s: %s%s", where.c_str(), kind, message ? message : "unknown");
        }
    }
    lua_error(L);
    __builtin_unreachable();
}

void raiseRefusalFormat(lua_State* L, const char* format, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    raiseRefusal(L, buf);
}

}  // namespace talvo_lua
