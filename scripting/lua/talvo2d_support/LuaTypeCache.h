#ifndef SCRIPTING_LUA_LUATYPECACHE_H
#define SCRIPTING_LUA_LUATYPECACHE_H

// The bound types' metatables, found by the address of the type name the
// generated code passes rather than by the name itself. tolua++ finds a
// metatable by pushing and hashing its name for every argument test and
// every push; a script calling the engine per frame and per node paid for
// that more than for the engine work. The answers are those of tolua++:
// where the cache cannot tell, tolua++ itself is asked.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The entries a thread has asked for, by the name's address: the
// generated code passes the same literals call after call, and a slot
// answers them without asking the registry. Each address a thread asks
// for keeps a slot of its own for the thread's life: the table is open
// addressed (a taken home slot sends the address on to the next free
// one), kept at most half full, and grows rather than letting two names
// share a slot, so that no placement of the literals in memory makes two
// types take turns in one slot and go to the registry on every call. An
// entry lives as long as its interpreter and its name; closing any
// interpreter, making an entry anew under an address, or a change to a
// class table (forgetMethodLookups) makes every thread's slots stale (all
// rare); a stale slot is filled again in place.
struct TypeSlot {
    const void* registry;
    const char* type;
    const TypeEntry* entry;
    unsigned generation;
};
// A thread's table: capacity 2^(64 - shift) slots, mask = capacity - 1.
// Until the thread asks for its first type it is an empty table of the
// library's own that no slot is ever written into.
struct TypeSlotTable {
    TypeSlot* slots;
    uintptr_t mask;
    unsigned shift;
};
extern __thread TypeSlotTable t_typeSlots;
extern std::atomic<unsigned> g_generation;

// Where an address starts its search (Fibonacci hashing: consecutive or
// evenly spaced addresses spread over the whole table).
__attribute__((always_inline)) inline uintptr_t typeSlotHome(const char* type, unsigned shift)
{
    return static_cast<uintptr_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) *
                                   UINT64_C(0x9E3779B97F4A7C15)) >> shift);
}

// The slot past the home one that holds the address, or null (out of
// line: most addresses sit in their home slot).
const TypeSlot* probeTypeSlot(const char* type);

// The slot the thread keeps for the address, or null when it has none.
__attribute__((always_inline)) inline const TypeSlot* typeSlotOf(const char* type)
{
    const TypeSlotTable& table = t_typeSlots;
    const TypeSlot* slot = table.slots + typeSlotHome(type, table.shift);
    if (__builtin_expect(slot->type == type, 1)) return slot;
    return slot->type ? probeTypeSlot(type) : nullptr;
}

// Whether a literal's slot, whatever interpreter filled it, has mt among
// its type's metatables. A filled slot's interpreter is alive (closing it
// makes the slots stale) and so are the metatables its registry holds; a
// live table belongs to one interpreter, so a metatable found here is the
// asking interpreter's own and the answer is the registry's. Any other
// answer is left to the full question.
// mt is not null: a type's absent metatables are.
__attribute__((always_inline)) inline bool slotKnowsMetatable(const char* type, const void* mt)
{
    const TypeSlot* slot = typeSlotOf(type);
    if (!slot || slot->generation != g_generation.load(std::memory_order_acquire)) return false;
    const TypeEntry* entry = slot->entry;
    return mt == entry->metatable || mt == entry->nonConst || mt == entry->valueMetatable ||
           mt == entry->nonConstValue;
}

// For tests: whether the thread's slot for the address answers for the
// interpreter now, without asking the registry; and how many addresses
// the thread keeps slots for.
bool slotAnswers(lua_State* L, const char* type);
size_t typeSlotsKept();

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

