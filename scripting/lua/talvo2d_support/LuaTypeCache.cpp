#include "LuaTypeCache.h"

#include "LuaOwnership.h"

#include "platform/CCCommon.h"

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace talvo_lua_fast {

namespace {

const char kConst[] = "const ";
const size_t kConstLength = sizeof kConst - 1;

// Leaves registry[name] on the stack (nil when there is no such type).
void pushNamedMetatable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// The registry table of value metatables: class metatable -> its twin.
const char kValueMetatables = 0;

// Pushes the registry's table under the key's address, made the first time.
void pushRegistryTable(lua_State* L, const char* key)
{
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the twin of the class metatable at the top of the stack, made
// the first time.
void pushValueMetatable(lua_State* L)
{
    const int mt = lua_gettop(L);
    pushRegistryTable(L, &kValueMetatables);
    const int twins = lua_gettop(L);
    lua_pushvalue(L, mt);
    lua_rawget(L, twins);
    if (lua_istable(L, -1)) {
        lua_remove(L, twins);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    const int twin = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, mt) != 0) {
        size_t length = 0;
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &length) : nullptr;
        if (key && length > 2 && key[0] == '_' && key[1] == '_' && std::strcmp(key, "__gc") != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, twin);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pushvalue(L, mt);
    lua_setmetatable(L, twin);
    // registry[twin] = the class's name; tolua_super[twin] = its bases.
    lua_pushvalue(L, twin);
    lua_pushvalue(L, mt);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, twin);
        lua_pushvalue(L, mt);
        lua_rawget(L, -3);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    lua_pushvalue(L, mt);
    lua_pushvalue(L, twin);
    lua_rawset(L, twins);
    lua_remove(L, twins);
}

}  // namespace

std::atomic<unsigned> g_generation{1};

namespace {

// The table of a thread that has asked for no type yet: two empty slots,
// never written (a slot is written only once it holds its address).
TypeSlot g_noTypeSlots[2] = {};
// A thread's first table, and the most a table grows to: four thousand
// addresses, several times the type names of every package bound. Names
// other than literals (a script's string given to tolua.cast) take a
// slot each while there are fewer than kMaxKeptByName of them; a script
// making such names at new addresses again and again then goes to the
// registry, never the literals of the generated code.
constexpr uintptr_t kFirstTypeSlots = 512;
constexpr uintptr_t kMaxTypeSlots = 8192;
constexpr size_t kMaxKeptByName = 512;

__thread size_t t_typeSlotsKept = 0;
__thread size_t t_typeSlotsKeptByName = 0;
// Set once the thread's table has been freed at its exit: what runs after
// that (other threads' objects' destructors) asks the registry.
__thread bool t_typeSlotsGone = false;

// Frees a thread's table when the thread ends.
struct TypeSlotOwner {
    bool held = false;
    ~TypeSlotOwner()
    {
        if (t_typeSlots.slots != g_noTypeSlots) std::free(t_typeSlots.slots);
        t_typeSlots = TypeSlotTable{g_noTypeSlots, 1, 63};
        t_typeSlotsKept = 0;
        t_typeSlotsKeptByName = 0;
        t_typeSlotsGone = true;
    }
};
thread_local TypeSlotOwner t_typeSlotOwner;

// Twice the capacity, the slots rehomed; false at the largest size or
// when no memory is to be had (the registry answers then).
bool growTypeSlots()
{
    TypeSlotTable& table = t_typeSlots;
    const bool first = table.slots == g_noTypeSlots;
    const uintptr_t capacity = first ? kFirstTypeSlots : (table.mask + 1) * 2;
    if (capacity > kMaxTypeSlots) return false;
    TypeSlot* slots = static_cast<TypeSlot*>(std::calloc(capacity, sizeof(TypeSlot)));
    if (!slots) return false;
    unsigned shift = 64;
    for (uintptr_t c = capacity; c > 1; c >>= 1) --shift;
    if (!first) {
        for (uintptr_t i = 0; i <= table.mask; ++i) {
            const TypeSlot& old = table.slots[i];
            if (!old.type) continue;
            uintptr_t at = typeSlotHome(old.type, shift);
            while (slots[at].type) at = (at + 1) & (capacity - 1);
            slots[at] = old;
        }
        std::free(table.slots);
    } else {
        t_typeSlotOwner.held = true;
    }
    table = TypeSlotTable{slots, capacity - 1, shift};
    return true;
}

// The thread's slot for the address takes the entry: the address's own
// slot if it has one, else a free one (the table grown first if it
// would be more than half full). Nothing is kept past the largest size.
void keepInSlot(const char* type, const void* registry, const TypeEntry* entry, bool literal)
{
    const TypeSlot slot{registry, type, entry, g_generation.load(std::memory_order_acquire)};
    if (const TypeSlot* own = typeSlotOf(type)) {
        *const_cast<TypeSlot*>(own) = slot;
        return;
    }
    if (t_typeSlotsGone || (!literal && t_typeSlotsKeptByName >= kMaxKeptByName)) return;
    TypeSlotTable& table = t_typeSlots;
    if (table.slots == g_noTypeSlots || (t_typeSlotsKept + 1) * 2 > table.mask + 1) {
        if (!growTypeSlots()) return;
    }
    uintptr_t at = typeSlotHome(type, table.shift);
    while (table.slots[at].type) at = (at + 1) & table.mask;
    table.slots[at] = slot;
    ++t_typeSlotsKept;
    if (!literal) ++t_typeSlotsKeptByName;
}

}  // namespace

