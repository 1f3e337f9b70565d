/*
 * Joins CCString with ToluaBase and adds constructors for the forms in which text can arrive.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCSTRING_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCSTRING_H
// A string that scripts can subclass.
#include "cocoa/CCString.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableObject.h"

NS_CC_BEGIN

class Lua__CCString : public CCString, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCString, CCString)
    Lua__CCString() = default;
    // Only the CCString part is copied: ToluaBase starts unbound, so the source's script value is
    // not shared.
    explicit Lua__CCString(const CCString& other) : CCString(other) {}
    explicit Lua__CCString(const std::string& text) : CCString(text) {}
    explicit Lua__CCString(const char* text) : CCString(text) {}
};

NS_CC_END

#endif
