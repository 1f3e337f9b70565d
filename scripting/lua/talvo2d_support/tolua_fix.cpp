#include "tolua_fix.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "LuaOwnership.h"
#include "LuaTypeCache.h"
#include "wrappers/ToluaBase.h"

// Handler ids are unique for the whole process, also across interpreters,
// so that a stale id kept by an engine object can never name a function
// of a newer interpreter.
static int s_function_ref_id = 0;

// The names of the registry tables, each one object so that its address
// is a key as stable as its name.
static const char kPtrMapping[] = TOLUA_REFID_PTR_MAPPING;
static const char kTypeMapping[] = TOLUA_REFID_TYPE_MAPPING;
static const char kFunctionMapping[] = TOLUA_REFID_FUNCTION_MAPPING;

namespace {
void openKnownHandles(lua_State* L);
}

extern "C" {

// Each registry table is also kept under the address of its name, so
// that the pushes every bound call makes find it without hashing a string.
static void push_registry_table(lua_State* L, const char* key)
{
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, key);
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
}

// tolua.isnull(handle): true when no live object stands behind the value,
// that is for nil, for a handle the registry cut loose when its object was
// destroyed, and for anything that is not a handle at all. Debian's
// tolua++ library has no such function; scripts test handles with it.
static int toluafix_isnull(lua_State* L)
{
    bool null = true;
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        // A script's own userdata (newproxy) may be smaller than a pointer.
        void** box = static_cast<void**>(lua_touserdata(L, 1));
        null = box == nullptr || lua_objlen(L, 1) < sizeof(void*) || *box == nullptr;
    } else if (lua_type(L, 1) == LUA_TLIGHTUSERDATA) {
        null = lua_touserdata(L, 1) == nullptr;
    }
    lua_pushboolean(L, null);
    return 1;
}

// rawset on a class table, and setmetatable on one, change what a
// handle's lookup finds without any event of the class: remembered
// lookups are forgotten. Each checks its arguments as the library's own
// does (the same messages), then calls it (upvalue 1).
static bool isClassTable(lua_State* L, int index)
{
    if (!lua_istable(L, index)) return false;
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool named = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return named;
}

static int watchedRawset(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    if (isClassTable(L, 1)) talvo_lua_fast::forgetMethodLookups();
    return toluafix_call_wrapped(L, 3, 1);
}

static int watchedSetmetatable(lua_State* L)
{
    const int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    if (isClassTable(L, 1)) talvo_lua_fast::forgetMethodLookups();
    return toluafix_call_wrapped(L, 2, 1);
}

static void watchGlobal(lua_State* L, const char* name, lua_CFunction watcher)
{
    lua_getglobal(L, name);  // door: the interpreter's set-up, before any script runs
    if (lua_tocfunction(L, -1) && lua_tocfunction(L, -1) != watcher) {
        lua_pushcclosure(L, watcher, 1);
        lua_setglobal(L, name);  // door: the interpreter's set-up, before any script runs
    } else {
        lua_pop(L, 1);
    }
}

static void watchClassTableWrites(lua_State* L)
{
    watchGlobal(L, "rawset", watchedRawset);
    watchGlobal(L, "setmetatable", watchedSetmetatable);
}

void toluafix_open(lua_State* L)
{
    talvo_lua_fast::learnUserdataLayout(L);
    talvo_lua_fast::learnStackLayout(L);
    watchClassTableWrites(L);
    openKnownHandles(L);
    const char* const keys[] = {kPtrMapping, kTypeMapping, kFunctionMapping};
    for (const char* key : keys) {
        lua_pushstring(L, key);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(key));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    // The script module "tolua" exists once the package is open.
    lua_getglobal(L, "tolua");  // door: the interpreter's set-up, before any script runs
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, toluafix_isnull);
        lua_setfield(L, -2, "isnull");  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 1);
}

int toluafix_last_function_ref_id(void)
{
    return s_function_ref_id;
}

}  // extern "C"

