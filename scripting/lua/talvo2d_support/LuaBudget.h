#ifndef SCRIPTING_LUA_LUABUDGET_H
#define SCRIPTING_LUA_LUABUDGET_H

// What one package's scripts may cost the host. Every interpreter the
// engine builds counts its memory through its allocator and refuses to
// grow past a cap; every call from the engine into Lua goes through the
// door (LuaDoor.h), which gives it a deadline that an instruction-count
// hook (and the bounded library functions, for time spent inside one C
// call) enforce. A package that goes over either is stopped: from then
// on the engine calls none of its functions, and the host is told so that
// it can clean up. The watchdog that looks at a call from outside lives in
// LuaWatchdog.h.
//
// Settings (the settings file, read when an interpreter is built):
//   lua.memory_limit          bytes of Lua memory per package (64 MiB);
//                             near it a full collection runs, and live
//                             data over 7/8 of it counts as out of memory
//   lua.call_time_limit_ms    one engine call into a script (500 ms)
//   lua.setup_time_limit_ms   a package's start: its scene controller
//                             file and entry function together (5000 ms)
//   lua.frame_time_limit_ms   all calls into one package while one frame
//                             is drawn (touch handlers, timers, actions,
//                             movie callbacks) together (1000 ms)
//   lua.engine_memory_limit   bytes of engine objects, string contents and
//                             texture pixels the package's scripts made
//                             and still hold (256 MiB)
//   lua.stuck_call_limit_ms   CPU time a call may go on inside one C
//                             function once the watchdog flagged it; past
//                             it the process ends itself (10000 ms)
// When an interpreter closes, the last events delivered to its handlers
// (beginClose) and then the finalizers its scripts set run as one more
// call: one call's time, the memory cap, the engine memory account and
// the watchdog, as any call: once over any, the rest are not run, so that
// a close always ends. What the close's owner must do once every
// finalizer has run and before the interpreter's memory goes (atClose)
// runs last, whatever the scripts did. A finalizer the collector
// reaches while a call of the package runs stays within that call's
// budgets; one it reaches between calls waits for the next call.
// Lua's own collector never runs by itself in a package's interpreter:
// it could call a finalizer a script had just set, with hooks off. The
// budget drives it instead, at the pace Lua would, from the hook (asked
// for at the next instruction once enough was allocated), right after
// making sure that no finalizer it may reach is a script's own.
// A watchdog thread catches a call that stays inside one C function past
// twice its limit of CPU time: it is stopped when it comes back to Lua.
// One that does not come back within lua.stuck_call_limit_ms more (a walk
// without end, a loop nobody has found yet) would hold the host for ever:
// the process ends itself then, with exit code exitcode::kStuckCall, as a
// phone's watchdog ends a home screen that stopped answering; the home
// screen's crash marker stays, and its next start sets the package aside.
// A package's close runs under the same watchdog.
// The same thread watches the home screen's frame loop (watchFrameLoop):
// what holds its main thread outside any script call (drawing, a stop's
// walks, a tree entering or leaving, a system call that blocks) is no
// call, and no budget sees it. A main thread that has not come back to
// its frame loop (frameLoopReturned, at each frame) within
// talvo.frame_loop_limit_ms, busy for that much CPU time or blocked for
// that much wall time with little CPU (time it waited to run on a loaded
// machine is not counted), ends the process the same way,
// with the same exit code and the crash marker in place. The bound is
// above what a start (a watched call of its own) and a stop may take.
// The application's preview is watched by the same thread with the same
// bound, frame by frame: a frame past it stops the previewed package, not
// the process (FrameWatchExpiry).
//
// The CPU time counted is the running thread's own, unless a meter was
// set (setCpuMeter): the tests set one that they move themselves, so that
// whether a call goes over its budget depends on the work the script did
// and never on how fast or how busy the machine is.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformServices.h"

struct lua_State;
struct lua_Debug;
typedef int (*lua_CFunction)(lua_State* L);

namespace talvo_lua {

// The figures come from the settings table (LuaBudget::limitsFromSettings),
// which owns their defaults; a program that sets its own starts from
// those and changes what it needs.
struct LuaBudgetLimits {
    size_t memoryBytes = 0;
    double callSeconds = 0;
    double setupSeconds = 0;
    double frameSeconds = 0;
    size_t engineMemoryBytes = 0;
    double stuckCallSeconds = 0;
};

class LuaBudget {
public:
    static LuaBudgetLimits limitsFromSettings();