__thread TypeSlotTable t_typeSlots = {g_noTypeSlots, 1, 63};

const TypeSlot* probeTypeSlot(const char* type)
{
    const TypeSlotTable& table = t_typeSlots;
    // The table is never more than half full: an empty slot ends the search.
    for (uintptr_t at = typeSlotHome(type, table.shift);;) {
        at = (at + 1) & table.mask;
        const TypeSlot& slot = table.slots[at];
        if (slot.type == type) return &slot;
        if (!slot.type) return nullptr;
    }
}

size_t typeSlotsKept() { return t_typeSlotsKept; }

namespace {

// The registry is read in place through its pseudo-index: the check runs
// for every argument of every bound call.
const void* registryOf(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

// A userdata in the registry whose collector runs when the interpreter
// is closed; its byte is set then, and no slot is filled after that.
const char kCloseWatch = 0;

int interpreterClosing(lua_State* L)
{
    *static_cast<char*>(lua_touserdata(L, 1)) = 1;
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

// Whether slots may keep this interpreter's entries (the watch is set up
// on the first question).
bool slotsMayKeep(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kCloseWatch));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        const bool closing = *static_cast<char*>(lua_touserdata(L, -1)) != 0;
        lua_pop(L, 1);
        return !closing;
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, const_cast<char*>(&kCloseWatch));
    *static_cast<char*>(lua_newuserdata(L, 1)) = 0;
    lua_newtable(L);
    lua_pushcfunction(L, interpreterClosing);
    lua_setfield(L, -2, "__gc");  // door: a table the engine just made, with no metatable
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

const TypeEntry* makeEntry(lua_State* L, const char* type)
{
    pushNamedMetatable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    // The entry is a userdata in the registry under the name's address;
    // the metatables it points at are anchored by the registry too, and
    // Lua 5.1 never moves a table.
    const size_t length = std::strlen(type);
    TypeEntry* entry = static_cast<TypeEntry*>(lua_newuserdata(L, sizeof(TypeEntry) + length));
    std::memcpy(entry->name, type, length + 1);
    entry->metatable = lua_topointer(L, -2);
    entry->nonConst = nullptr;
    entry->nonConstValue = nullptr;
    lua_pushvalue(L, -2);
    entry->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushvalue(L, -2);
    pushValueMetatable(L);
    entry->valueMetatable = lua_topointer(L, -1);
    entry->valueMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "tolua_ubox");
    entry->handleKeyRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    if (std::strncmp(type, kConst, kConstLength) == 0) {
        pushNamedMetatable(L, type + kConstLength);
        if (lua_istable(L, -1)) {
            entry->nonConst = lua_topointer(L, -1);
            pushValueMetatable(L);
            entry->nonConstValue = lua_topointer(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pushlightuserdata(L, const_cast<char*>(type));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 2);
    return entry;
}

// The interpreter's full userdata as Lua 5.1 lays it out: a header
// aligned as its largest scalar, the block right after it.
struct MirrorHeader {
    void* next;
    unsigned char tt;
    unsigned char marked;
    const void* metatable;
    const void* environment;
    size_t length;
};
union MirrorUserdata {
    double d;
    void* p;
    long l;
    MirrorHeader uv;
};
constexpr size_t kMetatableBack = sizeof(MirrorUserdata) - offsetof(MirrorHeader, metatable);
constexpr size_t kEnvironmentBack = sizeof(MirrorUserdata) - offsetof(MirrorHeader, environment);
constexpr size_t kLengthBack = sizeof(MirrorUserdata) - offsetof(MirrorHeader, length);
static_assert(kMetatableBack == kUserdataMetatableBack, "the metatable where the inline reads assume it");
static_assert(sizeof(MirrorUserdata) == kUserdataHeaderSize, "the userdata header as the stack reads assume it");

}  // namespace

std::atomic<int> g_userdataLayout{0};

namespace {

inline const void* headerPointer(const void* block, size_t back)
{
    const void* value;
    std::memcpy(&value, static_cast<const char*>(block) - back, sizeof value);
    return value;
}

// The metatable of the full userdata at lo, or null.
const void* metatableOfUserdata(lua_State* L, int lo)
{
    if (g_userdataLayout.load(std::memory_order_relaxed) == 1) {
        const StackValue* v = stackArgument(L, lo);
        if (v && v->tt == LUA_TUSERDATA) return headerPointer(userdataBlock(v->value.gc), kMetatableBack);
        if (const void* block = lua_touserdata(L, lo)) return headerPointer(block, kMetatableBack);
    }
    if (!lua_getmetatable(L, lo)) return nullptr;
    const void* mt = lua_topointer(L, -1);
    lua_pop(L, 1);
    return mt;
}

// The metatable of the value at lo, or null.
const void* metatableOf(lua_State* L, int lo)
{
    if (lua_type(L, lo) == LUA_TUSERDATA) return metatableOfUserdata(L, lo);
    if (!lua_getmetatable(L, lo)) return nullptr;
    const void* mt = lua_topointer(L, -1);
    lua_pop(L, 1);
    return mt;
}

}  // namespace

namespace {

// The registry's answer, kept in the slot: a slot that does not answer
// sends every question here. Out of line, so that the slot's test is
// inlined where every argument test and push asks.
__attribute__((noinline)) const TypeEntry* askRegistry(lua_State* L, const char* type, const void* registry,
                                                       bool literal)
{
    lua_pushlightuserdata(L, const_cast<char*>(type));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const TypeEntry* entry = static_cast<const TypeEntry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!entry || std::strcmp(entry->name, type) != 0) {
        if (entry) {
            // The entry made for another name at this address goes out of
            // the registry with its references: left there, the next
            // question at this address (a name with no type makes no new
            // entry) would give the same references back a second time,
            // and the registry would then hand one slot to two owners.
            luaL_unref(L, LUA_REGISTRYINDEX, entry->metatableRef);
            luaL_unref(L, LUA_REGISTRYINDEX, entry->valueMetatableRef);
            luaL_unref(L, LUA_REGISTRYINDEX, entry->handleKeyRef);
            lua_pushlightuserdata(L, const_cast<char*>(type));
            lua_pushnil(L);
            lua_rawset(L, LUA_REGISTRYINDEX);
            // A slot may still point at the entry being let go.
            g_generation.fetch_add(1, std::memory_order_acq_rel);
        }
        entry = makeEntry(L, type);
    }
    // The slot is found only now: what ran above may have asked for
    // types too, and grown the table.
    if (entry && slotsMayKeep(L)) keepInSlot(type, registry, entry, literal);
    return entry;
}

// A literal's characters never change: its slot needs no comparison of
// the name (a tenth of a value-returning call went there).
inline const TypeEntry* findEntry(lua_State* L, const char* type, bool literal)
{
    const void* registry = registryOf(L);
    const TypeSlot* slot = typeSlotOf(type);
    if (slot && slot->registry == registry && slot->generation == g_generation.load(std::memory_order_acquire) &&
        (literal || std::strcmp(slot->entry->name, type) == 0)) {
        return slot->entry;
    }
    return askRegistry(L, type, registry, literal);
}

}  // namespace

