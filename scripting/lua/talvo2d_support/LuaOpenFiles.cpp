#include "LuaOpenFiles.h"

#include <cstdio>

#include "lua.hpp"

namespace talvo_lua {
namespace LuaOpenFiles {

namespace {

// Registry field: the handles, weak keys (a handle collected was closed
// by its finalizer).
const char* const kFiles = "talvo_open_files";

// A file handle of the io library is a userdata holding the stream; the
// library sets it to null once the file is closed.
FILE** streamOf(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TUSERDATA && lua_objlen(L, index) >= sizeof(FILE*)
               ? static_cast<FILE**>(lua_touserdata(L, index))
               : nullptr;
}

}  // namespace

void track(lua_State* L, int index)
{
    if (index < 0) index = lua_gettop(L) + index + 1;
    const int top = lua_gettop(L);
    if (lua_iscfunction(L, index)) {
        if (!lua_getupvalue(L, index, 1)) return;
        index = lua_gettop(L);
    }
    if (!streamOf(L, index)) {
        lua_settop(L, top);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kFiles);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushstring(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kFiles);
    }
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_settop(L, top);
}

int closeAll(lua_State* L)
{
    int closed = 0;
    lua_getfield(L, LUA_REGISTRYINDEX, kFiles);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pop(L, 1);
            FILE** stream = streamOf(L, -1);
            if (stream && *stream) {
                std::fclose(*stream);
                *stream = nullptr;
                ++closed;
            }
        }
    }
    lua_pop(L, 1);
    return closed;
}

}  // namespace LuaOpenFiles
}  // namespace talvo_lua
