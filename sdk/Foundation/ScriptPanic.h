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
// Every pass of a run loop is a landing, each block, descriptor handler
// and timed source it runs ending on its own: whatever a host or the
// application hands the engine from its run loop (a message, a
// notification, an input event, a timer, a package's start or close)
// lands there at the latest. The engine opens nearer ones where the rest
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

// One landing open for its scope.
class ScriptPanicLanding {
public:
    ScriptPanicLanding();
    ~ScriptPanicLanding();
    ScriptPanicLanding(const ScriptPanicLanding&) = delete;
    ScriptPanicLanding& operator=(const ScriptPanicLanding&) = delete;
};

// Runs work where a landing is open already (a run loop's pass): false
// when an unprotected script error ended it. Costs a try block.
template <class Work>
bool endsAtLanding(Work&& work)
{
    try {
        work();
    } catch (const UnprotectedScriptError&) {
        return false;
    }
    return true;
}

// Runs work as a landing: false when an unprotected script error ended it.
template <class Work>
bool landScriptPanic(Work&& work)
{
    ScriptPanicLanding landing;
    return endsAtLanding(work);
}

}  // namespace sdk

#endif