bool slotAnswers(lua_State* L, const char* type)
{
    const TypeSlot* slot = typeSlotOf(type);
    return slot && slot->registry == registryOf(L) && slot->generation == g_generation.load(std::memory_order_acquire) &&
           std::strcmp(slot->entry->name, type) == 0;
}

const TypeEntry* typeEntry(lua_State* L, const char* type) { return findEntry(L, type, false); }

const TypeEntry* literalTypeEntry(lua_State* L, const char* type) { return findEntry(L, type, true); }

void learnUserdataLayout(lua_State* L)
{
    if (g_userdataLayout.load(std::memory_order_acquire) != 0) return;
    // Two userdata of different sizes, each with its own metatable and
    // environment: the header must give back exactly what was set.
    const int top = lua_gettop(L);
    bool agrees = true;
    for (size_t size : {sizeof(void*), 3 * sizeof(void*) + 1}) {
        void* block = lua_newuserdata(L, size);
        lua_newtable(L);
        const void* mt = lua_topointer(L, -1);
        lua_setmetatable(L, -2);
        lua_newtable(L);
        const void* environment = lua_topointer(L, -1);
        lua_setfenv(L, -2);
        size_t length;
        std::memcpy(&length, static_cast<const char*>(block) - kLengthBack, sizeof length);
        agrees = agrees && headerPointer(block, kMetatableBack) == mt &&
                 headerPointer(block, kEnvironmentBack) == environment && length == size;
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    g_userdataLayout.store(agrees ? 1 : -1, std::memory_order_release);
}

bool readUserdataHeader(lua_State* L, int index, UserdataHeader* header)
{
    if (g_userdataLayout.load(std::memory_order_relaxed) != 1) return false;
    return readUserdataHeaderOf(lua_touserdata(L, index), header);
}

bool readUserdataHeaderOf(const void* block, UserdataHeader* header)
{
    if (!block || g_userdataLayout.load(std::memory_order_relaxed) != 1) return false;
    header->metatable = headerPointer(block, kMetatableBack);
    header->environment = headerPointer(block, kEnvironmentBack);
    return true;
}

namespace {

// A string's characters follow its header.
struct MirrorStringHeader {
    void* next;
    unsigned char tt;
    unsigned char marked;
    unsigned char reserved;
    unsigned int hash;
    size_t length;
};
union MirrorString {
    double d;
    void* p;
    long l;
    MirrorStringHeader tsv;
};

int probeStack(lua_State* L)
{
    ptrdiff_t count = 0;
    const StackValue* base = stackBase(L, &count);
    bool agrees = count == 4 && lua_gettop(L) == 4;
    agrees = agrees && base[0].tt == LUA_TTABLE && base[0].value.gc == lua_topointer(L, 1);
    agrees = agrees && base[1].tt == LUA_TNUMBER && base[1].value.n == lua_tonumber(L, 2);
    agrees = agrees && base[2].tt == LUA_TSTRING &&
             reinterpret_cast<const char*>(base[2].value.gc) + sizeof(MirrorString) == lua_tostring(L, 3);
    agrees = agrees && base[3].tt == LUA_TUSERDATA &&
             userdataBlock(base[3].value.gc) == lua_touserdata(L, 4);
    lua_pushboolean(L, agrees);
    return 1;
}

// What a slot remembers: the metatable and the name it answers for, the
// interpreter (its registry, which is also what a handle without a peer
// has as environment), and the class table the name was found in.
struct MethodSlot {
    const void* metatable;
    const void* name;
    const void* registry;
    int levelRef;
    unsigned generation;
};
constexpr uintptr_t kMethodSlots = 256;
thread_local MethodSlot t_methods[kMethodSlots];

inline MethodSlot& methodSlot(const void* mt, const void* name)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(mt) ^ (reinterpret_cast<uintptr_t>(name) >> 3);
    return t_methods[(a ^ (a >> 9)) % kMethodSlots];
}

// Registry tables: class table -> its reference; names remembered (kept
// alive, so that no other string takes a remembered name's address).
const char kLevelRefs = 0;
const char kRememberedNames = 0;

}  // namespace