    // Where the budget reads the CPU time a script has spent.
    class CpuMeter {
    public:
        virtual ~CpuMeter() = default;
        // Seconds spent, read on the thread running the script (at a
        // call's start, by the hook and the bounded library functions).
        virtual double now() = 0;
        // The same count read by the watchdog from its own thread; it
        // must not move the meter.
        virtual double peek() = 0;
    };
    // Null: each thread's own CPU clock again. Set it between calls, and
    // keep the meter alive until it is unset.
    static void setCpuMeter(CpuMeter* meter);
    // The meter set, or null.
    static CpuMeter* cpuMeter();
    // The CPU seconds a script on this thread has spent so far: the
    // meter's count, or the thread's own clock.
    static double cpuSeconds();

    // A new interpreter over the counting allocator, with the hook set.
    static lua_State* newState(const LuaBudgetLimits& limits);
    // Closes an interpreter made by newState and frees its budget. The
    // scripts' finalizers run under the budget (see above).
    static void closeState(lua_State* L);
    // The close of the package starts: from here the calls into it (the
    // last events its handlers get) and then its finalizers share the
    // close's one call of time. A package that goes over then is not
    // handed to the stop handler: it is closing already.
    static void beginClose(lua_State* L);
    // Runs closer during closeState, after every finalizer (the scripts'
    // and the engine's) and before the interpreter's memory is freed:
    // the registry and every value are still there, and no script runs
    // again. Closers run in the order they were added.
    static void atClose(lua_State* L, std::function<void(lua_State*)> closer);
    // Puts the finalizers scripts set under the budget (the libraries
    // must be open): newproxy's metatables, and collectgarbage.
    static void watchFinalizers(lua_State* L);
    // Takes the finalizers now on the metatables the registry holds as
    // the engine's own (call once the bindings are open, before any
    // script runs): any other function found there later, C or Lua, is
    // run under the budget, since a C one may call back into Lua.
    static void trustFinalizers(lua_State* L);
    // The budget of an interpreter made by newState, else null.
    static LuaBudget* of(lua_State* L);
    // Whether a bound class's collector, which frees what a handle points
    // to, is being called by the runtime's collector: in an interpreter
    // without a budget (the engine's own) it is taken to be; in a
    // package's, the budget runs every collection, and a call at any other
    // time, or from a script's finalizer, is a script's (scripts reach
    // the function as a field of its class, and a class's __gc too).
    enum class CollectorCall { Free, Refuse };
    static CollectorCall collectorCall(lua_State* L);

    // True once the package has gone over a budget (or was stopped).
    static bool isStopped(lua_State* L);

    // Called (on the main thread) once when a package is stopped for
    // going over a budget, after the call that went over has unwound.
    using StopHandler = std::function<void(lua_State*, const std::string& reason)>;
    static void setStopHandler(StopHandler handler);

    // Bounded library functions call this every few thousand steps: it
    // raises the budget error once the running call's deadline passed.
    static void checkDeadline(lua_State* L);
    // The same question without the error: whether the running call is
    // past its deadline (for engine loops that stop and return first).
    static bool callOverdue(lua_State* L);
    // Whether the running call went over one of its budgets: each
    // instruction it runs raises the budget's error again, from the hook,
    // where the interpreter runs no hook: an error handler called there
    // (xpcall's, the traceback handler) could not be stopped, and is not
    // called.
    static bool callOverBudget(lua_State* L);
    // The same, for an engine loop the running call started: once overdue
    // the hook is asked for at the very next instruction.
    static bool engineWorkOverdue(lua_State* L);
    // Charges the running call (and, once it closes, its close) for work
    // done for it on other threads: the GL driver's drawing that a start,
    // a handler or a finalizer queued, waited for. Its deadline comes that
    // much nearer, as if its own thread had spent the seconds.
    static void chargeEngineWork(lua_State* L, double seconds);

    // The calls from the engine into Lua go through LuaDoor (LuaDoor.h),
    // which sets each call's deadline, its share of the frame's budget and
    // the package's engine memory account, and stops the package when a
    // call went over a budget. The memory cap holds while Lua runs through
    // a door; the engine's own pushes outside one are not refused, since a
    // refusal there could not be caught.

