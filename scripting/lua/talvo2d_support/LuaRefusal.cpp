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

}  // namespace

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

void raiseRefusal(lua_State* L, const char* message)  // door: the definition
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
    lua_error(L);  // door: the refusal raised, on the thread the door runs or the bound call's own
    __builtin_unreachable();
}

void raiseRefusalFormat(lua_State* L, const char* format, ...)  // door: the definition
{
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    raiseRefusal(L, buf);  // door: the formatted form calling the plain one
}

}  // namespace talvo_lua