std::atomic<int> g_stackLayout{0};

void learnStackLayout(lua_State* L)
{
    if (g_stackLayout.load(std::memory_order_acquire) != 0) return;
    const int top = lua_gettop(L);
    lua_pushcfunction(L, probeStack);
    lua_newtable(L);
    lua_pushnumber(L, 42.5);
    lua_pushliteral(L, "a probe of the stack");
    lua_newuserdata(L, sizeof(void*));
    lua_call(L, 4, 1);  // door: the probe of the stack's layout, a C function of the engine's (no script runs)
    const bool agrees = lua_toboolean(L, -1) != 0;
    lua_settop(L, top);
    g_stackLayout.store(agrees ? 1 : -1, std::memory_order_release);
}

bool pushRememberedMethod(lua_State* L)
{
    if (g_stackLayout.load(std::memory_order_relaxed) != 1 || g_userdataLayout.load(std::memory_order_relaxed) != 1) {
        return false;
    }
    ptrdiff_t count = 0;
    const StackValue* base = stackBase(L, &count);
    if (count < 2 || base[0].tt != LUA_TUSERDATA || base[1].tt != LUA_TSTRING) return false;
    const void* block = userdataBlock(base[0].value.gc);
    const void* mt = headerPointer(block, kMetatableBack);
    const MethodSlot& slot = methodSlot(mt, base[1].value.gc);
    if (slot.metatable != mt || slot.name != base[1].value.gc || slot.registry != headerPointer(block, kEnvironmentBack) ||
        slot.generation != g_generation.load(std::memory_order_acquire)) {
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.levelRef);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    ptrdiff_t pushed = 0;
    const StackValue* now = stackBase(L, &pushed);
    if (now[pushed - 1].tt == LUA_TNIL) {
        lua_pop(L, 2);
        return false;
    }
    return true;
}

