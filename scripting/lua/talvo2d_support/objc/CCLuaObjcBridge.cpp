/*
 * Lets Lua run native class methods and read what they return. Set-up puts one function in a
 * global table; a call to it passes argument checks, a class and selector lookup, and the turning
 * of the Lua table into an ObjCValue dictionary. The method then runs, and its declared return
 * type decides how the result goes back. A call that returns to the script gives two values: true
 * and the result, or false and an error code.
 */
#include "objc/CCLuaObjcBridge.h"

#include <exception>
#include <string>

#include "ObjCRuntime/ObjCClassRegistry.h"
#include "lua.hpp"
#include "platform/CCCommon.h"
#include "platform/ScriptPanic.h"

NS_CC_BEGIN

void CCLuaObjcBridge::luaopen_luaoc(lua_State* L)
{
    s_luaState = L;
    lua_newtable(L);
    lua_pushstring(L, "callStaticMethod");
    lua_pushcfunction(L, CCLuaObjcBridge::callObjcStaticMethod);
    lua_rawset(L, -3);
    lua_setglobal(L, "CCLuaObjcBridge");  // door: the interpreter's set-up, before any script runs
}

// Codes: -1 wrong arguments, -2 unknown class, -3 empty method name, -4 exception out of the
// method, -5 no such selector.
static int fail(lua_State* L, int code)
{
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

int CCLuaObjcBridge::callObjcStaticMethod(lua_State* L)
{
    // Exactly three values, so that -3, -2 and -1 name class, method and arguments. The third may
    // be of any type: all but a table mean a call without arguments.
    if (lua_gettop(L) != 3 || !lua_isstring(L, -3) || !lua_isstring(L, -2)) return fail(L, -1);

    const std::string className = lua_tostring(L, -3);
    const std::string methodName = lua_tostring(L, -2);
    if (!ObjCClassRegistry::hasClass(className)) return fail(L, -2);

    const bool hasArgs = lua_istable(L, -1);
    if (methodName.empty()) return fail(L, -3);
    // "open" with a table looks up "open:", with nil "open": one script name can reach two
    // different methods.
    const std::string selector = hasArgs ? methodName + ":" : methodName;
    const ObjCClassRegistry::Entry* method = ObjCClassRegistry::findClassMethod(className, selector);
    if (!method) return fail(L, -5);

    ObjCValue args = ObjCValue::dict();
    if (hasArgs) {
        // Keys are turned into text in place, as the platform's walk does,
        // so a number key ends the walk with Lua's "invalid key to 'next'".
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            const char* key = lua_tostring(L, -2);
            switch (lua_type(L, -1)) {
            case LUA_TBOOLEAN:
                args.set(key, ObjCValue::boolean(lua_toboolean(L, -1) != 0));
                break;
            case LUA_TNUMBER:
                // Numbers narrow to float, so 16777217 arrives as 16777216.
                args.set(key, ObjCValue::number(static_cast<float>(lua_tonumber(L, -1))));
                break;
            case LUA_TSTRING:
                args.set(key, ObjCValue::string(lua_tostring(L, -1)));
                break;
            case LUA_TFUNCTION: {
                // The method gets the id of the retained function as an integer, not the function
                // itself.
                int functionId = retainLuaFunction(L, -1, nullptr);
                args.set(key, ObjCValue::integer(functionId));
                break;
            }
            default:
                // Other values, such as a nested table, are left out without an error.
                break;
            }
            // Drops the value but keeps the key, which the next lua_next continues from.
            lua_pop(L, 1);
        }
    }

    ObjCValue result;
    try {
        result = method->call(hasArgs ? &args : nullptr);
    } catch (const std::exception& e) {
        CCLog("EXCEPTION THROW: %s", e.what());
        return fail(L, -4);
    } catch (const talvo2d::platform::UnprotectedScriptError&) {
        // A package's panic under the method: its landing is below, not here.
        throw;
    } catch (...) {
        CCLog("EXCEPTION THROW: %s", "unknown");
        return fail(L, -4);
    }

    lua_pushboolean(L, 1);
    const std::string& type = method->returnType;
    if (type.empty() || type == "v") {
        lua_pushnil(L);
    } else if (type == "@") {
        pushValue(L, result);
    } else if (type == "c") {
        // A result not marked Bool counts as true when its integer is not 0.
        lua_pushboolean(L, result.kind == ObjCValue::Bool ? result.b : result.i != 0);
    } else if (type == "i") {
        lua_pushinteger(L, result.i);
    } else if (type == "f") {
        lua_pushnumber(L, result.f);
    } else {
        CCLog("not support return type = %s", type.c_str());
        lua_pushnil(L);
    }
    return 2;
}

// Nested dictionaries recurse; each call leaves one value on the stack, which is what lets
// lua_rawset find the table at -3.
void CCLuaObjcBridge::pushValue(lua_State* L, const ObjCValue& value)
{
    switch (value.kind) {
    case ObjCValue::Nil:
        lua_pushnil(L);
        break;
    case ObjCValue::Bool:
        lua_pushboolean(L, value.b);
        break;
    case ObjCValue::Int:
        lua_pushinteger(L, value.i);
        break;
    case ObjCValue::Float:
        lua_pushnumber(L, value.f);
        break;
    case ObjCValue::String:
    case ObjCValue::Other:
        lua_pushstring(L, value.text.c_str());
        break;
    case ObjCValue::Dict:
        lua_newtable(L);
        for (const auto& entry : value.entries) {
            lua_pushstring(L, entry.first.c_str());
            pushValue(L, entry.second);
            lua_rawset(L, -3);
        }
        break;
    }
}

NS_CC_END
