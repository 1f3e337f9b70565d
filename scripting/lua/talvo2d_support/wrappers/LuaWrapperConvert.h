#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERCONVERT_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERCONVERT_H
// How values cross between a wrapper's C++ operations and script
// functions, by declared type: pushArg (an argument handed to a script
// override) and Take (a script override's result). The base calls that
// scripts make are bound by the package generator, like every other
// binding.
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "LuaNumber.h"
#include "LuaTypeCache.h"
#include "tolua++.h"
#include "tolua_fix.h"

#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "CCCamera.h"
#include "CCScheduler.h"
#include "ccTypes.h"
#include "cocoa/CCAffineTransform.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCString.h"
#include "effects/CCGrid.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystem.h"
#include "platform/CCAccelerometerDelegate.h"
#include "shaders/CCGLProgram.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/component/CCComponent.h"
#include "textures/CCTexture2D.h"

namespace talvo_lua_wrap {

using namespace talvo2d;

// A handler id that an engine operation declares as a script function.
// An override receives the id as a number: it can hand it on to the base
// call or look the function up, and the bound value is never put in the
// collector's hands.
struct HandlerId {
    int id;
    operator int() const { return id; }
};

// The GL server state travels to scripts as its own boxed type, not as
// the plain number its typedef would make it.
struct GLServerStateArg {
    ccGLServerState value;
    operator ccGLServerState() const { return value; }
};

// Reference results that a script override returns are copied here, so
// the engine never keeps an address into a value the collector may free.
// A few slots per type, used in turn, let a caller hold several results
// of one wrapper at once (position and anchor point in one expression).
struct RefStore {
    static const int kSlots = 8;
    std::array<CCPoint, kSlots> points;
    std::array<CCSize, kSlots> sizes;
    std::array<ccColor3B, kSlots> colors;
    int nextPoint = 0, nextSize = 0, nextColor = 0;
};

template <class T> struct TypeText;
#define TALVO_WRAP_TYPE_TEXT(T) \
    template <> struct TypeText<T> { static const char* name() { return #T; } };
TALVO_WRAP_TYPE_TEXT(CCObject)
TALVO_WRAP_TYPE_TEXT(CCString)
TALVO_WRAP_TYPE_TEXT(CCArray)
TALVO_WRAP_TYPE_TEXT(CCNode)
TALVO_WRAP_TYPE_TEXT(CCGridBase)
TALVO_WRAP_TYPE_TEXT(CCGLProgram)
TALVO_WRAP_TYPE_TEXT(CCCamera)
TALVO_WRAP_TYPE_TEXT(CCActionManager)
TALVO_WRAP_TYPE_TEXT(CCScheduler)
TALVO_WRAP_TYPE_TEXT(CCComponent)
TALVO_WRAP_TYPE_TEXT(CCAcceleration)
TALVO_WRAP_TYPE_TEXT(CCTexture2D)
TALVO_WRAP_TYPE_TEXT(CCSpriteFrame)
TALVO_WRAP_TYPE_TEXT(CCSpriteBatchNode)
TALVO_WRAP_TYPE_TEXT(CCParticleBatchNode)
#undef TALVO_WRAP_TYPE_TEXT
// Scripts see a particle record only under this opaque type.
template <> struct TypeText<sCCParticle> { static const char* name() { return "tCCParticle"; } };

// Pushes a value structure under its type text. The binding runtime
// pushes nothing for a type it does not know, which would shift every
// later argument; nil keeps the count right.
inline void pushTyped(lua_State* L, void* p, const char* type)
{
    luaL_getmetatable(L, type);
    const bool known = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (known && p) {
        talvo_tolua_pushusertype(L, p, type);
    } else {
        lua_pushnil(L);
    }
}

// A heap copy that the collector frees. A type registered with a
// collector of its own deletes; the runtime's default collector frees
// with free(), so the copy is made to match.
template <class T>
inline void pushOwnedCopy(lua_State* L, const T& v, const char* type)
{
    luaL_getmetatable(L, type);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, ".collector");
    lua_rawget(L, -2);
    const bool ownCollector = !lua_isnil(L, -1);
    lua_pop(L, 2);
    void* copy = nullptr;
    if (ownCollector) {
        copy = new T(v);
    } else {
        copy = std::malloc(sizeof(T));
        if (!copy) {
            lua_pushnil(L);
            return;
        }
        std::memcpy(copy, &v, sizeof(T));
    }
    tolua_pushusertype_and_takeownership(L, copy, type);
}

template <class T>
inline void pushObject(lua_State* L, T* p)
{
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if constexpr (std::is_base_of<CCObject, T>::value) {
        toluafix_push_ccobject(L, p, TypeText<T>::name());
    } else {
        talvo_tolua_pushusertype(L, static_cast<void*>(p), TypeText<T>::name());
    }
}

// ---- arguments handed to a script override ---------------------------
inline void pushArg(lua_State* L, float v) { tolua_pushnumber(L, v); }
inline void pushArg(lua_State* L, double v) { tolua_pushnumber(L, v); }
inline void pushArg(lua_State* L, int v) { tolua_pushnumber(L, v); }
inline void pushArg(lua_State* L, unsigned int v) { tolua_pushnumber(L, v); }
inline void pushArg(lua_State* L, unsigned char v) { tolua_pushnumber(L, v); }
inline void pushArg(lua_State* L, bool v) { tolua_pushboolean(L, v); }
inline void pushArg(lua_State* L, const char* v) { tolua_pushstring(L, v); }
inline void pushArg(lua_State* L, void* v) { tolua_pushuserdata(L, v); }
inline void pushArg(lua_State* L, float* v) { tolua_pushuserdata(L, v); }
inline void pushArg(lua_State* L, HandlerId v) { tolua_pushnumber(L, v.id); }
inline void pushArg(lua_State* L, GLServerStateArg v) { pushOwnedCopy(L, v.value, "ccGLServerState"); }
inline void pushArg(lua_State* L, ccTouchesMode v) { tolua_pushnumber(L, static_cast<int>(v)); }
inline void pushArg(lua_State* L, const CCObject* v)
{
    pushTyped(L, const_cast<CCObject*>(v), "const CCObject");
}
template <class T>
inline void pushArg(lua_State* L, T* v) { pushObject(L, v); }
// The caller's own structure, valid only during the call.
inline void pushArg(lua_State* L, const CCPoint& v) { pushTyped(L, const_cast<CCPoint*>(&v), "const CCPoint"); }
inline void pushArg(lua_State* L, const CCSize& v) { pushTyped(L, const_cast<CCSize*>(&v), "const CCSize"); }
inline void pushArg(lua_State* L, const CCRect& v) { pushTyped(L, const_cast<CCRect*>(&v), "const CCRect"); }
inline void pushArg(lua_State* L, const ccColor3B& v)
{
    pushTyped(L, const_cast<ccColor3B*>(&v), "const ccColor3B");
}
inline void pushArg(lua_State* L, const ccColor4B& v)
{
    pushTyped(L, const_cast<ccColor4B*>(&v), "const ccColor4B");
}
// Passed by value: the script gets a copy it may keep.
inline void pushArg(lua_State* L, CCPoint& v) { pushOwnedCopy(L, v, "CCPoint"); }
inline void pushArg(lua_State* L, ccBlendFunc& v) { pushOwnedCopy(L, v, "ccBlendFunc"); }

// ---- results of a script override -----------------------------------
template <class T>
inline const T* structAt(lua_State* L, int idx, const char* type)
{
    tolua_Error err;
    if (lua_isnil(L, idx) || !tolua_isusertype(L, idx, type, 0, &err)) return nullptr;
    return static_cast<const T*>(tolua_tousertype(L, idx, nullptr));
}

template <class R, class = void>
struct Take;

template <>
struct Take<bool> {
    template <class F> static bool take(lua_State* L, int idx, RefStore&, F&&) { return tolua_toboolean(L, idx, 0) != 0; }
};
template <class R>
struct Take<R, std::enable_if_t<std::is_floating_point<R>::value>> {
    template <class F> static R take(lua_State* L, int idx, RefStore&, F&&)
    {
        return static_cast<R>(tolua_tonumber(L, idx, 0));
    }
};
template <class R>
struct Take<R, std::enable_if_t<std::is_integral<R>::value && !std::is_same<R, bool>::value>> {
    template <class F> static R take(lua_State* L, int idx, RefStore&, F&&)
    {
        return talvo_lua::to_integer<R>(tolua_tonumber(L, idx, 0));
    }
};
template <>
struct Take<void*> {
    template <class F> static void* take(lua_State* L, int idx, RefStore&, F&&) { return tolua_touserdata(L, idx, nullptr); }
};
template <class T>
struct Take<T*, std::enable_if_t<std::is_class<T>::value>> {
    template <class F> static T* take(lua_State* L, int idx, RefStore&, F&&)
    {
        return static_cast<T*>(tolua_tousertype(L, idx, nullptr));
    }
};

template <class T>
inline const char* structType();
template <> inline const char* structType<CCPoint>() { return "CCPoint"; }
template <> inline const char* structType<CCSize>() { return "CCSize"; }
template <> inline const char* structType<CCRect>() { return "CCRect"; }
template <> inline const char* structType<ccColor3B>() { return "ccColor3B"; }
template <> inline const char* structType<CCAffineTransform>() { return "CCAffineTransform"; }
template <> inline const char* structType<ccBlendFunc>() { return "ccBlendFunc"; }

inline CCPoint& slotFor(RefStore& s, const CCPoint*) { return s.points[s.nextPoint++ % RefStore::kSlots]; }
inline CCSize& slotFor(RefStore& s, const CCSize*) { return s.sizes[s.nextSize++ % RefStore::kSlots]; }
inline ccColor3B& slotFor(RefStore& s, const ccColor3B*) { return s.colors[s.nextColor++ % RefStore::kSlots]; }

// By reference: copied into storage the wrapper owns; nil or a value of
// another type gives the engine's own value.
template <class T>
struct Take<const T&> {
    template <class F> static const T& take(lua_State* L, int idx, RefStore& store, F&& fallback)
    {
        const T* p = structAt<T>(L, idx, structType<T>());
        if (!p) return fallback();
        T& slot = slotFor(store, static_cast<const T*>(nullptr));
        slot = *p;
        return slot;
    }
};
// By value: copied out before the pop; nil or a value of another type
// gives the engine's own value.
template <class T>
struct Take<T, std::enable_if_t<std::is_class<T>::value>> {
    template <class F> static T take(lua_State* L, int idx, RefStore&, F&& fallback)
    {
        const T* p = structAt<T>(L, idx, structType<T>());
        if (!p) return fallback();
        return *p;
    }
};

}  // namespace talvo_lua_wrap

#endif