void rememberMethod(lua_State* L, int level, bool (*isWatched)(lua_CFunction))
{
    if (g_stackLayout.load(std::memory_order_relaxed) != 1 || g_userdataLayout.load(std::memory_order_relaxed) != 1 ||
        lua_type(L, 1) != LUA_TUSERDATA || lua_type(L, 2) != LUA_TSTRING || !lua_getmetatable(L, 1)) {
        return;
    }
    const unsigned generation = g_generation.load(std::memory_order_acquire);
    const int top = lua_gettop(L);  // the handle's metatable
    const int kMaxBases = 64;
    bool watched = true;
    for (int depth = 0; watched; ++depth) {
        lua_pushliteral(L, "__newindex");
        lua_rawget(L, -2);
        watched = isWatched(lua_tocfunction(L, -1));
        lua_pop(L, 1);
        if (lua_rawequal(L, -1, level)) break;
        if (depth == kMaxBases || !lua_getmetatable(L, -1)) {
            watched = false;
            break;
        }
        lua_remove(L, -2);
    }
    if (!watched || !slotsMayKeep(L)) {
        lua_settop(L, top - 1);
        return;
    }
    pushRegistryTable(L, &kLevelRefs);
    lua_pushvalue(L, level);
    lua_rawget(L, -2);
    int ref = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : LUA_NOREF;
    lua_pop(L, 1);
    if (ref == LUA_NOREF) {
        lua_pushvalue(L, level);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushvalue(L, level);
        lua_pushinteger(L, ref);
        lua_rawset(L, -3);
    }
    pushRegistryTable(L, &kRememberedNames);
    lua_pushvalue(L, 2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_settop(L, top - 1);
    // What was made above may have run the collector; a change it made
    // to a class table came after the generation was read, and leaves the
    // slot unused. The stack may have moved: it is read again.
    ptrdiff_t count = 0;
    const StackValue* base = stackBase(L, &count);
    const void* block = userdataBlock(base[0].value.gc);
    const void* mt = headerPointer(block, kMetatableBack);
    methodSlot(mt, base[1].value.gc) =
        MethodSlot{mt, base[1].value.gc, lua_topointer(L, LUA_REGISTRYINDEX), ref, generation};
}

void forgetMethodLookups() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

bool pushHandleTable(lua_State* L)
{
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    return lua_istable(L, -1);
}

// The key's string comes from the registry's array part instead of being
// hashed anew for every push.
bool pushHandleTableOf(lua_State* L, const TypeEntry* entry)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, entry->metatableRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, entry->handleKeyRef);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, entry->handleKeyRef);
    lua_rawget(L, LUA_REGISTRYINDEX);
    return lua_istable(L, -1);
}