    void stop(const std::string& reason);
    bool stopped() const { return m_stopped; }
    // Whether the interpreter's close runs its finalizers now (from then
    // on nothing more is bound to it).
    bool closing() const { return m_closing; }
    // The interpreter's main thread, whichever of its threads asks.
    lua_State* mainThread() const { return m_state; }
    const std::string& stopReason() const { return m_stopReason; }
    size_t memoryUsed() const { return m_used; }
    // Where the running call was refused Lua memory ("7301/star.qjm:3"),
    // "" when it was not: Lua's own message for it names no place.
    const std::string& memoryRefusedAt() const { return m_memoryRefused ? m_memoryPlace : s_nowhere; }
    size_t memoryPeak() const { return m_peak; }
    // Allocations and resizes made so far: for benches and diagnostics.
    unsigned long long allocations() const { return m_allocations; }
    const LuaBudgetLimits& limits() const { return m_limits; }
    // The running call's time limit, in seconds.
    double callSeconds() const { return m_callSeconds; }
    // The package's engine memory account (PackageMemory).
    int engineAccount() const { return m_engineAccount; }
    // CPU seconds the package's calls took in the current frame.
    double frameSpent() const { return m_frameSpent; }
    bool watchdogHasFired() const { return m_watchdogFired.load(std::memory_order_acquire); }

    // What the frame loop's watch does once the main thread stayed away
    // past its bound.
    enum class FrameWatchExpiry {
        // The home screen's: the process ends itself (frameLoopEnds), its
        // crash marker in place. The whole loop is watched, between frames
        // too.
        EndProcess,
        // The application's preview: only a frame is watched (from
        // frameLoopReturned to frameLoopLeft), and one past the bound is
        // flagged; the host stops the package that plays as that frame
        // ends (frameLoopLeft says so), and the application goes on. A
        // frame still away at twice the bound cannot be ended from outside:
        // the process ends as the home screen's does.
        StopPackage,
    };
    // Watches the calling (main) thread's frame loop with a bound of
    // seconds, from now on; 0 stops watching it.
    static void watchFrameLoop(double seconds, FrameWatchExpiry expiry = FrameWatchExpiry::EndProcess);
    // The main thread is back in its frame loop: a frame starts.
    static void frameLoopReturned();
    // The frame ended (StopPackage): the watch rests until the next
    // frameLoopReturned. True, with what the watch saw in overrun ("2004
    // ms away from its frame loop (3 ms of CPU, 0 ms waiting to run; the
    // bound is 2000 ms)"), when that frame ran past the bound.
    static bool frameLoopLeft(std::string* overrun);
    // Whether the frame that runs now has run past the watch
    // (StopPackage), read from any thread.
    static bool frameRanPastWatch();
    // Whether a main thread away from its frame loop for away seconds (of
    // wall time), busy of them on a CPU and waited of them ready to run
    // but given none (a loaded machine), is stuck there: busy for the
    // bound in CPU time, or blocked, away for the bound less the time it
    // waited to run with under a tenth of that in CPU.
    enum class FrameLoopState { Coming, Busy, Blocked };
    static FrameLoopState frameLoopState(double limit, double away, double busy, double waited);

    // Instructions between two looks at the clock (a few microseconds of
    // script work; reading the thread's CPU clock costs about 0.1 us).
    static const int kHookInterval = 10000;
    // Allocations between two looks at the deadline from the allocator. The
    // hook counts instructions, and one instruction can cost far more than
    // its interval assumes: a concatenation whose new string Lua compares
    // with thousands of others of its length takes milliseconds, and ten
    // thousand of them seconds past the budget. Such work allocates as it
    // ends, so the allocator looks too: a monotonic clock read every few
    // allocations (nanoseconds), the CPU clock only once that much time
    // could have been spent.
    static const int kAllocationsPerLook = 16;
    // The least bytes allocated between two collection steps of a cycle
    // (Lua's own are 1 KiB apart; the work per byte is the same, done in
    // fewer steps, each of which first looks at every finalizer).
    static constexpr size_t kStepBytes = size_t(64) << 10;

private:
    // A call's start and end, its deadline and its close (LuaDoor.cpp).
    friend class LuaDoor;

