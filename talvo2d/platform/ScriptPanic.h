#ifndef TALVO2D_PLATFORM_SCRIPTPANIC_H
#define TALVO2D_PLATFORM_SCRIPTPANIC_H

// A package's script error that no protected call of its interpreter
// catches (the interpreter's panic: an engine read of a package's value
// outside its door ran script code that failed). It is the package's
// failure, never the process's end: the panic stops the package and
// unwinds, as the interpreter's own errors do here (C++ exceptions), to
// the nearest landing below it, where the engine's work that called into
// the package began (the frame's walks). The work ends there; the host
// goes on, and the stop comes after it as a budget's stop does.
//
// With no landing on the thread's stack the interpreter ends the process
// as it always has, and the home screen's restart sets the package aside:
// the net stays, never met where a landing stands.

namespace talvo2d {
namespace platform {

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

// Runs work as a landing: false when an unprotected script error ended it.
template <class Work>
bool landScriptPanic(Work&& work)
{
    ScriptPanicLanding landing;
    try {
        work();
    } catch (const UnprotectedScriptError&) {
        return false;
    }
    return true;
}

}  // namespace platform
}  // namespace talvo2d

#endif
