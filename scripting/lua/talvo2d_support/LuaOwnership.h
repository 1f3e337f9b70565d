#ifndef SCRIPTING_LUA_LUAOWNERSHIP_H
#define SCRIPTING_LUA_LUAOWNERSHIP_H

// What a script may do with the engine objects it reaches. A handle is no
// reference: the engine frees an object when its own count says so, and
// the handle is cut loose then. A script can give back only references it
// holds itself: the one of an object it made with `new` or `copy`, and
// one per `retain` it made. Casts ask the object what it really is, and a
// purge of a singleton that is no counted object cuts its handles loose.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "lua.hpp"
#include "tolua++.h"

#include "cocoa/CCObject.h"

namespace talvo2d {
class CCArray;
}

namespace talvo_lua_own {

// One bound class of engine objects: how a handle's pointer of that type
// becomes the object, and the object that type's pointer (null when the
// object is no such thing).
struct EngineClass {
    const char* name;
    talvo2d::CCObject* (*toObject)(void*);
    void* (*fromObject)(talvo2d::CCObject*);
};

// A class the package names but the engine only declares has no objects.
template <class T, class = void>
struct IsDefined : std::false_type {};
template <class T>
struct IsDefined<T, decltype(void(sizeof(T)))> : std::true_type {};

template <class T>
talvo2d::CCObject* toObject(void* p)
{
    if constexpr (IsDefined<T>::value) {
        return static_cast<talvo2d::CCObject*>(static_cast<T*>(p));
    } else {
        (void)p;
        return nullptr;
    }
}

template <class T>
void* fromObject(talvo2d::CCObject* o)
{
    if constexpr (IsDefined<T>::value) {
        return static_cast<void*>(dynamic_cast<T*>(o));
    } else {
        (void)o;
        return nullptr;
    }
}

// One bound class of values (no engine object) that has a collector: its
// size, and how a heap object of it the script made is destroyed.
struct ValueClass {
    const char* name;
    size_t size;
    void (*destroy)(void*);
};

template <class T>
void destroyValue(void* p)
{
    delete static_cast<T*>(p);
}

// Installs the checked `tolua.cast`, `tolua.takeownership` and
// `tolua.releaseownership` and records the package's engine classes (a
// table ending with a null name).
void open(lua_State* L, const EngineClass* classes);
// Records the package's value classes (a table ending with a null name).
// The values a script holds on the heap with no collector owning them
// (scriptMade) are then charged to the package's engine memory account,
// and whichever it still holds when its interpreter closes are destroyed
// then: a value made with new and never handed to the collector is no
// longer lost with the package.
void openValues(lua_State* L, const ValueClass* values);

// The script made the object (new, copy): it holds that reference.
void adopt(lua_State* L, talvo2d::CCObject* object);
void retain(lua_State* L, talvo2d::CCObject* object);
// Raise a Lua error when the script holds no reference of its own.
void release(lua_State* L, talvo2d::CCObject* object);
talvo2d::CCObject* autorelease(lua_State* L, talvo2d::CCObject* object);
// References the script holds on the object with this id.
int heldReferences(lua_State* L, unsigned int id);
// The object with this id is gone.
void forget(lua_State* L, unsigned int id);
// Every object the script holds references on, with their number: the
// interpreter's owner gives them back when the package ends, so that
// what it kept with retain (a list growing every frame) goes with it.
std::vector<std::pair<talvo2d::CCObject*, int>> heldObjects(lua_State* L);

// The generated argument test for values and references: nil, and a
// handle whose object is gone, are no object to read.
int isValueNil(lua_State* L, int lo, tolua_Error* err);

// A node's list of children (and a batch node's list of sprites) reaches
// scripts as a copy: what a script adds to the engine's own list would be
// read as a child of the node.
talvo2d::CCArray* listCopy(talvo2d::CCArray* list);

// Every handle of the type (a singleton just destroyed) becomes invalid.
void invalidateHandles(lua_State* L, const char* type);

// The first thing a bound class's collector does (the generated code
// calls it): whether the handle at index 1 may have its object freed,
// that is, whether the runtime's collector is calling it for a handle of
// the class. A script that calls the class's ".collector" field (or its
// __gc) on a handle it still holds, or on another class's, would free an
// object the engine and the script go on using: that is refused with a
// line.
bool collectorMayFree(lua_State* L, const char* type);

// A value the script holds on the heap with no collector owning it (made
// with new, or taken back from the collector), by the handle at the
// index: only such a value, as the class it was made as, may be handed to
// the collector with tolua.takeownership. forgetScriptMade answers
// whether the handle's value is one, and forgets it.
void scriptMade(lua_State* L, int handle);
bool forgetScriptMade(lua_State* L, int handle);

// Whether the value at the index is one of the bindings' handles: a
// userdata of at least a pointer (the slot the runtime reads) under a
// class's metatable or a value's twin of it. A script's own userdata
// (newproxy) is neither, and may be smaller than a pointer.
bool isHandle(lua_State* L, int index);

// Whether the value at index 1 is a handle of the class (by its const
// name, a literal: that takes the class, its const twin and the classes
// derived from it). A variable's getter and setter ask it before they
// read the handle's pointer: scripts reach them as fields of the class
// and can hand them anything.
bool isSelf(lua_State* L, const char* constType);

}  // namespace talvo_lua_own

#endif
