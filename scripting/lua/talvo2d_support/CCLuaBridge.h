#ifndef SCRIPTING_LUA_CCLUABRIDGE_H
#define SCRIPTING_LUA_CCLUABRIDGE_H

// Lets native code hold on to a Lua function by an integer id with a
// retain count, for example a callback passed to a native class method.

#include "platform/CCPlatformMacros.h"

struct lua_State;

#define LUA_BRIDGE_REGISTRY_FUNCTION "lua_bridge_function_id"
#define LUA_BRIDGE_REGISTRY_RETAIN "lua_bridge_function_id_retain"

NS_CC_BEGIN

class CCLuaStack;

class CCLuaBridge {
public:
    static CCLuaStack* getStack();

    // index: the function's position as a negative index.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn);
    static int retainLuaFunctionById(int functionId);
    static int releaseLuaFunctionById(int functionId);
    // -1 with the function on the stack, 0 when there is none.
    static int pushLuaFunctionById(int functionId);

protected:
    friend class CCLuaObjcBridge;
    static lua_State* s_luaState;
    static int s_newFunctionId;
};

NS_CC_END

#endif
