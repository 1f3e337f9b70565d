#include "wrappers/ToluaBase.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "LuaRefusal.h"
#include "LuaTypeCache.h"
#include "platform/CCCommon.h"
#include "tolua_fix.h"
#include "wrappers/LuaWrapperBinds.h"

namespace {

// Wrappers whose script value the collector owns, with the interpreter
// that owns it. Main thread only, like every wrapper call.
std::unordered_map<void*, lua_State*>& collectedWrappers()
{
    static std::unordered_map<void*, lua_State*> table;
    return table;
}

// Wrappers bound to a script value, so that closing an interpreter can
// cut them loose.
std::unordered_set<ToluaBase*>& boundWrappers()
{
    static std::unordered_set<ToluaBase*> set;
    return set;
}

// A forwarded call's exchange, run by the door's call with the exchange
// (on the engine's stack) as its one light argument. One closure per
// interpreter, kept in the registry: a new one per call would cost an
// allocation per call.
int runExchange(lua_State* L)
{
    auto* exchange = static_cast<ToluaBase::Exchange*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (!exchange->wrapper->lookupOverride(L, exchange->name)) return 0;
    // The method's copy at 1 names the override's line should its result
    // be refused; the call takes the method and the bound value above it.
    lua_pushvalue(L, 1);
    lua_insert(L, 2);
    exchange->callOverride(*exchange, L, 1);
    return 0;
}
const char kExchangeKey = 0;

void pushExchange(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kExchangeKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_iscfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, runExchange);
    lua_pushlightuserdata(L, const_cast<char*>(&kExchangeKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The watch on what could make a name's lookup find something new. A
// field assigned on a handle lands in its peer table, one assigned on a
// class table lands there: both go through the class metatables'
// __newindex, which the watch wraps. A peer table a script holds itself
// (given with tolua.setpeer, or fetched with tolua.getpeer) changes with
// no event: such peers are remembered as handed out, and the lookups of
// a value with one are never remembered.
const char kHandedOutPeers = 0;

int watchedNewindex(lua_State* L)
{
    ToluaBase::assignmentSeen();
    if (lua_type(L, 1) == LUA_TTABLE) {
        // A class table's field: its variable setter when the class has
        // one, else the table's own field. The runtime's event is not
        // called for it: it passes the assignment on to the __newindex of
        // the next metatable up unless that is the event itself, and a
        // wrapped one never is.
        lua_settop(L, 3);
        // A name may now be found lower down the bases than before.
        talvo_lua_fast::forgetMethodLookups();
        if (lua_getmetatable(L, 1)) {
            lua_pushliteral(L, ".set");
            lua_rawget(L, -2);
            if (lua_istable(L, -1)) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (lua_iscfunction(L, -1)) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 3);
                    lua_call(L, 2, 0);  // door: a class field's setter, from the watched __newindex of a script's assignment
                    return 0;
                }
            }
            lua_settop(L, 3);
        }
        lua_rawset(L, 1);
        return 0;
    }
    // Exactly the three arguments Lua passes to the runtime's event.
    return toluafix_call_wrapped(L, 3, 0);
}

void pushHandedOutPeers(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kHandedOutPeers));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");  // door: a table the engine just made, with no metatable
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(&kHandedOutPeers));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Remembers the table at index as handed out (anything else is ignored).
void noteHandedOut(lua_State* L, int index)
{
    if (!lua_istable(L, index)) return;
    index = index > 0 ? index : lua_gettop(L) + index + 1;
    pushHandedOutPeers(L);
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// tolua.setpeer and tolua.getpeer, each the runtime's own function called
// with the same arguments, with the peer noted on the way.
int watchedSetpeer(lua_State* L)
{
    ToluaBase::assignmentSeen();
    noteHandedOut(L, -1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);  // door: tolua.setpeer and getpeer, watched, calling the runtime's own
    return lua_gettop(L);
}

int watchedGetpeer(lua_State* L)
{
    // What the script now holds may change with no event.
    ToluaBase::assignmentSeen();
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);  // door: tolua.setpeer and getpeer, watched, calling the runtime's own
    for (int i = 1; i <= lua_gettop(L); ++i) noteHandedOut(L, i);
    return lua_gettop(L);
}

// Wraps the class metatable's __newindex at the top of the stack (once).
void watchNewindex(lua_State* L)
{
    lua_pushliteral(L, "__newindex");
    lua_rawget(L, -2);
    const lua_CFunction f = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (f && f != watchedNewindex) {
        // Replacing the value of an existing key keeps the traversal valid.
        lua_pushliteral(L, "__newindex");
        lua_pushliteral(L, "__newindex");
        lua_rawget(L, -3);
        lua_pushcclosure(L, watchedNewindex, 1);
        lua_rawset(L, -3);
    }
}