namespace {

// Objects a script asks for over and over (the director, its scheduler)
// are pushed from a small cache instead of through the id registry and
// the class's table of handles. A slot keeps what the full path checked:
// the interpreter, the object, its id, the class asked for, and the
// handle that path found; the handle itself sits in a weak table of the
// interpreter, so that the cache keeps no handle alive. Any removal of an
// object from the registry empties every slot; a handle that was cut
// loose, retyped or collected fails the slot's checks.
const char kKnownHandles = 0;  // registry key of the weak table's reference
constexpr uintptr_t kKnownSlots = 16;

struct KnownSlot {
    const void* registry;
    int tableRef;        // the weak table in the registry's array part
    const void* table;   // and its address, which that reference must give
    void* object;
    int refid;
    const char* type;
    const void* metatable;
    const void* handle;
    unsigned epoch;
    void* asked;  // the last object asked for here: a slot is filled on the second ask
};
thread_local KnownSlot t_known[kKnownSlots];
std::atomic<unsigned> s_knownEpoch{1};

uintptr_t knownIndex(const void* object)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(object);
    return ((a >> 4) ^ (a >> 11)) % kKnownSlots;
}

// The handle at the top of the stack is what the object's push gives
// while the slot holds. The weak table holds nothing but handles (full
// userdata) and false: a block equal to the slot's is that handle.
bool handleMatches(lua_State* L, const KnownSlot& slot)
{
    talvo_lua_fast::UserdataHeader header;
    void* block = lua_touserdata(L, -1);
    return block != nullptr && block == slot.handle && *static_cast<void**>(block) == slot.object &&
           talvo_lua_fast::readUserdataHeaderOf(block, &header) && header.metatable == slot.metatable;
}

bool pushKnownHandle(lua_State* L, int refid, const int* p_refid, void* ptr, const char* type)
{
    const uintptr_t index = knownIndex(ptr);
    const KnownSlot& slot = t_known[index];
    if (slot.object != ptr || slot.type != type || slot.refid != refid || *p_refid != refid ||
        slot.epoch != s_knownEpoch.load(std::memory_order_acquire) ||
        slot.registry != lua_topointer(L, LUA_REGISTRYINDEX)) {
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.tableRef);
    if (lua_topointer(L, -1) != slot.table) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawgeti(L, -1, static_cast<int>(index) + 1);
    if (handleMatches(L, slot)) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

// After the full path pushed the existing handle of a registered object.
void rememberKnownHandle(lua_State* L, int refid, void* ptr, const char* type)
{
    const uintptr_t index = knownIndex(ptr);
    KnownSlot& slot = t_known[index];
    if (slot.asked != ptr) {
        slot.asked = ptr;
        return;
    }
    const talvo_lua_fast::TypeEntry* entry = talvo_lua_fast::literalTypeEntry(L, type);
    talvo_lua_fast::UserdataHeader header;
    if (!entry || lua_type(L, -1) != LUA_TUSERDATA || !talvo_lua_fast::readUserdataHeader(L, -1, &header) ||
        header.metatable != entry->metatable) {
        return;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kKnownHandles));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int tableRef = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : LUA_NOREF;
    lua_pop(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    if (tableRef == LUA_NOREF || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // The table's array part was made whole at open: this stores no new key.
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, static_cast<int>(index) + 1);
    slot.table = lua_topointer(L, -1);
    lua_pop(L, 1);
    slot.tableRef = tableRef;
    slot.registry = lua_topointer(L, LUA_REGISTRYINDEX);
    slot.object = ptr;
    slot.refid = refid;
    slot.type = type;
    slot.metatable = entry->metatable;
    slot.handle = lua_touserdata(L, -1);
    slot.epoch = s_knownEpoch.load(std::memory_order_acquire);
}

void openKnownHandles(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kKnownHandles));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool opened = lua_isnumber(L, -1);
    lua_pop(L, 1);
    if (opened) return;
    lua_pushlightuserdata(L, const_cast<char*>(&kKnownHandles));
    lua_createtable(L, static_cast<int>(kKnownSlots), 0);
    for (uintptr_t i = 1; i <= kKnownSlots; ++i) {
        lua_pushboolean(L, 0);
        lua_rawseti(L, -2, static_cast<int>(i));
    }
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");  // door: a table the engine just made, with no metatable
    lua_setmetatable(L, -2);
    lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

