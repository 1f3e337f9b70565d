#ifndef SCRIPTING_LUA_ADAPTERS_LUAFILEADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAFILEADAPTERS_H

// File reads as scripts call them. A read opens read-only, whatever mode
// the script passes: a mode that would write, create or truncate is a
// script error naming the call and the mode, and nothing is opened.
#include "lua.hpp"
#include "tolua++.h"

#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformServices.h"

namespace talvo_lua_files {

inline talvo2d::CCString* getFileDataForLua(talvo2d::CCFileUtils* self, const char* name, const char* mode,
                                            lua_State* L)
{
    if (!talvo2d::platform::isReadOnlyMode(mode)) {
        talvo2d::CCLogError("getFileDataForLua: refused the mode \"%s\" for %s: a read opens read-only",
                            mode ? mode : "(null)", name ? name : "(null)");
        luaL_error(L, "getFileDataForLua: refused the mode \"%s\": a read opens read-only (\"r\", \"rb\" or \"rt\")",
                   mode ? mode : "(null)");  // door: a read's mode refused, on the script's call
        return nullptr;
    }
    return self->getFileDataForLua(name, mode);
}

}  // namespace talvo_lua_files

#endif