// Wraps t[field] (t at index) when it is a C function not yet wrapped.
// Read raw: t is the runtime's own table, kept in the registry.
void wrapField(lua_State* L, int t, const char* field, lua_CFunction watcher)
{
    lua_pushstring(L, field);
    lua_rawget(L, t);
    const lua_CFunction f = lua_tocfunction(L, -1);
    if (!f || f == watcher) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, watcher, 1);
    lua_pushstring(L, field);
    lua_insert(L, -2);
    lua_rawset(L, t);
}

// The runtime's "tolua" table as the interpreter opened with it, kept in
// the registry: the watch never reads a global a script can replace.
const char kToluaTable = 0;

void watchPeers(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kToluaTable));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        const int t = lua_gettop(L);
        wrapField(L, t, "setpeer", watchedSetpeer);
        wrapField(L, t, "getpeer", watchedGetpeer);
    }
    lua_pop(L, 1);
}

// The bases a class's metatable chain may have: the deepest class family
// has a handful; a chain a script looped stops here.
const int kMaxClassDepth = 32;


}  // namespace

ToluaBase::ToluaBase()
    : m_nLuaRef(LUA_NOREF)
    , m_pLuaState(nullptr)
{
}

ToluaBase::~ToluaBase()
{
    if (m_pLuaState) {
        luaL_unref(m_pLuaState, LUA_REGISTRYINDEX, m_nLuaRef);
        boundWrappers().erase(this);
    }
}

void ToluaBase::detachState(lua_State* L)
{
    assignmentSeen();
    auto& bound = boundWrappers();
    for (auto it = bound.begin(); it != bound.end();) {
        ToluaBase* wrapper = *it;
        if (wrapper->m_pLuaState == L) {
            wrapper->m_pLuaState = nullptr;
            wrapper->m_nLuaRef = LUA_NOREF;
            it = bound.erase(it);
        } else {
            ++it;
        }
    }
    auto& collected = collectedWrappers();
    for (auto it = collected.begin(); it != collected.end();) {
        if (it->second == L)
            it = collected.erase(it);
        else
            ++it;
    }
}

int ToluaBase::forwardedBinding(lua_State* L)
{
    (void)L;
    return 0;
}

void ToluaBase::watchAssignments(lua_State* L)
{
    const int top = lua_gettop(L);
    forEachClassMetatable(L, watchNewindex);
    // Called as the interpreter opens, before any script: the global is
    // still the runtime's own table.
    lua_pushlightuserdata(L, const_cast<char*>(&kToluaTable));
    lua_pushliteral(L, "tolua");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_rawset(L, LUA_REGISTRYINDEX);
    } else {
        lua_pop(L, 2);
    }
    watchPeers(L);
    lua_settop(L, top);
    assignmentSeen();
}

void ToluaBase::watchClassOf(lua_State* L, int bound)
{
    const int top = lua_gettop(L);
    if (lua_getmetatable(L, bound)) {
        // One class on the stack at a time: the chain may be long.
        for (int depth = 0; depth < kMaxClassDepth; ++depth) {
            watchNewindex(L);
            if (!lua_getmetatable(L, -1)) break;
            lua_remove(L, -2);
        }
    }
    watchPeers(L);
    lua_settop(L, top);
    assignmentSeen();
}

bool ToluaBase::isWatchedNewindex(lua_CFunction f) { return f == watchedNewindex; }

