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

// What an exchange keeps of an override's result (nothing for void).
template <class R>
struct KeptOfT {
    using type = talvo_lua_wrap::Kept<R>;
};
template <>
struct KeptOfT<void> {
    struct type {};
};
template <class R>
using KeptOf = typename KeptOfT<R>::type;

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
    // The whole exchange (the lookup, the arguments, the call and the
    // reading of its result, where a table's __index is the script's code)
    // is one protected call into the package, through one door: whatever a
    // value the script hands back does is the script's error at its line,
    // under its budgets. The engine's own operation runs once the door is
    // closed, still under the door's walk hold (what the lookup or the
    // override let go of, this object too, lives until the forward is done
    // with it). self is the wrapper's engine object: one finished inside a
    // walk (its last reference went, see cocoa/CCWalkHold.h) calls no
    // script, and after an override that failed nothing more runs on it.
    template <class R, class Fallback, class Tuple>
    R talvoForward(const char* name, Fallback&& fallback, Tuple&& args,
                   const talvo2d::CCObject* self = nullptr) const
    {
        if (knownNotOverridden(name) || (self && self->isFinished())) {
            return fallback();
        }
        talvo_lua::LuaDoor door(m_pLuaState);
        // A stopped or closing package's overrides are not called (its door
        // does not open): the engine's own operation runs.
        if (!m_pLuaState || !door.allowed()) {
            door.close();
            return unlessFinished<R>(self, fallback);
        }
        ExchangeOf<R, std::remove_reference_t<Tuple>> exchange(this, name, args);
        if (!exchangeThrough(door, exchange) || !exchange.done) {
            door.close();
            return unlessFinished<R>(self, fallback);
        }
        if constexpr (!std::is_void<R>::value) {
            if (!exchange.kept.has) {
                door.close();
                return unlessFinished<R>(self, fallback);
            }
            return exchange.kept.get();
        }
    }

public:
    // One forwarded call's exchange, which the door's protected call runs
    // (runExchange in ToluaBase.cpp): it lives on the engine's stack, so a
    // call allocates nothing for it.
    struct Exchange {
        // Pushes the arguments onto the method and the bound value on top of
        // the stack, calls, and takes the result; the method's copy below
        // them names the override's line in a refusal.
        void (*callOverride)(Exchange& self, lua_State* L, int method);
        const ToluaBase* wrapper;
        const char* name;
        bool done = false;  // the override ran and its result was read
    };
    template <class R, class Tuple>
    struct ExchangeOf : Exchange {
        ExchangeOf(const ToluaBase* w, const char* n, Tuple& a)
            : Exchange{&ExchangeOf::call, w, n}
            , args(&a)
        {
        }
        static void call(Exchange& base, lua_State* L, int method)
        {
            auto& ex = static_cast<ExchangeOf&>(base);
            std::apply([L](auto&&... a) { (talvo_lua_wrap::pushArg(L, a), ...); }, *ex.args);
            const int nargs = 1 + static_cast<int>(std::tuple_size<Tuple>::value);
            if constexpr (std::is_void<R>::value) {
                lua_call(L, nargs, 0);  // door: the override, inside the exchange the door's call runs
            } else {
                lua_call(L, nargs, 1);  // door: the override, inside the exchange the door's call runs
                talvo_lua_wrap::Take<R>::take(L, lua_gettop(L), method, ex.name, ex.wrapper->refStore(), ex.kept);
            }
            ex.done = true;
        }
        Tuple* args;
        KeptOf<R> kept;
    };

protected:
    // Runs the exchange through door: inside a script call on the bound
    // interpreter an error goes on to that script's protected call; from
    // engine code (the frame loop, or a coroutine's bound call, whose
    // errors are the coroutine's) it is caught, logged with the scripts'
    // traceback, and false is returned so that the engine's own operation
    // runs instead.
    bool exchangeThrough(talvo_lua::LuaDoor& door, Exchange& exchange) const;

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

public:
    // The exchange's lookup, inside the door's protected call: the bound
    // value's field of the name. True leaves the method and the bound
    // value on top of the stack (method below); false leaves the stack as
    // it was (nothing overrides the name).
    bool lookupOverride(lua_State* L, const char* name) const;

private:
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
    // Puts the watch on the bound value's class and its bases (and on
    // tolua.setpeer and getpeer): a class registered after the interpreter
    // opened, or one a script took the watch off. Walks no registry.
    static void watchClassOf(lua_State* L, int bound);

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