// A handle's method lookup, remembered. The class metatable's __index
// walks up the bases with a dozen API calls for every method call; for a
// handle without a peer, the answer depends only on its metatable and the
// name, and on what the class tables hold. A slot per thread keeps, for a
// metatable and a name (the interpreter's own string), the class table
// the name was found in; the answer is then read from that table live, so
// a method replaced there is seen at once. What could make the name found
// lower down the bases (a field added to a class table, through its
// __newindex, rawset or the runtime at open; another metatable given to
// one) empties every slot (forgetMethodLookups). The handle and the name
// are read from the interpreter's stack, laid out as Lua 5.1 lays it out:
// the layout is checked once against the API's own answers
// (learnStackLayout), and where it differs nothing is remembered.
void learnStackLayout(lua_State* L);

// The interpreter's value and the head of its thread state, as Lua 5.1
// lays them out: a value is a union of eight bytes and a type tag; the
// state starts with the collector's header, the status, and then the
// first free slot and the running C function's first argument.
struct StackValue {
    union {
        const void* gc;
        lua_Number n;
    } value;
    int tt;
};
struct StackStateHead {
    void* next;
    unsigned char tt;
    unsigned char marked;
    unsigned char status;
    StackValue* top;
    StackValue* base;
};
// 0 until learnt, 1 where the reads agree with the API, -1 where not.
extern std::atomic<int> g_stackLayout;

// The running C function's arguments and their count.
__attribute__((always_inline)) inline const StackValue* stackBase(lua_State* L, ptrdiff_t* count)
{
    StackValue* top;
    StackValue* base;
    std::memcpy(&top, reinterpret_cast<const char*>(L) + offsetof(StackStateHead, top), sizeof top);
    std::memcpy(&base, reinterpret_cast<const char*>(L) + offsetof(StackStateHead, base), sizeof base);
    *count = top - base;
    return base;
}

// The argument at lo (counted from 1), when the layout is known and the
// function has that argument; null otherwise (the API answers then).
__attribute__((always_inline)) inline const StackValue* stackArgument(lua_State* L, int lo)
{
    if (lo <= 0 || g_stackLayout.load(std::memory_order_relaxed) != 1) return nullptr;
    ptrdiff_t count = 0;
    const StackValue* base = stackBase(L, &count);
    return lo <= count ? base + (lo - 1) : nullptr;
}

// The number of arguments, or -1 where the layout is not known.
__attribute__((always_inline)) inline int stackCount(lua_State* L)
{
    if (g_stackLayout.load(std::memory_order_relaxed) != 1) return -1;
    ptrdiff_t count = 0;
    stackBase(L, &count);
    return static_cast<int>(count);
}

// 0 until learnUserdataLayout, 1 where the header reads agree, -1 where not.
extern std::atomic<int> g_userdataLayout;
// How far before the block the metatable's pointer is.
constexpr size_t kUserdataMetatableBack = 3 * sizeof(void*);

// A full userdata's block (what lua_touserdata answers) from its object:
// the header is five pointers' worth, aligned as the largest scalar.
constexpr size_t kUserdataHeaderSize = 5 * sizeof(void*);
__attribute__((always_inline)) inline const void* userdataBlock(const void* object)
{
    return static_cast<const char*>(object) + kUserdataHeaderSize;
}
// From the class metatables' __index, with the handle and the name as its
// first two arguments: pushes the remembered answer and returns true, or
// pushes nothing and returns false.
bool pushRememberedMethod(lua_State* L);
// From the same __index after a walk found the name as a field of the
// class table at index level, for the handle at 1 (no peer) and the name
// at 2: remembers where, when every class table from the handle's class up
// to that one has the watched __newindex (isWatched).
void rememberMethod(lua_State* L, int level, bool (*isWatched)(lua_CFunction));
// Empties every thread's remembered lookups (and type slots).
void forgetMethodLookups();

}  // namespace talvo_lua_fast

// lua_gettop, read from the stack where the layout is known.
__attribute__((always_inline)) inline int talvo_lua_gettop(lua_State* L)
{
    const int count = talvo_lua_fast::stackCount(L);
    return count >= 0 ? count : lua_gettop(L);
}

// tolua_isnoobj's answer where there is no object (the common case) given
// at once; the runtime answers, and reports, the rest.
__attribute__((always_inline)) inline int talvo_tolua_isnoobj(lua_State* L, int lo, tolua_Error* err)
{
    if (talvo_lua_gettop(L) < (lo < 0 ? -lo : lo)) return 1;
    return tolua_isnoobj(L, lo, err);
}

