#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERCONVERT_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERCONVERT_H
// How values cross between a wrapper's C++ operations and script
// functions, by declared type: pushArg (an argument handed to a script
// override) and Take (a script override's result). The base calls that
// scripts make are bound by the package generator, like every other
// binding.
#include <array>
#include <cstdio>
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
// Read inside the door's protected call, with the override's result on top
// of the stack: tolua's checks of a table (its ".c_instance") run the
// table's __index, which is the script's code. A result is taken into a
// Kept the engine reads once the door is closed; a take that answers false
// leaves the engine's own value to be used instead.
template <class R>
struct Kept {
    R value{};
    bool has = false;
    void set(R v) { value = v; has = true; }
    R get() { return value; }
};
template <class T>
struct Kept<const T&> {
    const T* value = nullptr;
    bool has = false;
    void set(const T& v) { value = &v; has = true; }
    const T& get() { return *value; }
};

// Refuses a result of the wrong class as the override's error: the message
// names the override's own file and line (method at index fn, kept on the
// stack for this) and what it returned. Does not return.
[[noreturn]] void refuseResult(lua_State* L, int idx, int fn, const char* operation, const char* expected);

// Whether the userdata at idx is the constant form of type (what a base
// call hands a script for the engine's own reference).
inline bool isConstOf(lua_State* L, int idx, const char* type)
{
    char constType[80];
    std::snprintf(constType, sizeof constType, "const %s", type);
    tolua_Error err;
    return tolua_isusertype(L, idx, constType, 0, &err) != 0;  // door: an override's result, inside the exchange the door's call runs
}

// Whether the value at idx is a struct of type T that the engine may copy:
// nullptr for nil, another type or the constant form (the engine's own
// value is used, as for any value that is not one); a userdata of some
// other class is refused.
template <class T>
inline const T* structAt(lua_State* L, int idx, int fn, const char* operation, const char* type)
{
    const int t = lua_type(L, idx);
    if (t != LUA_TUSERDATA && t != LUA_TTABLE) return nullptr;
    tolua_Error err;
    if (tolua_isusertype(L, idx, type, 0, &err)) return static_cast<const T*>(tolua_tousertype(L, idx, nullptr));  // door: an override's result, inside the exchange the door's call runs
    if (t != LUA_TUSERDATA || isConstOf(L, idx, type)) return nullptr;
    refuseResult(L, idx, fn, operation, type);
}

template <class R, class = void>
struct Take;

template <>
struct Take<bool> {
    static void take(lua_State* L, int idx, int, const char*, RefStore&, Kept<bool>& out)
    {
        out.set(tolua_toboolean(L, idx, 0) != 0);
    }
};
template <class R>
struct Take<R, std::enable_if_t<std::is_floating_point<R>::value>> {
    static void take(lua_State* L, int idx, int, const char*, RefStore&, Kept<R>& out)
    {
        out.set(static_cast<R>(tolua_tonumber(L, idx, 0)));
    }
};
template <class R>
struct Take<R, std::enable_if_t<std::is_integral<R>::value && !std::is_same<R, bool>::value>> {
    static void take(lua_State* L, int idx, int, const char*, RefStore&, Kept<R>& out)
    {
        out.set(talvo_lua::to_integer<R>(tolua_tonumber(L, idx, 0)));
    }
};
template <>
struct Take<void*> {
    static void take(lua_State* L, int idx, int, const char*, RefStore&, Kept<void*>& out)
    {
        out.set(tolua_touserdata(L, idx, nullptr));
    }
};
// An object: nil or a value that is no object gives null, as the engine's
// getters may; an object of another class is refused (the engine would
// read it as this class).
template <class T>
struct Take<T*, std::enable_if_t<std::is_class<T>::value>> {
    static void take(lua_State* L, int idx, int fn, const char* operation, RefStore&, Kept<T*>& out)
    {
        out.set(nullptr);
        const int t = lua_type(L, idx);
        if (t != LUA_TUSERDATA && t != LUA_TTABLE) return;
        tolua_Error err;
        const char* type = TypeText<T>::name();
        if (tolua_isusertype(L, idx, type, 0, &err)) {  // door: an override's result, inside the exchange the door's call runs
            out.set(static_cast<T*>(tolua_tousertype(L, idx, nullptr)));  // door: an override's result, inside the exchange the door's call runs
            return;
        }
        if (t != LUA_TUSERDATA) return;
        if (isConstOf(L, idx, type)) {
            out.set(static_cast<T*>(tolua_tousertype(L, idx, nullptr)));  // door: an override's result, inside the exchange the door's call runs
            return;
        }
        refuseResult(L, idx, fn, operation, type);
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
    static void take(lua_State* L, int idx, int fn, const char* operation, RefStore& store, Kept<const T&>& out)
    {
        const T* p = structAt<T>(L, idx, fn, operation, structType<T>());
        if (!p) return;
        T& slot = slotFor(store, static_cast<const T*>(nullptr));
        slot = *p;
        out.set(slot);
    }
};
// By value: copied out before the pop; nil or a value of another type
// gives the engine's own value.
template <class T>
struct Take<T, std::enable_if_t<std::is_class<T>::value>> {
    static void take(lua_State* L, int idx, int fn, const char* operation, RefStore&, Kept<T>& out)
    {
        const T* p = structAt<T>(L, idx, fn, operation, structType<T>());
        if (p) out.set(*p);
    }
};

}  // namespace talvo_lua_wrap

#endif
