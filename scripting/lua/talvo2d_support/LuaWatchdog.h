#ifndef SCRIPTING_LUA_LUAWATCHDOG_H
#define SCRIPTING_LUA_LUAWATCHDOG_H

// The watchdog: a thread of its own that looks at a package's running call
// from outside, and at the home screen's frame loop. The instruction hook
// only runs between Lua instructions; once the calling thread has spent
// twice the call's limit of CPU time (watchdogSeconds), the watchdog flags
// the budget and asks for the hook at the very next instruction, so a
// call that has spent its time inside one C function (an engine call, a
// library function) is stopped the moment it comes back to Lua, and says
// so in the log (LuaBudget::watchdogFired). One still inside that function
// lua.stuck_call_limit_ms later ends the process (LuaBudget::watchdogEnds).
// CPU time, not wall-clock time: a busy machine does not trip it. A
// package's close is watched by what it keeps the main thread from its
// frame loop as well (closeBegins).
// The frame loop's watch is LuaBudget::watchFrameLoop's (LuaBudget.h).

struct lua_State;

namespace talvo_lua {

class LuaBudget;

class LuaWatchdog {
public:
    // The CPU time a call may spend before the watchdog looks at it.
    static double watchdogSeconds(double callSeconds) { return callSeconds * 2; }
    // Watches the calling thread's call into budget (interpreter L): it
    // fires past cpuDeadline (the thread's CPU seconds, or the meter's),
    // and ends the process lua.stuck_call_limit_ms after that.
    static void arm(LuaBudget* budget, lua_State* L, double cpuDeadline);
    static void disarm();
    // The coroutine the running call has entered (a finalizer's), whose
    // hook is the one that must stop it; returns the one before. Set and
    // read under the watchdog's lock, so that the thread is never hooked
    // once it was left (it may be collected then).
    static lua_State* enterThread(lua_State* thread);
    // A package's close begins on the calling thread, with seconds of
    // time: from here the watchdog counts what the close keeps that thread
    // from its frame loop, its waits included (wall time, less the time
    // the thread waited to run on a loaded machine) and what the GL
    // driver's threads spend meanwhile. Once either reaches seconds the
    // close is flagged (LuaBudget::closeWentAway) and stopped at its next
    // look. Not with a meter set: a test's verdict is the work's alone.
    static void closeBegins(LuaBudget* budget, double seconds);
    // That budget goes: nothing of it is looked at any more.
    static void closeEnds(LuaBudget* budget);
};

}  // namespace talvo_lua

#endif