extern "C" {

static int push_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type, bool literal)
{
    if (ptr == nullptr || p_refid == nullptr) {
        lua_pushnil(L);
        return -1;
    }
    if (literal && pushKnownHandle(L, refid, p_refid, ptr, type)) return 0;
    // An object registered in an earlier interpreter (the engine was
    // restarted) is registered afresh, so that its new handle is cut
    // loose when it dies as well.
    bool registered = *p_refid != 0;
    if (registered) {
        push_registry_table(L, kPtrMapping);
        lua_rawgeti(L, -1, *p_refid);
        registered = lua_touserdata(L, -1) == ptr;
        lua_pop(L, 2);
    }
    if (!registered) {
        *p_refid = refid;

        push_registry_table(L, kPtrMapping);
        lua_pushinteger(L, refid);
        lua_pushlightuserdata(L, ptr);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        push_registry_table(L, kTypeMapping);
        lua_pushinteger(L, refid);
        lua_pushstring(L, type);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    } else if (literal && talvo_lua_fast::pushExistingHandle(L, ptr, type)) {
        rememberKnownHandle(L, refid, ptr, type);
        return 0;
    }
    talvo_tolua_pushusertype(L, ptr, type);
    return 0;
}

int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type)
{
    return push_ccobject(L, refid, p_refid, ptr, type, false);
}

int toluafix_pushusertype_ccobject_literal(lua_State* L, int refid, int* p_refid, void* ptr, const char* type)
{
    return push_ccobject(L, refid, p_refid, ptr, type, true);
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int refid)
{
    if (refid == 0) return -1;
    s_knownEpoch.fetch_add(1, std::memory_order_acq_rel);
    const int top = lua_gettop(L);
    talvo_lua_own::forget(L, static_cast<unsigned int>(refid));

    push_registry_table(L, kPtrMapping);
    if (!lua_istable(L, -1)) {  // the registry was never opened in this interpreter
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (ptr == nullptr) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    push_registry_table(L, kTypeMapping);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        printf("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p\n", refid, ptr);
        return -1;
    }
    // The name is copied into the interpreter's string table; keep the
    // string on the stack while it is used.
    const char* type = lua_tostring(L, -1);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -4);
    // stack: type table, type name

    luaL_getmetatable(L, type);
    if (!talvo_lua_fast::pushHandleTable(L)) {
        lua_settop(L, top);
        return -3;
    }
    // stack: type table, type name, metatable, ubox
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    void** ud = static_cast<void**>(lua_touserdata(L, -1));
    if (ud == nullptr || lua_type(L, -1) != LUA_TUSERDATA) {
        printf("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s\n",
               refid, ptr, type);
        lua_settop(L, top);
        return -1;
    }
    *ud = nullptr;
    lua_pop(L, 1);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    // A collector entry left under the address would run on whatever
    // object is made there next, when this handle is collected.
    toluafix_forget_collector(L, ptr);
    lua_settop(L, top);
    return 0;
}

