#include "wrappers/ToluaBase.h"

#include <string>
#include <unordered_map>

#include "platform/CCCommon.h"
#include "tolua_fix.h"

namespace {

// Wrappers whose script value the collector owns, with the interpreter
// that owns it. Main thread only, like every wrapper call.
std::unordered_map<void*, lua_State*>& collectedWrappers()
{
    static std::unordered_map<void*, lua_State*> table;
    return table;
}

// The override lookup, run protected.
int lookupMethod(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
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
    }
}

int ToluaBase::forwardedBinding(lua_State* L)
{
    (void)L;
    return 0;
}

void ToluaBase::tolua__set_instance(lua_State* L, int lo)
{
    if (!L) return;
    if (m_pLuaState) {
        luaL_unref(m_pLuaState, LUA_REGISTRYINDEX, m_nLuaRef);
    }
    lua_pushvalue(L, lo);
    m_nLuaRef = luaL_ref(L, LUA_REGISTRYINDEX);
    m_pLuaState = L;
}

bool ToluaBase::push_method(const char* name, lua_CFunction binding) const
{
    if (!m_pLuaState) return false;
    lua_State* L = m_pLuaState;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_nLuaRef);
    const int type = lua_type(L, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) {  // a script bound a plain value
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar)) {
        lua_gettable(L, -2);  // inside a script call: its protected call catches an error
    } else {
        // From the frame loop a script's __index that raises would reach
        // no handler and end the process: look the method up protected.
        lua_pushcfunction(L, lookupMethod);
        lua_insert(L, -3);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            const char* msg = lua_tostring(L, -1);
            talvo2d::CCLog("[LUA ERROR] %s", msg ? msg : "error looking up an override");
            lua_pop(L, 1);
            return false;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_nLuaRef);
        lua_insert(L, -2);
    }
    if (lua_isnil(L, -1)) {
        lua_settop(L, -3);
        return false;
    }
    if (binding && lua_iscfunction(L, -1)) {
        lua_settop(L, -3);
        return false;
    }
    lua_insert(L, -2);
    return true;
}

void ToluaBase::dbcall(lua_State* L, int nargs, int nresults) const
{
    lua_call(L, nargs, nresults);
}

bool ToluaBase::callOverride(lua_State* L, int nargs, int nresults, const char* name) const
{
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar)) {
        // A script function is running: its protected call handles errors.
        dbcall(L, nargs, nresults);
        return true;
    }
    // Called from engine code (the frame loop): nothing would catch an
    // error, so catch it here with the scripts' traceback handler.
    const int funcIndex = lua_gettop(L) - nargs;
    int handler = 0;
    lua_getglobal(L, "__G__TRACKBACK__");
    if (lua_isfunction(L, -1)) {
        lua_insert(L, funcIndex);
        handler = funcIndex;
    } else {
        lua_pop(L, 1);
    }
    const int status = lua_pcall(L, nargs, nresults, handler);
    if (status != 0) {
        const char* msg = lua_tostring(L, -1);
        talvo2d::CCLog("[LUA ERROR] %s", msg ? msg : (std::string("error in override '") + name + "'").c_str());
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
    collectedWrappers()[object] = L;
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
