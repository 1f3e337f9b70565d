/*
 * Registers Lua__CCString with creators of its own, since a string can be built from an argument.
 * Both creators build through makeString and push the result; the local one also hands it to Lua's
 * collector.
 */
#include "wrappers/Lua__CCString.h"

NS_CC_BEGIN

namespace {

// The creators take nothing, a string, or a string object to copy.
Lua__CCString* makeString(lua_State* L)
{
    // The argument sits at index 2; a missing one and an explicit nil both give an empty-argument
    // construction.
    if (lua_gettop(L) < 2 || lua_isnil(L, 2)) return new Lua__CCString();
    tolua_Error err;
    // Tests the exact type, so the number 42 is not converted to "42" but goes on to the error
    // below.
    if (lua_type(L, 2) == LUA_TSTRING) return new Lua__CCString(std::string(lua_tostring(L, 2)));
    if (tolua_isusertype(L, 2, "CCString", 0, &err)) {
        const CCString* other = static_cast<const CCString*>(tolua_tousertype(L, 2, nullptr));
        if (other) return new Lua__CCString(*other);
    }
    // Raises a Lua error and does not come back, so the creators never push the null below.
    tolua_error(L, "#ferror in function 'new'.", &err);
    return nullptr;
}

int createString(lua_State* L)
{
    Lua__CCString* s = makeString(L);
    tolua_pushusertype(L, static_cast<void*>(s), Lua__CCString::luaTypeName());
    return 1;
}

int createLocalString(lua_State* L)
{
    Lua__CCString* s = makeString(L);
    tolua_pushusertype(L, static_cast<void*>(s), Lua__CCString::luaTypeName());
    tolua_register_gc(L, lua_gettop(L));
    // Lets withdrawFromCollector find the owning interpreter if the object dies through its
    // reference count first.
    ToluaBase::noteCollected(L, static_cast<void*>(s));
    return 1;
}

}  // namespace

void Lua__CCString::registerScriptClass(lua_State* L)
{
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        TALVO_SIG_isEqual(TALVO_WRAP_ENTRY, Lua__CCString, CCString)
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCString", &talvo_lua_wrap::collectWrapper<Lua__CCString>,
                                         &talvo_lua_wrap::setInstance<Lua__CCString>, baseCalls,
                                         &createString, &createLocalString);
}

NS_CC_END