void toluafix_forget_collector(lua_State* L, void* ptr)
{
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_ref_function(lua_State* L, int lo, int def)
{
    (void)def;
    if (lua_type(L, lo) != LUA_TFUNCTION) return 0;
    ++s_function_ref_id;
    push_registry_table(L, kFunctionMapping);
    lua_pushinteger(L, s_function_ref_id);
    lua_pushvalue(L, lo);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return s_function_ref_id;
}

void toluafix_get_function_by_refid(lua_State* L, int refid)
{
    push_registry_table(L, kFunctionMapping);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid)
{
    push_registry_table(L, kFunctionMapping);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, refid);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    (void)type;
    (void)def;
    const int top = lua_gettop(L);
    const int depth = lo < 0 ? -lo : lo;
    if (top >= depth && lua_type(L, lo) == LUA_TFUNCTION) return 1;
    if (err) {
        err->index = lo;
        err->array = 0;
        err->type = "[not function]";
    }
    return 0;
}

int toluafix_totable(lua_State* L, int lo, int def)
{
    (void)L;
    (void)def;
    return lo;
}

int toluafix_istable(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    (void)type;
    return tolua_istable(L, lo, def, err);
}

// Whether tolua++'s lookup takes the key for a number (an index into an
// array variable): Lua 5.1 reads "10", " 1", "0x1", "inf" and "nan" as
// numbers. A name that starts with another letter or '_' never is one,
// which spares the conversion for every method name.
static bool numeric_key(lua_State* L, int index)
{
    size_t length = 0;
    const char* key = lua_tolstring(L, index, &length);
    if (length > 0) {
        const char c = key[0];
        if (c == '_' || (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && (c | 0x20) != 'i' && (c | 0x20) != 'n')) {
            return false;
        }
    }
    return lua_isnumber(L, index) != 0;
}

// A handle's lookup of a method or a C++ variable by name, as tolua++'s
// event does it: no peer table, then each metatable up the chain, its own
// entries first and then its variable getters (upvalue 2 is ".get").
// Returns false, with the stack as it was, where tolua++'s event must
// answer (a peer table, an array variable, a numeric key).
static bool handle_index(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TSTRING || numeric_key(L, 2)) return false;
    const int top = lua_gettop(L);
    // A handle without a peer has the registry (TOLUA_NOPEER) as its
    // environment.
    talvo_lua_fast::UserdataHeader header;
    if (talvo_lua_fast::readUserdataHeader(L, 1, &header)) {
        if (header.environment != lua_topointer(L, TOLUA_NOPEER)) return false;
    } else {
        lua_getfenv(L, 1);
        const bool peer = !lua_rawequal(L, -1, TOLUA_NOPEER);
        lua_pop(L, 1);
        if (peer) return false;
    }
    // Every bound call starts here: the walk keeps the metatable it looks
    // at in one slot (top + 1) rather than moving values around.
    const int mt = top + 1;
    const int kMaxBases = 64;  // guards against a metatable cycle
    if (lua_getmetatable(L, 1)) {
        for (int level = 0; level < kMaxBases; ++level) {
            lua_pushvalue(L, 2);
            lua_rawget(L, mt);
            if (!lua_isnil(L, -1)) {
                talvo_lua_fast::rememberMethod(L, mt, ToluaBase::isWatchedNewindex);
                return true;
            }
            lua_pop(L, 1);
            lua_pushvalue(L, lua_upvalueindex(2));
            lua_rawget(L, mt);
            if (lua_istable(L, -1)) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (lua_iscfunction(L, -1)) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 2);
                    lua_call(L, 2, 1);  // door: a class's field getter, from the class's __index (a script's index, or the override lookup inside its door)
                    return true;
                }
                if (!lua_isnil(L, -1)) {
                    lua_settop(L, top);
                    return false;
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            if (!lua_getmetatable(L, mt)) break;
            lua_replace(L, mt);
        }
    }
    lua_settop(L, top);
    lua_pushnil(L);
    return true;
}

