#ifndef SCRIPTING_LUA_ADAPTERS_LUASTRINGADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUASTRINGADAPTERS_H

// String objects made from bytes: the bytes come from a Lua string and
// never reach past its end.
#include "lua.hpp"
#include "tolua++.h"

#include "cocoa/CCString.h"

namespace talvo_lua_adapters {

// The bytes of a Lua string given as string data: nil is no data; any
// other non-string is an argument mismatch. The count never reaches past
// the string's own end, whatever length the script claims.
inline const unsigned char* luaStringBytes(lua_State* L, int index, unsigned long wanted)
{
    (void)wanted;
    if (lua_isnil(L, index)) return nullptr;
    // Numbers count as strings, as everywhere in the bindings.
    if (!lua_isstring(L, index)) {
        tolua_Error err;
        err.index = index;
        err.array = 0;
        err.type = "string";
        tolua_error(L, "#ferror in function 'createWithData'.", &err);  // door: createWithData's argument check, as the generated bindings' own
        return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(lua_tostring(L, index));
}

inline unsigned long luaStringByteCount(lua_State* L, int index, unsigned long wanted)
{
    if (!lua_isstring(L, index)) return 0;
    const unsigned long have = static_cast<unsigned long>(lua_objlen(L, index));
    return wanted < have ? wanted : have;
}

}  // namespace talvo_lua_adapters

// Static members are called by the generator as Class::name(...); this
// name hands CCString::createWithData only the bytes the Lua string holds.
#define createWithDataFromLua(L, data, len) \
    createWithData(talvo_lua_adapters::luaStringBytes(L, data, len), talvo_lua_adapters::luaStringByteCount(L, data, len))

#endif
