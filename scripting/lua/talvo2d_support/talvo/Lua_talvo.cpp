#include "talvo/Lua_talvo.h"

#include "tolua++.h"
#include "platform/CCCommon.h"

// The three functions are placeholders the packages already call: they
// check or accept their arguments and change nothing. Each pushes nothing
// and returns one result, so the caller gets its own last argument back.

static int tolua_talvo_lazyLoad(lua_State* tolua_S)
{
    talvo2d::CCLog("tolua_talvo_lazyLoad[begin]");
    tolua_Error tolua_err;
    tolua_err.index = 0;
    tolua_err.array = 0;
    tolua_err.type = "";
    if (!tolua_isusertable(tolua_S, 1, "Talvo", 0, &tolua_err) ||
        !tolua_isstring(tolua_S, 2, 0, &tolua_err)) {
        tolua_error(tolua_S, "#ferror in function 'talvo_lazyLoad'.", &tolua_err);  // door: talvo.lazyLoad's argument check, as the generated bindings' own
        return 0;
    }
    if (lua_gettop(tolua_S) < 3) {
        // No argument test failed: report the missing value after the name.
        tolua_err.index = 3;
        tolua_err.array = 0;
        tolua_err.type = "value";
        tolua_error(tolua_S, "#ferror in function 'talvo_lazyLoad'.", &tolua_err);  // door: talvo.lazyLoad's argument check, as the generated bindings' own
        return 0;
    }
    const char* name = tolua_tostring(tolua_S, 2, 0);
    (void)name;
    talvo2d::CCLog("tolua_talvo_lazyLoad[end]");
    return 1;
}

static int tolua_talvo_registerCallback(lua_State* tolua_S)
{
    // Called with no argument at all, the result is nil.
    if (lua_gettop(tolua_S) == 0) lua_pushnil(tolua_S);
    return 1;
}

static int tolua_talvo_unregisterCallback(lua_State* tolua_S)
{
    if (lua_gettop(tolua_S) == 0) lua_pushnil(tolua_S);
    return 1;
}

int tolua_talvo_open(lua_State* tolua_S)
{
    tolua_open(tolua_S);
    tolua_usertype(tolua_S, "Talvo");
    tolua_module(tolua_S, nullptr, 0);
    tolua_beginmodule(tolua_S, nullptr);
    tolua_cclass(tolua_S, "Talvo", "Talvo", "", nullptr);
    tolua_beginmodule(tolua_S, "Talvo");
    tolua_function(tolua_S, "lazyload", tolua_talvo_lazyLoad);
    tolua_function(tolua_S, "registerCallback", tolua_talvo_registerCallback);
    tolua_function(tolua_S, "unregisterCallback", tolua_talvo_unregisterCallback);
    tolua_endmodule(tolua_S);
    tolua_endmodule(tolua_S);
    return 1;
}
