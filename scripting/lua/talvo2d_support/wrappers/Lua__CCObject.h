/*
 * Joins CCObject with ToluaBase, so that a script value bound to the object can answer its
 * forwarded operations.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_LUA__CCOBJECT_H
#define SCRIPTING_LUA_WRAPPERS_LUA__CCOBJECT_H
// The root object that scripts can subclass.
#include "cocoa/CCObject.h"
#include "wrappers/LuaWrapperOps.h"
#include "wrappers/tables/LuaWrapperTableObject.h"

NS_CC_BEGIN

class Lua__CCObject : public CCObject, public ToluaBase {
    TALVO_WRAPPER_COMMON(Lua__CCObject, CCObject)
    Lua__CCObject() = default;
};

NS_CC_END

#endif
