#ifndef SCRIPTING_LUA_LUATYPECACHE_H
#define SCRIPTING_LUA_LUATYPECACHE_H

// The bound types' metatables, found by the address of the type name the
// generated code passes rather than by the name itself. tolua++ finds a
// metatable by pushing and hashing its name for every argument test and
// every push; a script calling the engine per frame and per node paid for
// that more than for the engine work. The answers are those of tolua++:
// where the cache cannot tell, tolua++ itself is asked.

#include "lua.hpp"
#include "tolua++.h"

namespace talvo_lua_fast {

// One type name of one interpreter, kept under the name's address (the
// generated code passes literals). Any other caller may pass a name whose
// storage is freed and reused: the entry keeps the name and is made anew
// when the characters at that address have changed.
struct TypeEntry {
    const void* metatable;       // the type's own metatable
    const void* nonConst;        // for "const X": X's metatable (an X is also a const X); else null
    int metatableRef;            // the metatable in the registry's array part
    char name[1];                // the name, the entry's userdata extends past it
};

// Null when the interpreter has no such type. Meant for names of static
// storage: each address a name is passed at stays in the registry.
const TypeEntry* typeEntry(lua_State* L, const char* type);

// Pushes the handle tolua++ already made for the object and returns true
// when that handle has exactly the metatable of `type`; otherwise pushes
// nothing (tolua++'s push then finds, retypes or makes the handle).
bool pushExistingHandle(lua_State* L, void* object, const char* type);

}  // namespace talvo_lua_fast

// The generated argument tests go through these: the same results as
// tolua_isusertype and tolua_isusertable, with the common case (a handle
// or class table of exactly that type) answered by comparing metatable
// pointers.
int talvo_tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int talvo_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

#endif