bool ToluaBase::lookupIsWatched(lua_State* L, int bound) const
{
    if (lua_type(L, bound) != LUA_TUSERDATA || !lua_getmetatable(L, bound)) return false;
    lua_pushliteral(L, "__newindex");
    lua_rawget(L, -2);
    bool watched = lua_tocfunction(L, -1) == watchedNewindex;
    lua_pop(L, 2);
    if (!watched) {
        // A class registered after the interpreter opened (a package's own
        // bindings), or one whose watch a script took off: its class and
        // bases watched from now on, remembered from the next lookup.
        watchClassOf(L, bound);
        return false;
    }
    lua_getfenv(L, bound);
    if (!lua_rawequal(L, -1, TOLUA_NOPEER)) {
        // A peer made by field assignments, with no metatable and never
        // handed to a script.
        if (!lua_istable(L, -1) || lua_getmetatable(L, -1)) {
            watched = false;
            if (lua_istable(L, -1)) lua_pop(L, 1);
        } else {
            pushHandedOutPeers(L);
            lua_pushvalue(L, -2);
            lua_rawget(L, -2);
            watched = lua_isnil(L, -1);
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
    return watched;
}

void ToluaBase::tolua__set_instance(lua_State* L, int lo)
{
    if (!L) return;
    // The interpreter's, not the binding thread's; refused at its close.
    lua_State* interpreter = talvo_lua_wrap::bindingInterpreter(L);
    if (!interpreter) return;
    assignmentSeen();
    if (m_pLuaState) {
        luaL_unref(m_pLuaState, LUA_REGISTRYINDEX, m_nLuaRef);
    }
    lua_pushvalue(L, lo);
    m_nLuaRef = luaL_ref(L, LUA_REGISTRYINDEX);
    m_pLuaState = interpreter;
    boundWrappers().insert(this);
}

bool ToluaBase::lookupOverride(lua_State* L, const char* name) const
{
    const std::uint64_t epoch = s_assignmentEpoch;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_nLuaRef);
    const int type = lua_type(L, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) {  // a script bound a plain value
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    lua_gettable(L, -2);  // door: the lookup, inside the exchange the door's call runs
    if (lua_isnil(L, -1) || lua_iscfunction(L, -1)) {
        // Nothing overrides the name (any C function found is the
        // bindings' own). Remembered when the lookup ran no script code that
        // assigned (the epoch is still the one read before it) and no later
        // change can escape the watch.
        if (s_assignmentEpoch == epoch && lookupIsWatched(L, lua_gettop(L) - 1)) {
            m_noOverride[slotOf(name)] = NoOverride{name, epoch};
        }
        lua_settop(L, -3);
        return false;
    }
    lua_insert(L, -2);
    return true;
}

bool ToluaBase::exchangeThrough(talvo_lua::LuaDoor& door, Exchange& exchange) const
{
    lua_State* L = m_pLuaState;
    const int base = lua_gettop(L);
    if (talvo_lua::scriptRunsOn(L)) {
        // A script function is running: its protected call handles errors.
        pushExchange(L);
        lua_pushlightuserdata(L, &exchange);
        door.callWithin(1, 0);
        lua_settop(L, base);
        return true;
    }
    // Called from engine code: nothing of L's would catch an error, so
    // catch it here with the scripts' traceback handler.
    int handler = 0;
    if (talvo_lua::pushTracebackHandler(L)) handler = lua_gettop(L);
    pushExchange(L);
    lua_pushlightuserdata(L, &exchange);
    const int status = door.call(1, 0, handler);
    if (status != 0) {
        const char* msg = lua_tostring(L, -1);
        talvo_lua::LuaErrorLog::error(
            msg ? msg : (std::string("error in override '") + exchange.name + "'").c_str());
        lua_settop(L, base);
        return false;
    }
    lua_settop(L, base);
    return true;
}

talvo_lua_wrap::RefStore& ToluaBase::refStore() const
{
    if (!m_pRefStore) {
        m_pRefStore.reset(new talvo_lua_wrap::RefStore());
    }
    return *m_pRefStore;
}

void ToluaBase::noteCollected(lua_State* L, void* object)
{
    collectedWrappers()[object] = talvo_lua_wrap::interpreterOf(L);
}

void ToluaBase::withdrawFromCollector(void* object)
{
    auto& table = collectedWrappers();
    auto it = table.find(object);
    if (it == table.end()) return;
    lua_State* L = it->second;
    table.erase(it);
    // The runtime's collection table maps the object's address to the
    // collector to run; without the entry, collecting the script value
    // later leaves the (already freed) object alone.
    toluafix_forget_collector(L, object);
}

namespace talvo_lua_wrap {

void refuseResult(lua_State* L, int idx, int fn, const char* operation, const char* expected)
{
    lua_Debug ar;
    // The override may be a table with __call: only a function has a line.
    bool known = false;
    if (lua_isfunction(L, fn)) {
        lua_pushvalue(L, fn);
        known = lua_getinfo(L, ">S", &ar) != 0;
    }
    // The returned value's class, read raw from the registry's name table.
    const char* given = "another class's object";
    if (lua_getmetatable(L, idx)) {
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_isstring(L, -1)) given = lua_tostring(L, -1);
    }
    if (known && ar.linedefined > 0) {
        lua_pushfstring(L, "%s:%d: the override '%s' returned a %s where a %s is expected", ar.short_src,
                        ar.linedefined, operation, given, expected);
    } else {
        lua_pushfstring(L, "the override '%s' returned a %s where a %s is expected", operation, given, expected);
    }
    lua_error(L);  // door: the override's result refused, inside the exchange the door's call runs
    std::abort();  // not reached: the error unwinds to the door's call
}

void forgetCollected(void* object)
{
    collectedWrappers().erase(object);
}

}  // namespace talvo_lua_wrap