// __index of every class metatable. A derived class table has its base
// class's metatable as metatable, so a lookup on it that misses arrives
// here with the table; tolua++'s own event answers nil for tables, so the
// base-class chain is walked here, the way instances inherit. Handles are
// answered here where the lookup is plain, and go to tolua++'s event
// (upvalue 1) otherwise; so does anything else.
static int toluafix_class_index(lua_State* L)
{
    if (talvo_lua_fast::pushRememberedMethod(L)) return 1;
    // The runtime's event finds its arguments by their places from the
    // top: exactly the two Lua passes (a script can call it with more).
    lua_settop(L, 2);
    const int type = lua_type(L, 1);
    if (type == LUA_TTABLE) {
        const int kMaxBases = 64;  // guards against a metatable cycle
        lua_pushvalue(L, 1);
        for (int level = 0; level < kMaxBases && lua_getmetatable(L, -1); ++level) {
            lua_remove(L, -2);
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) return 1;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    } else if (type == LUA_TUSERDATA && handle_index(L)) {
        return 1;
    }
    return toluafix_call_wrapped(L, 2, 1);
}

// __gc of every class metatable, which scripts reach too: the runtime's
// event (upvalue 1) reads a pointer from whatever it is handed, and then
// runs the class's collector. It runs for the bindings' handles, and in a
// package's interpreter only while the collector runs (as the collectors
// themselves do).
static int toluafix_class_gc(lua_State* L)
{
    if (!talvo_lua_own::isHandle(L, 1) ||
        talvo_lua::LuaBudget::collectorCall(L) != talvo_lua::LuaBudget::CollectorCall::Free) {
        talvo_lua::LuaErrorLog::errorf("a class's __gc was called by a script on a value it may not free; refused");
        return 0;
    }
    return toluafix_call_wrapped(L, 1, 0);
}

// Wraps the class metatable's __index at the top of the stack (once), and
// its __gc.
static void follow_base_classes(lua_State* L)
{
    lua_pushstring(L, "__gc");
    lua_rawget(L, -2);
    const lua_CFunction gc = lua_tocfunction(L, -1);
    if (gc && gc != toluafix_class_gc) {
        lua_pushstring(L, "__gc");
        lua_insert(L, -2);
        lua_pushcclosure(L, toluafix_class_gc, 1);
        lua_rawset(L, -3);
    } else {
        lua_pop(L, 1);
    }

    lua_pushstring(L, "__index");
    lua_rawget(L, -2);
    const lua_CFunction current = lua_tocfunction(L, -1);
    if (current && current != toluafix_class_index) {
        // Replacing the value of an existing key keeps the traversal valid.
        lua_pushstring(L, "__index");
        lua_insert(L, -2);
        lua_pushliteral(L, ".get");
        lua_pushcclosure(L, toluafix_class_index, 2);
        lua_rawset(L, -3);
    } else {
        lua_pop(L, 1);
    }
}

void toluafix_follow_base_classes(lua_State* L)
{
    // A module opened: its functions are fields of class tables now.
    talvo_lua_fast::forgetMethodLookups();
    forEachClassMetatable(L, follow_base_classes);
}

void toluafix_stack_dump(lua_State* L, const char* label)
{
    const int top = lua_gettop(L);
    printf("Total [%d] in lua stack: %s\n", top, label ? label : "");
    for (int i = -1; i >= -top; --i) {
        const int t = lua_type(L, i);
        switch (t) {
        case LUA_TSTRING:
            printf("  [%02d] string %s\n", i, lua_tostring(L, i));
            break;
        case LUA_TBOOLEAN:
            printf("  [%02d] boolean %s\n", i, lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            printf("  [%02d] number %g\n", i, lua_tonumber(L, i));
            break;
        default:
            printf("  [%02d] %s\n", i, lua_typename(L, t));
        }
    }
    printf("\n");
}

}  // extern "C"

void forEachClassMetatable(lua_State* L, void (*fn)(lua_State* L))
{
    // Class metatables are registered under their type name, and the
    // registry maps each back to that name.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool isClass = lua_type(L, -1) == LUA_TSTRING && lua_rawequal(L, -1, -3);
            lua_pop(L, 1);
            if (isClass) fn(L);
        }
        lua_pop(L, 1);
    }
}
