/*
 * Registers the gradient wrapper's script class with bindings written by hand instead of expanded
 * from the table. Each binding gets its object through objectAt, and the base calls narrow it
 * further through gradientAt before calling CCLayerGradient's own implementation. Bad arguments
 * raise a Lua error here, so no binding returns the negative count that makes dispatchBaseCall try
 * another overload.
 */
#include "wrappers/Lua__CCLayerGradient.h"

#include "wrappers/LuaWrapperOps.h"

NS_CC_BEGIN

namespace {

// Checks the script type first, then the pointer, because tolua's type check lets nil through. The
// result is typed CCObject so that callers can use dynamic_cast, which a void pointer does not
// allow.
CCObject* objectAt(lua_State* L, const char* fname)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, Lua__CCLayerGradient::luaTypeName(), 0, &err)) {
        tolua_error(L, (std::string("#ferror in function '") + fname + "'.").c_str(), &err);
        return nullptr;
    }
    CCObject* o = static_cast<CCObject*>(tolua_tousertype(L, 1, nullptr));
    if (!o) tolua_error(L, (std::string("invalid 'self' in function '") + fname + "'").c_str(), nullptr);
    return o;
}

// The script type is only a label that a script can change, so the C++ type is checked at run
// time. Any gradient layer passes; another kind of object raises the error.
CCLayerGradient* gradientAt(lua_State* L, const char* fname)
{
    CCLayerGradient* g = dynamic_cast<CCLayerGradient*>(objectAt(L, fname));
    if (!g) tolua_error(L, (std::string("invalid 'self' in function '") + fname + "'").c_str(), nullptr);
    return g;
}

int bindInstance(lua_State* L)
{
    Lua__CCLayerGradient* w = dynamic_cast<Lua__CCLayerGradient*>(objectAt(L, "tolua__set_instance"));
    if (!w) {
        // Nothing makes one of these; a plain gradient layer has no room
        // for the binding.
        tolua_error(L, "invalid 'self' in function 'tolua__set_instance'", nullptr);
        return 0;
    }
    // Argument 2 is the script value to bind and must be present; a third argument is refused.
    tolua_Error err;
    if (!tolua_isvalue(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'tolua__set_instance'.", &err);
        return 0;
    }
    w->tolua__set_instance(L, 2);
    return 0;
}

int baseInit(lua_State* L)
{
    CCLayerGradient* g = gradientAt(L, "CCLayerGradient__init");
    // The qualified name bypasses virtual dispatch, so the engine's version runs whatever the
    // object's class overrides.
    tolua_pushboolean(L, g->CCLayerGradient::init());
    return 1;
}

int baseInitWithColor(lua_State* L)
{
    const char* fname = "CCLayerGradient__initWithColor";
    CCLayerGradient* g = gradientAt(L, fname);
    tolua_Error err;
    // nil passes tolua_isusertype, so it is tested separately: both colours are dereferenced
    // below.
    if (!tolua_isusertype(L, 2, "const ccColor4B", 0, &err) || lua_isnil(L, 2) ||
        !tolua_isusertype(L, 3, "const ccColor4B", 0, &err) || lua_isnil(L, 3)) {
        tolua_error(L, "#ferror in function 'CCLayerGradient__initWithColor'.", &err);
        return 0;
    }
    const ccColor4B* start = static_cast<const ccColor4B*>(tolua_tousertype(L, 2, nullptr));
    const ccColor4B* end = static_cast<const ccColor4B*>(tolua_tousertype(L, 3, nullptr));
    // The argument count picks the overload: self and two colours end here, while a fourth
    // argument must be a CCPoint and the last one.
    if (tolua_isnoobj(L, 4, &err)) {
        tolua_pushboolean(L, g->CCLayerGradient::initWithColor(*start, *end));
        return 1;
    }
    if (!tolua_isusertype(L, 4, "const CCPoint", 0, &err) || lua_isnil(L, 4) || !tolua_isnoobj(L, 5, &err)) {
        tolua_error(L, (std::string("#ferror in function '") + fname + "'.").c_str(), &err);
        return 0;
    }
    const CCPoint* v = static_cast<const CCPoint*>(tolua_tousertype(L, 4, nullptr));
    tolua_pushboolean(L, g->CCLayerGradient::initWithColor(*start, *end, *v));
    return 1;
}

int baseSetCompressedInterpolation(lua_State* L)
{
    CCLayerGradient* g = gradientAt(L, "CCLayerGradient__setCompressedInterpolation");
    // A missing argument counts as false through the default of 0.
    g->CCLayerGradient::setCompressedInterpolation(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int baseIsCompressedInterpolation(lua_State* L)
{
    CCLayerGradient* g = gradientAt(L, "CCLayerGradient__isCompressedInterpolation");
    tolua_pushboolean(L, g->CCLayerGradient::isCompressedInterpolation());
    return 1;
}

}  // namespace

void Lua__CCLayerGradient::registerScriptClass(lua_State* L)
{
    // Each name appears once, so every dispatcher holds one function; initWithColor sorts out its
    // two forms itself.
    static const std::vector<talvo_lua_wrap::BaseCallEntry> baseCalls = {
        {"CCLayerGradient__init", &baseInit},
        {"CCLayerGradient__initWithColor", &baseInitWithColor},
        {"CCLayerGradient__setCompressedInterpolation", &baseSetCompressedInterpolation},
        {"CCLayerGradient__isCompressedInterpolation", &baseIsCompressedInterpolation},
    };
    talvo_lua_wrap::registerWrapperClass(L, luaTypeName(), "CCLayerGradient", nullptr, &bindInstance, baseCalls,
                                         nullptr, nullptr);
}

NS_CC_END
