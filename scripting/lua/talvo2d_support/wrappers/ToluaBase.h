#ifndef SCRIPTING_LUA_WRAPPERS_TOLUABASE_H
#define SCRIPTING_LUA_WRAPPERS_TOLUABASE_H
// The mix-in that lets a script value stand behind an engine object: a
// wrapper class derives from the engine class and from this, and each of
// its forwarded virtual operations first asks the bound value for a field
// of the operation's name.
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "tolua++.h"
#include "wrappers/LuaWrapperConvert.h"

class ToluaBase {
public:
    ToluaBase();
    ~ToluaBase();
    ToluaBase(const ToluaBase&) = delete;
    ToluaBase& operator=(const ToluaBase&) = delete;

    // Binds the value at stack index lo of L. A second binding replaces
    // the first and gives its registry reference back, so a rebinding
    // script does not pin the earlier value for the wrapper's lifetime.
    void tolua__set_instance(lua_State* L, int lo);

    // Looks the operation up on the bound value. True leaves the method
    // and the bound value on top of the stack (method below); false
    // leaves the stack as it was.
    bool push_method(const char* name, lua_CFunction binding) const;

    // Calls the method pushed by push_method with nargs values (self
    // included) and nresults results. See callOverride for what happens
    // to an error.
    void dbcall(lua_State* L, int nargs, int nresults) const;

    lua_State* boundState() const { return m_pLuaState; }
    bool isBound() const { return m_pLuaState != nullptr; }

    // Stands for "the bindings' function for this operation": the lookup
    // only tests that one is given, and any C function found under the
    // name means "not overridden".
    static int forwardedBinding(lua_State* L);

protected:
    // The forwarding template shared by every wrapper: look the name up,
    // fall back to the engine's implementation when nothing script-side
    // overrides it, otherwise push the arguments, call and convert the
    // result. fallback runs the engine class's own operation directly.
    template <class R, class Fallback, class Tuple>
    R talvoForward(const char* name, Fallback&& fallback, Tuple&& args) const
    {
        if (!push_method(name, &ToluaBase::forwardedBinding)) {
            return fallback();
        }
        lua_State* L = m_pLuaState;
        const int base = lua_gettop(L) - 2;  // below the method and self
        std::apply([L](auto&&... a) { (talvo_lua_wrap::pushArg(L, a), ...); },
                   std::forward<Tuple>(args));
        const int nargs = 1 + static_cast<int>(std::tuple_size<std::decay_t<Tuple>>::value);
        constexpr bool hasResult = !std::is_void<R>::value;
        if (!callOverride(L, nargs, hasResult ? 1 : 0, name)) {
            lua_settop(L, base);
            return fallback();
        }
        if constexpr (hasResult) {
            R result = talvo_lua_wrap::Take<R>::take(L, lua_gettop(L), refStore(), fallback);
            lua_settop(L, base);
            return result;
        } else {
            lua_settop(L, base);
        }
    }

    talvo_lua_wrap::RefStore& refStore() const;

    // Tells the collector that this object is gone, when a script handed
    // it to the collector (new_local, class call) and it died through its
    // reference count instead. object is the engine part's address.
    static void withdrawFromCollector(void* object);

public:
    // Remembers that L's collector owns object (see withdrawFromCollector).
    static void noteCollected(lua_State* L, void* object);

    // L is about to close: every wrapper bound to it forgets its script
    // value and from then on runs the engine's own operations.
    static void detachState(lua_State* L);

private:
    // Runs the call; inside a script call an error propagates to the
    // script's protected call; from engine code (no script function
    // running) it is caught here, logged, and false is returned so that
    // the engine's own operation runs instead.
    bool callOverride(lua_State* L, int nargs, int nresults, const char* name) const;

    int m_nLuaRef;
    lua_State* m_pLuaState;
    // Copies of reference results handed back to the engine.
    mutable std::unique_ptr<talvo_lua_wrap::RefStore> m_pRefStore;
};

#endif
