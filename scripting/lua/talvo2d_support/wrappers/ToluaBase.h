#ifndef SCRIPTING_LUA_WRAPPERS_TOLUABASE_H
#define SCRIPTING_LUA_WRAPPERS_TOLUABASE_H
// The mix-in that lets a script value stand behind an engine object: a
// wrapper class derives from the engine class and from this, and each of
// its forwarded virtual operations first asks the bound value for a field
// of the operation's name.
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "LuaDoor.h"
#include "cocoa/CCObject.h"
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

    // Looks the operation up on the bound value, through door (opened on
    // the bound interpreter): a script's __index runs under the call's
    // budget. True leaves the method and the bound value on top of the
    // stack (method below); false leaves the stack as it was.
    bool push_method(talvo_lua::LuaDoor& door, const char* name, lua_CFunction binding) const;

    // Whether a lookup of the name since the last assignment a script
    // could have made found nothing overriding it: the engine's operation
    // then runs without asking the script. The answer is remembered per
    // wrapper and name and forgotten as soon as a script assigns a field
    // of any bound object or class, sets or hands out a peer table, or
    // binds a value (see watchAssignments).
    bool knownNotOverridden(const char* name) const
    {
        const NoOverride& slot = m_noOverride[slotOf(name)];
        return slot.name == name && slot.epoch == s_assignmentEpoch;
    }

    // Puts the watch on L's class metatables' field assignments and on
    // tolua.setpeer and tolua.getpeer. Classes registered later are
    // watched when a wrapper first looks a name up on one of them.
    static void watchAssignments(lua_State* L);
    // Whether f is the __newindex watchAssignments puts on class metatables.
    static bool isWatchedNewindex(lua_CFunction f);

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
    // The lookup and the call are one call into the package, through one
    // door; the engine's own operation runs once the door is closed, still
    // under the door's walk hold (what the lookup or the override let go
    // of, this object too, lives until the forward is done with it).
    // self is the wrapper's engine object: one finished inside a walk (its
    // last reference went, see cocoa/CCWalkHold.h) calls no script, and
    // after an override that failed nothing more runs on it.
    template <class R, class Fallback, class Tuple>
    R talvoForward(const char* name, Fallback&& fallback, Tuple&& args,
                   const talvo2d::CCObject* self = nullptr) const
    {
        if (knownNotOverridden(name) || (self && self->isFinished())) {
            return fallback();
        }
        talvo_lua::LuaDoor door(m_pLuaState);
        if (!push_method(door, name, &ToluaBase::forwardedBinding)) {
            door.close();
            return unlessFinished<R>(self, fallback);
        }
        lua_State* L = m_pLuaState;
        const int base = lua_gettop(L) - 2;  // below the method and self
        std::apply([L](auto&&... a) { (talvo_lua_wrap::pushArg(L, a), ...); },
                   std::forward<Tuple>(args));
        const int nargs = 1 + static_cast<int>(std::tuple_size<std::decay_t<Tuple>>::value);
        constexpr bool hasResult = !std::is_void<R>::value;
        if (!callOverride(door, L, nargs, hasResult ? 1 : 0, name)) {
            lua_settop(L, base);
            door.close();
            return unlessFinished<R>(self, fallback);
        }
        if constexpr (hasResult) {
            R result = talvo_lua_wrap::Take<R>::take(L, lua_gettop(L), refStore(), [&]() -> R {
                door.close();
                return unlessFinished<R>(self, fallback);
            });
            lua_settop(L, base);
            return result;
        } else {
            lua_settop(L, base);
        }
    }

    talvo_lua_wrap::RefStore& refStore() const;

    // The engine's operation, unless the object was finished meanwhile:
    // then nothing runs, and a value result is the type's empty value (a
    // reference result still reads the object, which lives until the
    // outermost walk ends).
    template <class R, class Fallback>
    static R unlessFinished(const talvo2d::CCObject* self, Fallback& fallback)
    {
        if (self && self->isFinished()) {
            if constexpr (std::is_void<R>::value) {
                return;
            } else if constexpr (!std::is_reference<R>::value && std::is_default_constructible<R>::value) {
                return R{};
            }
        }
        return fallback();
    }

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
    // Runs the call through door; inside a script call an error
    // propagates to the script's protected call; from engine code (no
    // script function running) it is caught here, logged, and false is
    // returned so that the engine's own operation runs instead.
    bool callOverride(talvo_lua::LuaDoor& door, lua_State* L, int nargs, int nresults, const char* name) const;

    // The names a lookup found no override for, with the assignment epoch
    // of that lookup. Keyed by the name's address: the forwarding code
    // passes literals.
    struct NoOverride {
        const char* name = nullptr;
        std::uint64_t epoch = 0;
    };
    static constexpr unsigned kNoOverrideSlots = 8;
    static unsigned slotOf(const char* name)
    {
        const auto a = reinterpret_cast<uintptr_t>(name);
        return static_cast<unsigned>((a ^ (a >> 5)) % kNoOverrideSlots);
    }
    // Whether the bound value's lookups can only change through assignments
    // the watch sees; leaves the stack as it was.
    bool lookupIsWatched(lua_State* L, int bound) const;

public:
    // Moves on at every watched assignment; starts above 0, so that an
    // empty slot answers nothing. Main thread only, like every wrapper call.
    static inline std::uint64_t s_assignmentEpoch = 1;
    static void assignmentSeen() { ++s_assignmentEpoch; }

private:
    mutable NoOverride m_noOverride[kNoOverrideSlots];
    int m_nLuaRef;
    lua_State* m_pLuaState;
    // Copies of reference results handed back to the engine.
    mutable std::unique_ptr<talvo_lua_wrap::RefStore> m_pRefStore;
};

#endif
