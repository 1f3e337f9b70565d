#ifndef SCRIPTING_LUA_LUADOOR_H
#define SCRIPTING_LUA_LUADOOR_H

// The one door through which the engine calls into a package's Lua. Every
// call the engine makes into a script (an override and the lookup of its
// method, a scheduled function, an action's callback, a touch, a
// notification, a node's event, a finalizer, the package's start, its
// close, the movie player's callLua) opens one, and the door does for it,
// in one place, what every such call needs:
//   - the package's time: the outermost door of an interpreter sets the
//     call's deadline (the call limit, or what is left of the frame's
//     budget when that is less; a limit given, as for the package's start,
//     is a budget of its own), arms the watchdog, and hands long engine
//     work the call starts the same deadline; doors nested in it share it.
//     When the outermost door closes after the call went over a budget,
//     the package is stopped.
//   - its memory: the package's engine memory account is active on the
//     thread while the door is open, and the interpreter's memory cap holds
//     while Lua runs through it; what asks the interpreter's hook to look
//     (the account passed its limit, a collection step is due, the
//     deadline passed) asks it of the Lua thread that runs, a coroutine
//     included (see running()).
//   - refusals: an engine assertion or refusal reached while Lua runs
//     through a door becomes a script error raised on the Lua thread that
//     runs, at the script's line (LuaRefusal.h); outside every door it
//     keeps its meaning for engine code.
//   - the log: lines written while Lua runs through a door are the
//     package's share of the log (LuaErrorLog::admitEngineLine).
//   - a stopped package, a closing one, or none at all: the door does not
//     open, and nothing is called. A call that finds no interpreter is
//     refused; it never makes one.
// The door costs a few counters when it is nested; the outermost door of
// a call reads the thread's CPU clock at its start and its end, as the
// call's time and the frame's share need.
//
// tools/check-door lists every call that starts or raises script code
// outside this file, so that a new one either goes through a door or is
// named in tools/check-door.allow with why it needs none.

#include <optional>
#include <string>

#include "cocoa/CCWalkHold.h"
#include "platform/PlatformServices.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace talvo_lua {

class LuaBudget;

// The Lua thread running now on this (the engine's) thread, for as long
// as one lives; scopes nest, and the interpreter's errors (C++
// exceptions here) end them as a return does. A door enters it around
// the call it makes, and so do a coroutine's resume (trackCoroutines) and
// a finalizer's: only around code running in a protected call of that
// thread, so that an error raised on the thread it names is caught there.
class RunningThread {
public:
    explicit RunningThread(lua_State* L) : m_outer(s_running) { s_running = L; }
    ~RunningThread() { s_running = m_outer; }
    RunningThread(const RunningThread&) = delete;
    RunningThread& operator=(const RunningThread&) = delete;
    // Null when no scope lives: no script runs.
    static lua_State* current() { return s_running; }

private:
    lua_State* m_outer;
    static thread_local lua_State* s_running;
};

// Whether an error raised on L now reaches a protected call of L's: a
// script function runs on L and no other thread of it (a coroutine) runs
// above it.
bool scriptRunsOn(lua_State* L);

// Makes coroutine.resume and coroutine.wrap of L's libraries run the
// coroutine they resume as the thread a door runs (call once, before any
// script runs).
void trackCoroutines(lua_State* L);

class LuaDoor {
public:
    // Opens the door into L's package. seconds <= 0: the call limit (or
    // the frame's budget left); a limit given is the call's own, outside
    // the frame's (a package's start).
    explicit LuaDoor(lua_State* L, double seconds = 0);
    ~LuaDoor();
    LuaDoor(const LuaDoor&) = delete;
    LuaDoor& operator=(const LuaDoor&) = delete;

    // Closes it before its scope ends (what runs after it is the engine's
    // own: its operation after an override that failed); closing again
    // does nothing.
    void close();

    // False when nothing may be called through it: no interpreter, its
    // package stopped or closing, or the frame's or the close's time spent.
    bool allowed() const { return m_allowed; }

    // The protected call of the function below the nargs values on top of
    // the interpreter's stack, as lua_pcall (handler: the message
    // handler's index, or 0): Lua's status, 0 when it returned. Refused
    // when the door is not allowed: LUA_ERRRUN, the function and its
    // arguments taken off and nil left in place of a message.
    int call(int nargs, int nresults, int handler);
    // The same call unprotected, for a call made inside a script's own call
    // on this interpreter (scriptRunsOn): an error goes on to that script's
    // protected call, as an error of any function it calls does.
    void callWithin(int nargs, int nresults);

    // These two open no door of their own: they run inside the one open
    // now on the interpreter (its call, or its close), under its deadline,
    // account and share, and count their Lua run for it. With no door
    // open on a package's interpreter they run nothing: LUA_ERRRUN, and an
    // engine line.
    // Resumes co, a coroutine the engine made to run a finalizer:
    // lua_resume's status.
    static int resumeWithin(lua_State* co, int nargs);
    // Runs f(L) with ud as lua_cpcall does (the finalizers the collector
    // queued between calls).
    static int protectedCallWithin(lua_State* L, lua_CFunction f, void* ud);
    // Closes the interpreter of a package as its last call (LuaBudget::
    // closeState): its finalizers run under the close's deadline, the
    // watchdog and the package's account.
    static void closeInterpreter(lua_State* L, LuaBudget* budget);

    // The Lua thread a door runs now (a coroutine a script resumed inside
    // it, a finalizer's), or null outside every door.
    static lua_State* running() { return RunningThread::current(); }
    // An engine assertion or refusal (CCAssert, refuseInput) reached while
    // Lua runs through a door: raised on the thread that runs as the
    // script's error, at its line ("FILE:LINE: ASSERT FAILED ON LUA
    // EXECUTE: message"), caught by the protected call around that
    // thread; it does not return. False outside every door: engine code
    // keeps its own meaning of the assertion.
    static bool refuse(const char* message);
    // "FILE:LINE" of the script a door runs now; "" outside every door.
    static std::string scriptPosition();
    // Doors opened in this process (the calls from the engine): for
    // benches and diagnostics.
    static unsigned long long opened() { return s_opened; }

private:
    // The count of Lua runs through doors of budget's interpreter (null
    // when it has no budget).
    static int* runsOf(LuaBudget* budget);
    // Whether a door of budget's interpreter is open (or it has none);
    // says the refusal of what when not.
    static bool insideOpenDoor(LuaBudget* budget, const char* what);

    // The walk hold, as the door's first member: taken before anything
    // else the door does and let go after it all, by every door, nested
    // ones too, for the door object's life (the engine's own operation
    // after an override that failed runs under it as well). While any door
    // or walk is open, an engine object whose last reference goes is
    // finished but kept until the outermost one returns, so that what a
    // script frees in its call is never freed under the walk that called
    // it. A stop the call asks for runs later, from the run loop, outside
    // every hold.
    talvo2d::CCWalkHold m_walkHold;

    LuaBudget* m_budget;
    lua_State* m_state;
    bool m_allowed;
    bool m_outermost;
    bool m_countsForFrame;
    int m_previousAccount;
    // Set by the outermost door only; held in place, since every timer,
    // touch and action callback opens one.
    std::optional<talvo2d::platform::CallDeadlineScope> m_engineDeadline;

    static unsigned long long s_opened;
};

}  // namespace talvo_lua

#endif
