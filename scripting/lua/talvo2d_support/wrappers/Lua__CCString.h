#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCSTRING_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCSTRING_H
// A string that scripts can subclass.
#include "cocoa/CCString.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCString : public CCString, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCString, CCString)
    Lua__CCString() = default;
    explicit Lua__CCString(const CCString& other) : CCString(other) {}
    explicit Lua__CCString(const std::string& text) : CCString(text) {}
    explicit Lua__CCString(const char* text) : CCString(text) {}
    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCString, CCString)
    TALVO_SIG_update(TALVO_WRAP_FORWARD, Lua__CCString, CCString)

    // Base calls (update is inherited, so it has none).
    TALVO_BASECALLS_Lua__CCString(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
