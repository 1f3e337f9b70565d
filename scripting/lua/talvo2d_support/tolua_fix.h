#ifndef SCRIPTING_LUA_TOLUA_FIX_H
#define SCRIPTING_LUA_TOLUA_FIX_H

// The registry that ties engine objects and Lua functions to integer ids
// inside one interpreter. Every generated binding pushes engine objects
// and takes LUA_FUNCTION arguments through these functions.

#include "tolua++.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"

void toluafix_open(lua_State* L);
int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type);
// The same for a type name of static storage (a literal of the generated
// code): an existing handle of exactly that type is found by the name's
// address.
int toluafix_pushusertype_ccobject_literal(lua_State* L, int refid, int* p_refid, void* ptr, const char* type);
int toluafix_remove_ccobject_by_refid(lua_State* L, int refid);
int toluafix_ref_function(lua_State* L, int lo, int def);
void toluafix_get_function_by_refid(lua_State* L, int refid);
void toluafix_remove_function_by_refid(lua_State* L, int refid);
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
int toluafix_totable(lua_State* L, int lo, int def);
int toluafix_istable(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
void toluafix_stack_dump(lua_State* L, const char* label);
// Drops the runtime's collector entry for the address, so that collecting
// a handle later leaves whatever lives there alone.
void toluafix_forget_collector(lua_State* L, void* ptr);
// Lets lookups on class tables reach base-class functions (CCSprite.getTag),
// as lookups on handles do. Run after a package has registered its classes;
// running it again changes nothing.
void toluafix_follow_base_classes(lua_State* L);

// The last handler id handed out (process-wide, never reset).
int toluafix_last_function_ref_id(void);

#ifdef __cplusplus
}

// Calls fn for every class metatable of the interpreter (registry[name] =
// mt with registry[mt] = name), with that metatable at the top of the
// stack. fn leaves the stack as it found it; it may replace the value of a
// field the metatable already has, but add no new field to the registry.
void forEachClassMetatable(lua_State* L, void (*fn)(lua_State* L));

// From a function that stands in front of one of the runtime's (its
// upvalue 1): calls that one with exactly the first `args` arguments (the
// runtime's functions find theirs by place from the top, so a script's
// extra arguments must not reach them) and answers `results`.
inline int toluafix_call_wrapped(lua_State* L, int args, int results)
{
    lua_settop(L, args);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, results);  // door: a stand-in calling the runtime's function it stands in front of
    return results;
}

// Typed push used by the generated bindings for every engine object: the
// id and the id slot are read from the object itself, a null object
// becomes nil. The type is a literal.
template <class T>
inline int toluafix_push_ccobject(lua_State* L, T* obj, const char* type)
{
    if (!obj) return toluafix_pushusertype_ccobject(L, -1, nullptr, nullptr, type);
    return toluafix_pushusertype_ccobject_literal(L, static_cast<int>(obj->m_uID), &obj->m_nLuaID,
                                                  static_cast<void*>(obj), type);
}
template <class T>
inline int toluafix_push_ccobject(lua_State* L, const T* obj, const char* type)
{
    return toluafix_push_ccobject(L, const_cast<T*>(obj), type);
}
#endif

#endif
