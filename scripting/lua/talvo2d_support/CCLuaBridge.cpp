/*
 * Keeps Lua functions alive for native code through two tables in the Lua registry: one maps a
 * function to its id, the other maps the id to its retain count. retainLuaFunction() finds or
 * allots the id on the state it is given. The calls that take an id work on s_luaState and return
 * 0 while that is null. When the count reaches zero, the release removes both entries.
 */
#include "CCLuaBridge.h"

#include "lua.hpp"
#include "platform/CCCommon.h"

NS_CC_BEGIN

lua_State* CCLuaBridge::s_luaState = nullptr;
int CCLuaBridge::s_newFunctionId = 0;

// Leaves exactly one value on the stack: the table, or with create false whatever the registry
// holds, nil when there is no entry. Callers that pass false must therefore test it before use.
static void pushRegistryTable(lua_State* L, const char* key, bool create)
{
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1) && create) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, key);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

int CCLuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn)
{
    pushRegistryTable(L, LUA_BRIDGE_REGISTRY_FUNCTION, true);  // f_id
    pushRegistryTable(L, LUA_BRIDGE_REGISTRY_RETAIN, true);    // f_id, retain
    // The two tables now lie above the function, so one given as -1 is found at -3. This works
    // only for an index counted from the top.
    const int fn = functionIndex - 2;

    lua_pushvalue(L, fn);
    lua_rawget(L, -3);
    int functionId = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        functionId = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        // Ids start at 1, which leaves 0 free to mean no function. The counter does not go back,
        // so a released id is not handed out again.
        functionId = ++s_newFunctionId;
        lua_pushvalue(L, fn);
        lua_pushinteger(L, functionId);
        lua_rawset(L, -4);
    }

    lua_pushinteger(L, functionId);
    lua_rawget(L, -2);
    // A new id starts at 1; retaining the same function again finds the same id and makes it 2.
    int count = 1;
    if (lua_type(L, -1) == LUA_TNUMBER) count = static_cast<int>(lua_tointeger(L, -1)) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, functionId);
    lua_pushinteger(L, count);
    lua_rawset(L, -3);

    lua_pop(L, 2);
    if (retainCountReturn) *retainCountReturn = count;
    return functionId;
}

int CCLuaBridge::retainLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (!L) return 0;
    const int top = lua_gettop(L);
    pushRegistryTable(L, LUA_BRIDGE_REGISTRY_RETAIN, false);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    lua_pushinteger(L, functionId);
    lua_rawget(L, -2);
    // An id without a count is unknown or already released and cannot be revived here, because
    // only retainLuaFunction() has the function to store.
    if (lua_type(L, -1) != LUA_TNUMBER) {
        lua_settop(L, top);
        return 0;
    }
    int count = static_cast<int>(lua_tointeger(L, -1)) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, functionId);
    lua_pushinteger(L, count);
    lua_rawset(L, -3);
    lua_settop(L, top);
    CCLog("CCLuaBridge::retainLuaFunctionById(%d) - retain count = %d", functionId, count);
    return count;
}

int CCLuaBridge::releaseLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (!L) return 0;
    const int top = lua_gettop(L);
    pushRegistryTable(L, LUA_BRIDGE_REGISTRY_FUNCTION, false);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        CCLog("CCLuaBridge::releaseLuaFunctionById() - LUA_BRIDGE_REGISTRY_FUNCTION not exists");
        return 0;
    }
    pushRegistryTable(L, LUA_BRIDGE_REGISTRY_RETAIN, false);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        CCLog("CCLuaBridge::releaseLuaFunctionById() - LUA_BRIDGE_REGISTRY_RETAIN not exists");
        return 0;
    }
    lua_pushinteger(L, functionId);
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TNUMBER) {
        lua_settop(L, top);
        CCLog("CCLuaBridge::releaseLuaFunctionById() - function id %d not found", functionId);
        return 0;
    }
    int count = static_cast<int>(lua_tointeger(L, -1)) - 1;
    lua_pop(L, 1);
    if (count > 0) {
        lua_pushinteger(L, functionId);
        lua_pushinteger(L, count);
        lua_rawset(L, -3);
        lua_settop(L, top);
        CCLog("CCLuaBridge::releaseLuaFunctionById() - function id %d retain count = %d", functionId, count);
        return count;
    }
    // The last retain is gone. The count goes first, then its table is popped so that f_id is on
    // top for the walk. The function's entry must go too: as a key in the registry it would keep
    // the function from being collected.
    lua_pushinteger(L, functionId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);  // f_id
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) == functionId) {
            lua_pop(L, 1);       // key stays
            lua_pushnil(L);
            lua_rawset(L, -3);   // f_id[function] = nil
            break;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    CCLog("CCLuaBridge::releaseLuaFunctionById() - function id %d released", functionId);
    return 0;
}

int CCLuaBridge::pushLuaFunctionById(int functionId)
{
    lua_State* L = s_luaState;
    if (!L) return 0;
    const int top = lua_gettop(L);
    pushRegistryTable(L, LUA_BRIDGE_REGISTRY_FUNCTION, false);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    // The table is keyed by function, so an id can only be found by walking it, and the cost grows
    // with the number of functions held.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) == functionId) {
            lua_pop(L, 1);  // the function (the key) is on top
            return -1;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return 0;
}

NS_CC_END
