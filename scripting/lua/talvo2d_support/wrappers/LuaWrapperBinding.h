#ifndef SCRIPTING_LUA_WRAPPERS_LUAWRAPPERBINDING_H
#define SCRIPTING_LUA_WRAPPERS_LUAWRAPPERBINDING_H
// What the generated bindings of the wrapper classes call besides the
// binding runtime: the package generator's hook (tolua/talvo_hooks.lua)
// puts these in place of the runtime's own self conversion, collection
// registration and collector.
#include "cocoa/CCObject.h"
#include "tolua++.h"
#include "wrappers/LuaWrapperBinds.h"
#include "wrappers/ToluaBase.h"

namespace talvo_lua_wrap {

void forgetCollected(void* object);

// The object behind argument lo when it really is a T, else null (the
// binding then raises its invalid-self error). A script can retype any
// engine object with tolua.cast; binding a plain node as a wrapper would
// write the wrapper's fields past the node's end. Every value the package
// tests as a wrapper type is an engine object, whose address is that of
// its CCObject part.
template <class T>
T* checkedSelf(lua_State* L, int lo)
{
    void* p = tolua_tousertype(L, lo, nullptr);  // door: a bound call's self, inside the script's call
    return p ? dynamic_cast<T*>(static_cast<talvo2d::CCObject*>(p)) : nullptr;
}

// new_local and the class call hand the wrapper to Lua's collector; the
// wrapper remembers that, so that dying through its reference count first
// withdraws it from the collector. (At the interpreter's close they make
// nothing: their bindings ask bindingInterpreter first, LuaWrapperBinds.h.)
template <class W>
void registerCollected(lua_State* L, int lo, W* w)
{
    tolua_register_gc(L, lo);
    ToluaBase::noteCollected(L, static_cast<void*>(w));
}

// The collector gives back the reference that creation gave: the wrapper
// dies only when nothing else (a parent node, an action) holds it.
template <class W>
void collectWrapper(W* w)
{
    if (!w) return;
    forgetCollected(static_cast<void*>(w));
    w->release();
}

}  // namespace talvo_lua_wrap

#endif