// tolua_isnumber's answer for a number given at once.
__attribute__((always_inline)) inline int talvo_tolua_isnumber(lua_State* L, int lo, int def, tolua_Error* err)
{
    const talvo_lua_fast::StackValue* v = talvo_lua_fast::stackArgument(L, lo);
    if (v ? v->tt == LUA_TNUMBER : lua_type(L, lo) == LUA_TNUMBER) return 1;
    return tolua_isnumber(L, lo, def, err);
}

// tolua_tonumber, inline: the default where there is no argument.
__attribute__((always_inline)) inline lua_Number talvo_tolua_tonumber(lua_State* L, int narg, lua_Number def)
{
    const talvo_lua_fast::StackValue* v = talvo_lua_fast::stackArgument(L, narg);
    if (v && v->tt == LUA_TNUMBER) return v->value.n;
    return talvo_lua_gettop(L) < (narg < 0 ? -narg : narg) ? def : lua_tonumber(L, narg);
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
int talvo_literal_tolua_isusertype_asked(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// The common case, a handle whose metatable the type's slot knows, inline.
__attribute__((always_inline)) inline int talvo_literal_tolua_isusertype(lua_State* L, int lo, const char* type, int def,
                                                                         tolua_Error* err)
{
    const talvo_lua_fast::StackValue* v = talvo_lua_fast::stackArgument(L, lo);
    if (v && v->tt == LUA_TUSERDATA && talvo_lua_fast::g_userdataLayout.load(std::memory_order_relaxed) == 1) {
        const void* mt;
        std::memcpy(&mt, static_cast<const char*>(talvo_lua_fast::userdataBlock(v->value.gc)) -
                             talvo_lua_fast::kUserdataMetatableBack,
                    sizeof mt);
        // A userdata without a metatable (null) is no handle.
        if (mt && talvo_lua_fast::slotKnowsMetatable(type, mt)) return 1;
    }
    return talvo_literal_tolua_isusertype_asked(L, lo, type, def, err);
}
int talvo_literal_tolua_isusertable_asked(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// The common case, the class table of the type itself, inline.
__attribute__((always_inline)) inline int talvo_literal_tolua_isusertable(lua_State* L, int lo, const char* type, int def,
                                                                          tolua_Error* err)
{
    const talvo_lua_fast::StackValue* v = talvo_lua_fast::stackArgument(L, lo);
    if (v && v->tt == LUA_TTABLE) {
        const talvo_lua_fast::TypeSlot* slot = talvo_lua_fast::typeSlotOf(type);
        if (slot && slot->generation == talvo_lua_fast::g_generation.load(std::memory_order_acquire) &&
            slot->entry->metatable == v->value.gc) {
            return 1;
        }
    }
    return talvo_literal_tolua_isusertable_asked(L, lo, type, def, err);
}
// tolua_tousertype's answer for a userdata (its pointer slot) read at
// once; the runtime answers everything else (no value, nil, tables).
__attribute__((always_inline)) inline void* talvo_tolua_tousertype(lua_State* L, int narg, void* def)
{
    const talvo_lua_fast::StackValue* v = talvo_lua_fast::stackArgument(L, narg);
    if (v && v->tt == LUA_TUSERDATA) {
        void* pointer;
        std::memcpy(&pointer, talvo_lua_fast::userdataBlock(v->value.gc), sizeof pointer);
        return pointer;
    }
    if (void* u = lua_touserdata(L, narg)) return *static_cast<void**>(u);
    return tolua_tousertype(L, narg, def);  // door: a bound call's argument, inside the script's call
}

// A value or reference argument's whole test, as the generator writes it
// for a literal name: not nil, not a handle whose object is gone
// (talvo_lua_own::isValueNil), and of the type.
int talvo_literal_tolua_isvaluearg(lua_State* L, int lo, const char* type, tolua_Error* err);

#endif