bool pushExistingHandle(lua_State* L, void* object, const char* type)
{
    const TypeEntry* entry = findEntry(L, type, true);
    if (!entry) return false;
    const int top = lua_gettop(L);
    if (!pushHandleTableOf(L, entry)) {
        lua_settop(L, top);
        return false;
    }
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TUSERDATA && metatableOf(L, -1) == entry->metatable) {
        lua_replace(L, top + 1);
        lua_settop(L, top + 1);
        return true;
    }
    lua_settop(L, top);
    return false;
}

void* pushValueBox(lua_State* L, const char* type, size_t size)
{
    const TypeEntry* entry = findEntry(L, type, true);
    if (!entry) return nullptr;
    void** box = static_cast<void**>(lua_newuserdata(L, sizeof(void*) + size));
    box[0] = box + 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, entry->valueMetatableRef);
    lua_setmetatable(L, -2);
    // No peer table, as tolua++ gives its handles.
    lua_pushvalue(L, TOLUA_NOPEER);
    lua_setfenv(L, -2);
    return box[0];
}

bool isValueBox(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA) return false;
    // A script's own userdata (newproxy) may be smaller than a pointer.
    if (lua_objlen(L, index) <= sizeof(void*)) return false;
    void** box = static_cast<void**>(lua_touserdata(L, index));
    return box[0] == static_cast<void*>(box + 1);
}

}  // namespace talvo_lua_fast

using talvo_lua_fast::TypeEntry;

void talvo_tolua_pushusertype(lua_State* L, void* value, const char* type)
{
    if (!value) {
        lua_pushnil(L);
        return;
    }
    const TypeEntry* entry = talvo_lua_fast::findEntry(L, type, false);
    if (!entry) {
        talvo2d::CCLog("[LUA ERROR] no class is bound as '%s'; nil is pushed instead", type ? type : "?");
        lua_pushnil(L);
        return;
    }
    const int top = lua_gettop(L);
    if (talvo_lua_fast::pushHandleTableOf(L, entry)) {
        lua_pushlightuserdata(L, value);
        lua_rawget(L, -2);  // stack: mt, box table, existing handle
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            bool specialise = false;
            if (!lua_getmetatable(L, -1)) {
                specialise = true;
            } else if (lua_topointer(L, -1) == entry->metatable) {
                // The handle is already of this class.
                lua_settop(L, top + 3);
                lua_replace(L, top + 1);
                lua_settop(L, top + 1);
                return;
            } else {
                lua_pushliteral(L, "tolua_super");
                lua_rawget(L, LUA_REGISTRYINDEX);
                if (lua_istable(L, -1)) {
                    lua_pushvalue(L, -2);
                    lua_rawget(L, -2);
                    specialise = !lua_istable(L, -1);
                } else {
                    specialise = true;
                }
            }
            if (specialise) {
                // What the runtime means to do here: the handle takes the
                // class asked for.
                lua_settop(L, top + 3);
                lua_pushvalue(L, top + 1);
                lua_setmetatable(L, top + 3);
                lua_replace(L, top + 1);
                lua_settop(L, top + 1);
                return;
            }
        }
    }
    lua_settop(L, top);
    tolua_pushusertype(L, value, type);
}

namespace {

struct OwnedPush {
    void* object;
    const char* type;
    bool collect;
};

// The registry key under which the protected push leaves the handle: a
// protected C call returns no values.
const char kOwnedHandle = 0;

int pushOwnedProtected(lua_State* L)
{
    const OwnedPush* job = static_cast<const OwnedPush*>(lua_touserdata(L, 1));
    talvo_tolua_pushusertype(L, job->object, job->type);
    if (job->collect && !lua_isnil(L, -1)) tolua_register_gc(L, lua_gettop(L));
    if (!job->collect && !lua_isnil(L, -1)) talvo_lua_own::scriptMade(L, -1);
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnedHandle));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

}  // namespace

