#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCOBJECT_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCOBJECT_H
// The root object that scripts can subclass.
#include "cocoa/CCObject.h"
#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

class Lua__CCObject : public CCObject, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCObject, CCObject)
    Lua__CCObject() = default;

    // Forwarded operations.
    TALVO_SIG_isEqual(TALVO_WRAP_FORWARD, Lua__CCObject, CCObject)
    TALVO_SIG_update(TALVO_WRAP_FORWARD, Lua__CCObject, CCObject)

    // Base calls.
    TALVO_BASECALLS_Lua__CCObject(TALVO_WRAP_BASE)
};

NS_CC_END

#endif
