#ifndef SDK_FOUNDATION_SCRIPTPANIC_H
#define SDK_FOUNDATION_SCRIPTPANIC_H

// A package's script error that no protected call of its interpreter
// catches (the interpreter's panic: an engine read of a package's value
// outside its door ran script code that failed). It is the package's
// failure, never the process's end: the panic stops the package and
// unwinds, as the interpreter's own errors do here (C++ exceptions), to
// the nearest landing below it, where the work that called into the
// package began. The work ends there; the host goes on, and the stop
// comes after it as a budget's stop does.
//
// Every block, descriptor handler and timed source a run loop's pass runs
// is a landing, each ending on its own: whatever a host or the
// application hands the engine from its run loop (a message, a
// notification, an input event, a timer, a package's start or close)
// lands there at the latest; the pass's own work between them (the
// autorelease pool's drain, the timed sources' sweep and release) stands
// in none. The engine opens nearer ones where the rest
// of its work must go on (the frame's walks, a package's start and stop).
// Here, in the one shared library every engine copy sees, so that a
// landing opened by the host is seen by the engine's panic.
//
// With no landing on the thread's stack the interpreter ends the process
// as it always has, and the home screen's restart sets the package aside:
// the net stays, never met where a landing stands.

namespace sdk {

// What the panic throws; nothing else throws it.
struct UnprotectedScriptError {};

// Whether a landing is open on this thread.
bool scriptPanicLands();

// One landing open for its scope. Only a catch of the panic may stand in
// one (endsAtLanding): a landing counted open where no catch stands would
// let the panic throw to nothing.
class ScriptPanicLanding {
public:
    ScriptPanicLanding();
    ~ScriptPanicLanding();
    ScriptPanicLanding(const ScriptPanicLanding&) = delete;
    ScriptPanicLanding& operator=(const ScriptPanicLanding&) = delete;
};

// The panic's throw, remembered until a landing takes it. The interpreter
// is built as C++ and its protected calls (a pcall, a coroutine's resume,
// a protected call of any of its threads) catch every exception: one
// between the panic and its landing takes the throw for its own error and
// returns. Whatever catches it on the way and is no landing passes it on
// (passScriptPanicOn) as soon as its call returns.
[[noreturn]] void throwScriptPanic();
// Whether a panic thrown on this thread has not reached its landing yet.
bool scriptPanicOnItsWay();
// Throws the panic again when one is on its way (a protected call that
// is no landing just took it).
inline void passScriptPanicOn()
{
    if (scriptPanicOnItsWay()) throw UnprotectedScriptError{};
}
// The panic on its way was taken where its work is given up as a whole
// (an interpreter's close, which runs every finalizer left however each
// ends): nothing is left for it to end.
void scriptPanicTaken();

// Runs work as a landing: false when an unprotected script error ended it.
// Costs a try block and a counter.
template <class Work>
bool endsAtLanding(Work&& work)
{
    ScriptPanicLanding landing;
    try {
        work();
    } catch (const UnprotectedScriptError&) {
        scriptPanicTaken();
        return false;
    }
    return true;
}

// The same, under the name the engine's landings use.
template <class Work>
bool landScriptPanic(Work&& work)
{
    return endsAtLanding(work);
}

}  // namespace sdk

#endif