void talvo_lua_push_owned(lua_State* L, void* object, const char* type, bool collect, void (*destroy)(void*))
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    OwnedPush job{object, type, collect};
    if (lua_cpcall(L, pushOwnedProtected, &job) != 0) {  // door: a handle pushed protected inside a bound call (no script runs)
        destroy(object);
        lua_error(L);  // door: that push refused, raised on the script's call; the refusal goes on with its own message
    }
    // Reading the slot and clearing it allocate nothing.
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnedHandle));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<char*>(&kOwnedHandle));
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) destroy(object);
}

namespace {

inline bool isFullUserdata(lua_State* L, int lo)
{
    const talvo_lua_fast::StackValue* v = talvo_lua_fast::stackArgument(L, lo);
    return v ? v->tt == LUA_TUSERDATA : lua_type(L, lo) == LUA_TUSERDATA;
}

int isUsertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err, bool literal)
{
    if (isFullUserdata(L, lo)) {
        const void* mt = talvo_lua_fast::metatableOfUserdata(L, lo);
        if (mt && literal && talvo_lua_fast::slotKnowsMetatable(type, mt)) return 1;
        if (mt) {
            const TypeEntry* entry = literal ? talvo_lua_fast::findEntry(L, type, true)
                                             : talvo_lua_fast::findEntry(L, type, false);
            if (entry && (mt == entry->metatable || mt == entry->nonConst || mt == entry->valueMetatable ||
                          mt == entry->nonConstValue)) {
                return 1;
            }
        }
    }
    return tolua_isusertype(L, lo, type, def, err);  // door: a bound call's argument check, inside the script's call
}

int isUsertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err, bool literal)
{
    if (lua_type(L, lo) == LUA_TTABLE) {
        const void* table = lua_topointer(L, lo);
        if (literal && talvo_lua_fast::slotKnowsMetatable(type, table) &&
            talvo_lua_fast::typeSlotOf(type)->entry->metatable == table) {
            return 1;
        }
        const TypeEntry* entry =
            literal ? talvo_lua_fast::findEntry(L, type, true) : talvo_lua_fast::findEntry(L, type, false);
        if (entry && lua_topointer(L, lo) == entry->metatable) return 1;
    }
    return tolua_isusertable(L, lo, type, def, err);
}

}  // namespace

int talvo_tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    return isUsertype(L, lo, type, def, err, false);
}

int talvo_tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    return isUsertable(L, lo, type, def, err, false);
}

int talvo_literal_tolua_isusertype_asked(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    return isUsertype(L, lo, type, def, err, true);
}

int talvo_literal_tolua_isusertable_asked(lua_State* L, int lo, const char* type, int def, tolua_Error* err)
{
    return isUsertable(L, lo, type, def, err, true);
}

int talvo_literal_tolua_isvaluearg(lua_State* L, int lo, const char* type, tolua_Error* err)
{
    // The common case answered at once: a live handle of exactly the
    // type's classes. Anything else gets the two tests the generator
    // writes, in their order, with their error reports.
    // The pointer slot is read only once the metatable is a bound class's:
    // a script's own userdata may be smaller than a pointer.
    const void* mt = isFullUserdata(L, lo) ? talvo_lua_fast::metatableOfUserdata(L, lo) : nullptr;
    if (mt) {
        if (talvo_lua_fast::slotKnowsMetatable(type, mt) && talvo_tolua_tousertype(L, lo, nullptr) != nullptr) {
            return 1;
        }
        const TypeEntry* entry = talvo_lua_fast::findEntry(L, type, true);
        if (entry && (mt == entry->metatable || mt == entry->nonConst || mt == entry->valueMetatable ||
                      mt == entry->nonConstValue) &&
            *static_cast<void**>(lua_touserdata(L, lo)) != nullptr) {
            return 1;
        }
    }
    return !talvo_lua_own::isValueNil(L, lo, err) && isUsertype(L, lo, type, 0, err, true);
}
