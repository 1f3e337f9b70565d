#ifndef SCRIPTING_LUA_LUATYPECACHE_H
#define SCRIPTING_LUA_LUATYPECACHE_H

// The bound types' metatables, found by the address of the type name the
// generated code passes rather than by the name itself. tolua++ finds a
// metatable by pushing and hashing its name for every argument test and
// every push; a script calling the engine per frame and per node paid for
// that more than for the engine work. The answers are those of tolua++:
// where the cache cannot tell, tolua++ itself is asked.

#include <new>
#include <type_traits>

#include "lua.hpp"
#include "tolua++.h"

#include "cocoa/CCObject.h"

namespace talvo_lua_fast {

// One type name of one interpreter, kept under the name's address (the
// generated code passes literals). Any other caller may pass a name whose
// storage is freed and reused: the entry keeps the name and is made anew
// when the characters at that address have changed.
struct TypeEntry {
    const void* metatable;       // the type's own metatable
    const void* nonConst;        // for "const X": X's metatable (an X is also a const X); else null
    const void* valueMetatable;  // the metatable of the type's values kept in their handles
    const void* nonConstValue;   // the same for X
    int metatableRef;            // the metatable in the registry's array part
    int valueMetatableRef;       // valueMetatable in the registry's array part
    int handleKeyRef;            // the string "tolua_ubox" in the registry's array part
    char name[1];                // the name, the entry's userdata extends past it
};

// Null when the interpreter has no such type. Meant for names of static
// storage: each address a name is passed at stays in the registry.
const TypeEntry* typeEntry(lua_State* L, const char* type);

// The same for a name of static storage whose characters never change
// (a literal of the generated code).
const TypeEntry* literalTypeEntry(lua_State* L, const char* type);

// With a class metatable (or nil) at the top of the stack, pushes the
// table of handles by address that tolua++'s push uses for that class:
// the class's own, or the runtime's common one. False when there is none
// (what was pushed is then no table).
bool pushHandleTable(lua_State* L);

// The same for the class of an entry, the class metatable pushed below
// the table (so two values are pushed, whatever the answer).
bool pushHandleTableOf(lua_State* L, const TypeEntry* entry);

// Pushes the handle tolua++ already made for the object and returns true
// when that handle has exactly the metatable of `type`; otherwise pushes
// nothing (tolua++'s push then finds, retypes or makes the handle). The
// name is a literal.
bool pushExistingHandle(lua_State* L, void* object, const char* type);

// A value the script gets by value (a point, a size, a rectangle, a
// colour) lives inside its handle: the handle's pointer points just past
// itself, at the value, so tolua++ reads it as any other handle, and Lua
// frees it with the handle, with no collector entry and no heap block.
// Its metatable is the class metatable's twin without __gc: the same
// events, the class metatable as its metatable (so everything else is
// found there), and the class's name and bases in the runtime's tables,
// so that type tests, tolua.type and equality answer as for the class.
// Lua 5.1 keeps a userdata with __gc alive for one more collection cycle
// and calls into the runtime for it; a value needs neither.
// Returns where the value goes, with the handle pushed (no peer), or
// null with nothing pushed. The name is a literal.
void* pushValueBox(lua_State* L, const char* type, size_t size);

// Whether the handle at the index holds its value itself.
bool isValueBox(lua_State* L, int index);

// A full userdata's metatable and environment, read from the header the
// interpreter keeps just before the block lua_touserdata returns: every
// bound call tests its handles' classes and peers, and asking the API
// for them (push, read, pop) cost more than the rest of a plain call.
// The layout is checked once against the API's own answers
// (learnUserdataLayout); until it is, or where it differs, the API is
// asked. The value at the index must be a full userdata.
struct UserdataHeader {
    const void* metatable;
    const void* environment;
};
void learnUserdataLayout(lua_State* L);
bool readUserdataHeader(lua_State* L, int index, UserdataHeader* header);
// The same for the block of a full userdata (lua_touserdata's answer).
bool readUserdataHeaderOf(const void* block, UserdataHeader* header);

}  // namespace talvo_lua_fast

// tolua_isnoobj's answer where there is no object (the common case) given
// at once; the runtime answers, and reports, the rest.
inline int talvo_tolua_isnoobj(lua_State* L, int lo, tolua_Error* err)
{
    if (lua_gettop(L) < (lo < 0 ? -lo : lo)) return 1;
    return tolua_isnoobj(L, lo, err);
}

// tolua_isnumber's answer for a number given at once.
inline int talvo_tolua_isnumber(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (lua_type(L, lo) == LUA_TNUMBER) return 1;
    return tolua_isnumber(L, lo, def, err);
}

// tolua_tonumber, inline: the default where there is no argument.
inline lua_Number talvo_tolua_tonumber(lua_State* L, int narg, lua_Number def)
{
    return lua_gettop(L) < (narg < 0 ? -narg : narg) ? def : lua_tonumber(L, narg);
}

// The generated code's push of a value returned by value. Types that need
// a destructor, or an alignment beyond a pointer's, are copied onto the
// heap and collected as tolua++ does it. The name is a literal.
// Every push of a handle goes through this: tolua++'s own push reads the
// metatable of a name with no class as a table, and when the pointer
// already has a handle whose class has no base-class entry it sets a
// metatable one stack slot off, on the class's metatable itself (the next
// lookup on any handle of that class then reads a userdata as a table).
// Both cases are answered here; every other push is tolua++'s.
void talvo_tolua_pushusertype(lua_State* L, void* value, const char* type);

// Hands the script a heap object of its own: pushes its handle and, when
// collect is set, registers it with the collector (the class's collector
// deletes it then). Lua may refuse an allocation on the way (the
// package's memory cap raises an error): the handle is made in a
// protected call, and on a refusal the object is destroyed before the
// error is raised again, instead of being lost with the unwound C frames.
// A name with no class gets nil, and the object is destroyed as well.
void talvo_lua_push_owned(lua_State* L, void* object, const char* type, bool collect, void (*destroy)(void*));

template <class T>
inline void talvo_lua_push_new(lua_State* L, T* object, const char* type, bool collect)
{
    talvo_lua_push_owned(L, object, type, collect, [](void* p) { delete static_cast<T*>(p); });
}

template <class T>
inline void talvo_lua_push_value(lua_State* L, const T& value, const char* type)
{
    if constexpr (std::is_trivially_destructible<T>::value && alignof(T) <= alignof(void*) &&
                  !std::is_base_of<talvo2d::CCObject, T>::value) {
        if (void* storage = talvo_lua_fast::pushValueBox(L, type, sizeof(T))) {
            new (storage) T(value);
            return;
        }
    }
    talvo_lua_push_new<T>(L, new T(value), type, true);
}

// The generated argument tests go through these: the same results as
// tolua_isusertype and tolua_isusertable, with the common case (a handle
// or class table of exactly that type) answered by comparing metatable
// pointers.
int talvo_tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int talvo_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// The same for a literal name (the generated code's).
int talvo_literal_tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int talvo_literal_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// tolua_tousertype's answer for a userdata (its pointer slot) read at
// once; the runtime answers everything else (no value, nil, tables).
inline void* talvo_tolua_tousertype(lua_State* L, int narg, void* def)
{
    if (void* u = lua_touserdata(L, narg)) return *static_cast<void**>(u);
    return tolua_tousertype(L, narg, def);
}

// A value or reference argument's whole test, as the generator writes it
// for a literal name: not nil, not a handle whose object is gone
// (talvo_lua_own::isValueNil), and of the type.
int talvo_literal_tolua_isvaluearg(lua_State* L, int lo, const char* type, tolua_Error* err);

#endif