    explicit LuaBudget(const LuaBudgetLimits& limits);
    ~LuaBudget();
    static void* allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    static void hook(lua_State* L, lua_Debug* ar);
    // The hook's look at the running call: raises once it is over a budget.
    void enforce(lua_State* L);
    bool pastDeadline() const;
    // Asks the hook for the next instruction of every Lua thread of the
    // interpreter that may run now: the main one, a finalizer's, and the
    // one a door runs (a coroutine a script resumed).
    void askHookNow();
    // The Lua thread of this interpreter that runs now: the one a door
    // runs when it is this interpreter's (a coroutine a script resumed),
    // else the main one.
    lua_State* runningThread() const;
    // Why a call went over its time: the frame's budget or its own.
    std::string frameOverReason() const;
    std::string callOverReason() const;
    // What the package held when its time ran out.
    std::string memoryHeld() const;
    // Whether the running call is past its deadline, looked at from the
    // allocator: once it is, the hook is asked for at the next instruction.
    void lookAtDeadline();
    [[noreturn]] static void raiseTimeError(lua_State* L, LuaBudget* budget);
    static void budgetFinalizers(lua_State* L);
    static void wrapScriptFinalizers(lua_State* L);
    // One step of the collector, of the work owed for what was allocated
    // since the last (Lua's own pace), with the finalizers guarded first.
    void collectStep(lua_State* L);
    // After a collection, ours or one asked for: the collector stopped
    // again, and the next step due.
    void collected(lua_State* L, bool cycleEnded);
    static int runFinalizer(lua_State* L);
    static int proxyFinalizer(lua_State* L);
    static int budgetedCollectgarbage(lua_State* L);
    // Runs the finalizer at index fn on the value at index value, or
    // queues it when no budgeted call is running.
    static void finalize(lua_State* L, int fn, int value);
    static int runQueuedFinalizers(lua_State* L);
    bool overBudget() const { return m_timeExceeded || m_memoryRefused || m_engineOver; }
    // Which budget the running call went over, for the log.
    const char* overWhat() const { return m_memoryRefused ? "memory" : m_engineOver ? "engine memory" : "time"; }
    // "7301/star.qjm:12: ", the script line the budget ran out in (when
    // one was running), put before a line that says what was cut short as
    // a script error's place is.
    std::string overWhere() const {
        const std::string place = m_memoryRefused ? m_memoryPlace
                                  : m_engineOver  ? std::string(m_engineOverPlace)
                                                  : m_timePlace;
        return place.empty() ? "" : place + ": ";
    }
    // The finalizer of the oldest value of the interpreter: the runtime
    // runs it last when the interpreter closes (see atClose).
    static int closeSentinel(lua_State* L);
    // The interpreter's panic: an error raised where no protected call of
    // it catches it. Said as unprotected, the package stopped with it, and
    // thrown to the landing below (platform/ScriptPanic.h); with none, the
    // process ends as Lua's own panic ends it.
    static int panic(lua_State* L);
    // The test seam talvo_test_unprotected_error(message), in interpreters
    // made while TALVO_TEST_UNPROTECTED_ERROR is set: the door whose call
    // runs the script raises message, after the script's place, once that
    // outermost call returned (LuaDoor::call), where nothing protects it.
    // Called in a coroutine, it raises message at once on a new thread,
    // which nothing protects, under the coroutine's resume.
    static int askUnprotectedError(lua_State* L);

public:
    // The watchdog's thread: the running call of budget (interpreter L)
    // is past its wall-clock limit.
    // thread is the coroutine running then (a finalizer's), or null.
    static void watchdogFired(LuaBudget* budget, lua_State* L, lua_State* thread);
    // The watchdog's thread: that call is still inside one C function
    // lua.stuck_call_limit_ms after the watchdog fired. Ends the process.
    [[noreturn]] static void watchdogEnds(LuaBudget* budget);
    // The watchdog's thread: the package's close has kept the main thread
    // from its frame loop past the close's time (words say how). The close
    // is stopped at its next look, and no more of its events or
    // finalizers run. L (and thread, a finalizer's coroutine) is the
    // interpreter to hook, or null when none of its calls is armed.
    static void closeWentAway(LuaBudget* budget, lua_State* L, lua_State* thread, const char* words);
    // The driver's seconds the close was charged at its looks (what its
    // drawing cost the driver's threads, waited for inside it).
    double closeDriverSeconds() const { return m_closeCharged; }
    // What the watchdog said of the close when it went away, or null.
    const char* closeAwayWords() const
    {
        return m_closeAway.load(std::memory_order_acquire) ? m_closeAwayText : nullptr;
    }
    // The watchdog's thread: the main thread has been away from its frame
    // loop past the bound (seconds away, of CPU, and waiting to run). Ends
    // the process.
    [[noreturn]] static void frameLoopEnds(double limit, double away, double busy, double waited);

private:

