// Registration of the wrapper classes' script tables, shared by every
// wrapper family.
#include <string>

#include "wrappers/LuaWrapperOps.h"

namespace talvo_lua_wrap {

// One record for the whole process, built on the first call. Because it is handed out by
// reference, a mismatch stored here is still readable by dispatchBaseCall after the function that
// stored it has returned.
tolua_Error& lastArgumentError()
{
    static tolua_Error err;
    return err;
}

// Takes the name from upvalue 1 of the running closure, so it may only be called beneath a closure
// laid out like the ones registerWrapperClass builds. tolua_error raises a Lua error; the return
// only satisfies the signature.
int invalidSelf(lua_State* L)
{
    std::string msg = "invalid 'self' in function '";
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    msg += name ? name : "?";
    msg += "'";
    tolua_error(L, msg.c_str(), nullptr);
    return 0;
}

namespace {

// One script function per base call name: tries each overload in turn,
// the first whose arguments fit runs.
int dispatchBaseCall(lua_State* L)
{
    // Upvalue 1 is the name, 2 the overload count, and the overloads start at 3: two overloads sit
    // at 3 and 4.
    const int count = static_cast<int>(lua_tonumber(L, lua_upvalueindex(2)));
    for (int i = 0; i < count; ++i) {
        lua_CFunction f = lua_tocfunction(L, lua_upvalueindex(3 + i));
        // A plain C call, not lua_call: the overload sees this call's arguments and upvalues. A
        // negative result means the arguments did not fit; zero is a valid result count.
        const int n = f(L);
        if (n >= 0) return n;
    }
    std::string msg = "#ferror in function '";
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    msg += name ? name : "?";
    msg += "'.";
    tolua_error(L, msg.c_str(), &lastArgumentError());
    return 0;
}

// Expects the target table on top of the stack; the two pushes move it to -3. The raw set keeps
// the class table's metamethods out of it.
void setField(lua_State* L, const char* name, lua_CFunction f)
{
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_rawset(L, -3);
}

}  // namespace

void registerWrapperClass(lua_State* L, const char* name, const char* base, lua_CFunction collect,
                          lua_CFunction setInstance, const std::vector<BaseCallEntry>& baseCalls,
                          lua_CFunction create, lua_CFunction createLocal)
{
    tolua_usertype(L, base);
    tolua_usertype(L, name);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, name, name, base, collect);
    tolua_beginmodule(L, name);
    setField(L, "tolua__set_instance", setInstance);
    std::vector<std::string> done;
    for (size_t i = 0; i < baseCalls.size(); ++i) {
        const std::string fname = baseCalls[i].name;
        bool seen = false;
        for (const std::string& d : done) seen = seen || d == fname;
        if (seen) continue;
        done.push_back(fname);
        // Pushed twice: the first copy is the key for lua_rawset, the second becomes upvalue 1.
        lua_pushstring(L, fname.c_str());
        lua_pushstring(L, fname.c_str());
        int count = 0;
        lua_pushnil(L);  // the count, filled in below
        const int countIndex = lua_gettop(L);
        // Starting at i is enough, since an earlier entry of this name would have put it in done.
        // List order becomes the order in which overloads are tried.
        for (size_t j = i; j < baseCalls.size(); ++j) {
            if (fname == baseCalls[j].name) {
                lua_pushcfunction(L, baseCalls[j].fn);
                ++count;
            }
        }
        lua_pushnumber(L, count);
        lua_replace(L, countIndex);
        // Takes the name, the count and the functions off the stack, four values for two
        // overloads, leaving key and closure above the class table.
        lua_pushcclosure(L, &dispatchBaseCall, 2 + count);
        lua_rawset(L, -3);
    }
    // A null create leaves out all three creators, and createLocal is then not read.
    if (create) {
        setField(L, "new", create);
        setField(L, "new_local", createLocal);
        setField(L, ".call", createLocal);
    }
    tolua_endmodule(L);
    tolua_endmodule(L);
}

}  // namespace talvo_lua_wrap
