#include "wrappers/ToluaBase.h"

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

// The override lookup, run protected; one closure per interpreter, kept
// in the registry (a new one per call cost an allocation per call).
int lookupMethod(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}
const char kLookupKey = 0;

void pushLookup(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kLookupKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, lookupMethod);
    lua_pushlightuserdata(L, const_cast<char*>(&kLookupKey));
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
                    lua_call(L, 2, 0);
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
    lua_setfield(L, -2, "__mode");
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
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int watchedGetpeer(lua_State* L)
{
    // What the script now holds may change with no event.
    ToluaBase::assignmentSeen();
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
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
void wrapField(lua_State* L, int t, const char* field, lua_CFunction watcher)
{
    lua_getfield(L, t, field);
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
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        const int t = lua_gettop(L);
        wrapField(L, t, "setpeer", watchedSetpeer);
        wrapField(L, t, "getpeer", watchedGetpeer);
    }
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
        // bindings): watched from now on, remembered from the next lookup.
        watchAssignments(L);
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

bool ToluaBase::push_method(talvo_lua::LuaDoor& door, const char* name, lua_CFunction binding) const
{
    // A stopped or closing package's overrides are not called (its door
    // does not open): the engine's own operation runs.
    if (!m_pLuaState || !door.allowed()) return false;
    lua_State* L = m_pLuaState;
    const std::uint64_t epoch = s_assignmentEpoch;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_nLuaRef);
    const int type = lua_type(L, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) {  // a script bound a plain value
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    if (talvo_lua::scriptRunsOn(L)) {
        lua_gettable(L, -2);  // inside a script call: its protected call catches an error
    } else {
        // From the frame loop a script's __index that raises would reach
        // no handler and end the process; from a coroutine's bound call it
        // would reach the coroutine's. Look the method up protected, as a
        // call of the package's: one that does not end is stopped at the
        // call's deadline.
        pushLookup(L);
        lua_insert(L, -3);
        const int status = door.call(2, 1, 0);
        if (status != 0) {
            const char* msg = lua_tostring(L, -1);
            talvo2d::CCLog("[LUA ERROR] %s", msg ? msg : "error looking up an override");
            lua_pop(L, 1);
            return false;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_nLuaRef);
        lua_insert(L, -2);
    }
    if (lua_isnil(L, -1) || (binding && lua_iscfunction(L, -1))) {
        // Nothing overrides the name. Remembered when the lookup ran no
        // script code that assigned (the epoch is still the one read before
        // it) and no later change can escape the watch.
        if (s_assignmentEpoch == epoch && lookupIsWatched(L, lua_gettop(L) - 1)) {
            m_noOverride[slotOf(name)] = NoOverride{name, epoch};
        }
        lua_settop(L, -3);
        return false;
    }
    lua_insert(L, -2);
    return true;
}

bool ToluaBase::callOverride(talvo_lua::LuaDoor& door, lua_State* L, int nargs, int nresults, const char* name) const
{
    if (talvo_lua::scriptRunsOn(L)) {
        // A script function is running: its protected call handles errors.
        door.callWithin(nargs, nresults);
        return true;
    }
    // Called from engine code (the frame loop, or a coroutine's bound
    // call, whose errors are the coroutine's): nothing of L's would catch
    // an error, so catch it here with the scripts' traceback handler.
    const int funcIndex = lua_gettop(L) - nargs;
    int handler = 0;
    if (talvo_lua::pushTracebackHandler(L)) {
        lua_insert(L, funcIndex);
        handler = funcIndex;
    }
    const int status = door.call(nargs, nresults, handler);
    if (status != 0) {
        const char* msg = lua_tostring(L, -1);
        talvo_lua::LuaErrorLog::error(msg ? msg : (std::string("error in override '") + name + "'").c_str());
        return false;  // the caller resets the stack below the method
    }
    if (handler) {
        lua_remove(L, handler);
    }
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

void forgetCollected(void* object)
{
    collectedWrappers().erase(object);
}

}  // namespace talvo_lua_wrap
