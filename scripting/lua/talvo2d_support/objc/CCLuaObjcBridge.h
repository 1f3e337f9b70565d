#ifndef SCRIPTING_LUA_CCLUAOBJCBRIDGE_H
#define SCRIPTING_LUA_CCLUAOBJCBRIDGE_H

// The script face of native class methods: the global table
// CCLuaObjcBridge with the one function callStaticMethod(class, method,
// args). Only classes on the platform bridge's allow-list are reachable.

#include "CCLuaBridge.h"

struct ObjCValue;

NS_CC_BEGIN

class CCLuaObjcBridge : public CCLuaBridge {
public:
    static void luaopen_luaoc(lua_State* L);

protected:
    static int callObjcStaticMethod(lua_State* L);
    static void pushValue(lua_State* L, const ObjCValue& value);
};

NS_CC_END

#endif