    LuaBudgetLimits m_limits;
    lua_State* m_state;
    size_t m_used;
    size_t m_peak;
    unsigned long long m_allocations;
    size_t m_collectAbove;  // memory use past which the hook collects
    size_t m_stepAt;        // memory use past which a collection step is due
    bool m_stepAsked;       // the hook is asked for at the next instruction
    bool m_cycleRunning;    // a collection cycle is under way
    bool m_stepping;        // a collection step is running
    bool m_collectorStopped;  // a script stopped the collector
    size_t m_cycleLow;      // the least memory use after a step of this cycle
    int m_depth;          // engine calls in progress
    int m_runDepth;       // of which protected calls running Lua
    double m_deadline;    // thread CPU seconds; valid while m_depth > 0
    double m_wallLookAt;  // monotonic seconds before which the deadline cannot pass (0: look)
    double m_callSeconds; // the running call's limit
    bool m_memoryRefused; // an allocation was refused in the running call
    std::string m_memoryPlace;  // where, when a script line was running
    static const std::string s_nowhere;
    std::string m_unprotectedAsked;  // the test seam's error, until its door raises it
    bool m_timeExceeded;  // the running call passed its deadline
    bool m_frameLimited;  // the running call's deadline is the frame's
    bool m_engineOver;    // the package's engine memory went over its cap
    lua_State* m_thread;  // the coroutine a finalizer runs in now, or null
    // The engine call whose allocation took the package past its engine
    // memory limit ("" when not known), noted as the allocation was made.
    char m_engineOverCall[64];
    // Where the script that made that call was ("7301/star.qjm:24"): its
    // error names it however many frames the error then unwinds.
    char m_engineOverPlace[128];
    bool m_closing;       // lua_close is running the finalizers
    bool m_closeStarted;  // beginClose: the close's deadline holds
    double m_closeDeadline;  // thread CPU seconds; valid once m_closeStarted
    std::vector<std::function<void(lua_State*)>> m_closers;
    unsigned long long m_frame;  // the frame m_frameSpent counts
    double m_frameSpent;  // CPU seconds of this frame's calls
    double m_callStart;   // thread CPU seconds at the running call's start
    int m_engineAccount;
    int m_finalizersCut;  // finalizers not run, or cut short, by the budget
    int m_finalizersQueued;  // waiting for the next call
    int m_finalizing;        // finalizers running now
    int m_collecting;        // collections the budget runs now
    int m_collectLevel;      // m_finalizing when the innermost of them began
    // Marks a collection the budget runs (a class's collector then frees),
    // and puts the marks back however it ends: the interpreter's errors
    // are C++ exceptions.
    class Collecting {
    public:
        explicit Collecting(LuaBudget* budget);
        ~Collecting();
        Collecting(const Collecting&) = delete;
        Collecting& operator=(const Collecting&) = delete;
    private:
        LuaBudget* m_budget;
        int m_level;
    };
    std::atomic<bool> m_watchdogFired{false};  // set by the watchdog's thread
    double m_closeCharged = 0;                 // the driver's seconds charged to the close
    std::atomic<bool> m_closeAway{false};      // the close went past its time away from the frame loop
    char m_closeAwayText[160] = "";            // how, as the watchdog saw it
    // "; " and the close's words when it went away, else "".
    std::string closeAwaySuffix() const;
    bool m_stopped;
    std::string m_stopReason;
    // Where the running call's script was when its time ran out
    // ("7301/star.qjm:24"), or "".
    std::string m_timePlace;

    // Freed small blocks kept for the next allocation of their size class
    // (16-byte steps up to kPooledBytes): the values scripts make and drop
    // by the thousand per frame (points, sizes, handles) are freed in
    // bursts by the collector's sweep, past what the C allocator's own
    // per-thread cache holds, and each was then taken from its slow path.
    // A pooled block was allocated with its class's whole size. The blocks
    // are still counted as freed in m_used.
    static const size_t kPooledBytes = 128;
    static const size_t kPoolClasses = kPooledBytes / 16;
    // A collection cycle frees the garbage of a whole cycle at once; the
    // pool keeps up to this much of it (about 4 MiB a class at most).
    static const size_t kPoolDepth = 65536;  // blocks kept per class at most
    std::vector<void*> m_pool[kPoolClasses];
    // The engine's finalizers (trustFinalizers); empty: only script
    // functions are put under the budget.
    std::vector<lua_CFunction> m_trusted;
};

}  // namespace talvo_lua

#endif
