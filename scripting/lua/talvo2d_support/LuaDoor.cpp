#include "LuaDoor.h"

#include <string>

#include "lua.hpp"

#include "CCFrameCount.h"
#include "LuaBudget.h"
#include "LuaRefusal.h"
#include "LuaWatchdog.h"
#include "platform/CCCommon.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptPanic.h"
#include "support/DyingWork.h"
#include "support/PackageMemory.h"

namespace talvo_lua {

thread_local lua_State* RunningThread::s_running = nullptr;
unsigned long long LuaDoor::s_opened = 0;

namespace {
// Whether the destructor's work under way said that it runs no script.
thread_local bool t_saidDying = false;
}  // namespace

namespace {

// Counts a run of Lua through a door as one while it lasts (the interpreter's
// errors are C++ exceptions here: they end it as a return does). While one
// runs, the interpreter's memory cap holds and a finalizer the collector
// reaches runs at once, under the call's budget; between runs it waits
// for the next call.
class LuaRun {
public:
    explicit LuaRun(int* runDepth) : m_runDepth(runDepth)
    {
        if (m_runDepth) ++*m_runDepth;
    }
    ~LuaRun()
    {
        if (m_runDepth) --*m_runDepth;
    }
    LuaRun(const LuaRun&) = delete;
    LuaRun& operator=(const LuaRun&) = delete;

private:
    int* m_runDepth;
};

}  // namespace

// ---------------------------------------------------------------- opening and closing

LuaDoor::LuaDoor(lua_State* L, double seconds)
    : m_budget(LuaBudget::of(L))
    , m_state(L)
    , m_allowed(L != nullptr)
    , m_outermost(false)
    , m_countsForFrame(seconds <= 0 && talvo2d::drawingFrame())
    , m_previousAccount(0)
{
    ++s_opened;
    if (!m_budget) return;
    LuaBudget* b = m_budget;
    if (talvo2d::dyingWorkRuns()) {
        // A destructor's work runs no script: what a handler or an override
        // would do there could hand the dying object to new work. The
        // engine's own operation runs instead; said once a destructor.
        m_allowed = false;
        if (!t_saidDying) {
            t_saidDying = true;
            talvo2d::CCLog("[LUA] package %s: a script handler or override was not run: the object that asked for it is "
                           "being freed", talvo2d::platform::playingPackage().c_str());
        }
        return;
    }
    t_saidDying = false;
    if (b->m_stopped || b->m_closing) {
        m_allowed = false;
        return;
    }
    if (b->m_depth == 0) {
        // A new frame gives the package its whole allowance again.
        const unsigned long long frame = talvo2d::framesDrawn();
        if (frame != b->m_frame) {
            b->m_frame = frame;
            b->m_frameSpent = 0;
        }
        double limit = seconds > 0 ? seconds : b->m_limits.callSeconds;
        b->m_frameLimited = false;
        // The close's calls share its deadline, outside any frame's.
        if (b->m_closeStarted) m_countsForFrame = false;
        if (m_countsForFrame) {
            const double left = b->m_limits.frameSeconds - b->m_frameSpent;
            if (left <= 0) {
                // The calls before took the frame's time in slices too short
                // for the hook to see.
                m_allowed = false;
                b->stop(b->frameOverReason());
                return;
            }
            if (left < limit) {
                limit = left;
                b->m_frameLimited = true;
            }
        }
        m_outermost = true;
        // Nothing but the budget's steps collects during a call (an
        // engine's lua_gc may have restarted Lua's own collector), and a
        // step an error cut short leaves no mark.
        lua_gc(L, LUA_GCSTOP, 0);
        b->m_stepping = false;
        b->m_memoryRefused = false;
        b->m_timeExceeded = false;
        b->m_engineOver = false;
        b->m_engineOverCall[0] = '\0';
        b->m_engineOverPlace[0] = '\0';
        b->m_callSeconds = limit;
        b->m_callStart = LuaBudget::cpuSeconds();
        b->m_deadline = b->m_callStart + limit;
        if (b->m_closeStarted) {
            if (b->m_callStart >= b->m_closeDeadline || b->closeAwayWords()) {
                // The close's time is spent: the rest of its events are
                // not delivered.
                m_allowed = false;
                m_outermost = false;
                return;
            }
            b->m_deadline = b->m_closeDeadline;
        }
        b->m_wallLookAt = 0;
        b->m_watchdogFired.store(false, std::memory_order_relaxed);
        LuaWatchdog::arm(b, L, b->m_deadline + limit);
        m_previousAccount = talvo2d::PackageMemory::setActive(b->m_engineAccount);
        m_engineDeadline.emplace([L] { return LuaBudget::engineWorkOverdue(L); },
                                 [L](double seconds) { LuaBudget::chargeEngineWork(L, seconds); });
    }
    ++b->m_depth;
}

LuaDoor::~LuaDoor() { close(); }

void LuaDoor::close()
{
    if (!m_allowed) return;
    // Nothing more goes through it.
    m_allowed = false;
    LuaBudget* b = m_budget;
    if (!b) return;
    --b->m_depth;
    if (!m_outermost) return;
    // What the collector left for a call runs in this one's budget, unless
    // the call already went over (the close runs it then).
    if (b->m_finalizersQueued > 0 && !b->m_stopped && !b->overBudget()) {
        ++b->m_depth;
        protectedCallWithin(b->m_state, LuaBudget::runQueuedFinalizers, b);
        --b->m_depth;
        // A panic in one of them stopped the package; the call is over and
        // a door's close (a destructor's) throws nothing on.
        if (talvo2d::platform::scriptPanicOnItsWay()) talvo2d::platform::scriptPanicTaken();
    }
    m_engineDeadline.reset();
    LuaWatchdog::disarm();
    talvo2d::PackageMemory::setActive(m_previousAccount);
    if (m_countsForFrame) b->m_frameSpent += LuaBudget::cpuSeconds() - b->m_callStart;
    // A step still owed is taken at the next instruction run.
    b->m_stepAsked = b->m_used >= b->m_stepAt;
    lua_sethook(b->m_state, LuaBudget::hook, LUA_MASKCOUNT, b->m_stepAsked ? 1 : LuaBudget::kHookInterval);
    if (b->m_finalizersCut > 0) {
        talvo2d::CCLog("[LUA BUDGET] finalizers of a running package went over its %s budget; %d of them not run or cut short",
                       b->overWhat(), b->m_finalizersCut);
        b->m_finalizersCut = 0;
    }
    talvo2d::PackageMemory::lookAtLimit();
    if (b->m_memoryRefused) {
        const std::string place = b->m_memoryPlace.empty() ? "" : " at " + b->m_memoryPlace;
        b->stop("Lua memory over " + std::to_string(b->m_limits.memoryBytes) + " bytes" + place);
    } else if (b->m_engineOver) {
        b->stop("engine memory over " + std::to_string(b->m_limits.engineMemoryBytes) + " bytes");
    } else if (b->m_timeExceeded) {
        const std::string place = b->m_timePlace.empty() ? "" : " at " + b->m_timePlace;
        b->stop((b->m_frameLimited ? b->frameOverReason() : b->callOverReason()) + place + b->memoryHeld() +
                b->closeAwaySuffix());
    }
}

// ---------------------------------------------------------------- running Lua through it

int LuaDoor::call(int nargs, int nresults, int handler)
{
    if (!m_allowed) {
        lua_pop(m_state, nargs + 1);
        lua_pushnil(m_state);
        return LUA_ERRRUN;
    }
    int status = 0;
    {
        LuaRun run(runsOf(m_budget));
        RunningThread running(m_state);
        status = lua_pcall(m_state, nargs, nresults, handler);
    }
    // The interpreter's protected call takes any exception for its error:
    // a panic of another of its threads goes on to its landing.
    talvo2d::platform::passScriptPanicOn();
    if (m_budget->m_runDepth == 0 && !m_budget->m_unprotectedAsked.empty()) {
        // The test seam's error, raised where an engine read of a value the
        // script handed back would raise one outside the door's protection:
        // after a call returned with no Lua of the package running below it
        // (the outermost call, or one of a door that spans several, as the
        // start's), with nothing to catch it.
        std::string message;
        message.swap(m_budget->m_unprotectedAsked);
        lua_pushlstring(m_state, message.data(), message.size());
        lua_error(m_state);
    }
    return status;
}

void LuaDoor::callWithin(int nargs, int nresults)
{
    LuaRun run(runsOf(m_budget));
    RunningThread running(m_state);
    lua_call(m_state, nargs, nresults);
}

int LuaDoor::resumeWithin(lua_State* co, int nargs)
{
    LuaBudget* budget = LuaBudget::of(co);
    if (!insideOpenDoor(budget, "resume")) return LUA_ERRRUN;
    LuaRun run(runsOf(budget));
    RunningThread running(co);
    // A panic under it is its caller's to pass on, once its own state is
    // put back (LuaBudget::finalize).
    return lua_resume(co, nargs);
}

int LuaDoor::protectedCallWithin(lua_State* L, lua_CFunction f, void* ud)
{
    LuaBudget* budget = LuaBudget::of(L);
    if (!insideOpenDoor(budget, "protected call")) return LUA_ERRRUN;
    LuaRun run(runsOf(budget));
    return lua_cpcall(L, f, ud);
}

bool LuaDoor::insideOpenDoor(LuaBudget* budget, const char* what)
{
    // An interpreter with no budget is no package's: it has no door.
    if (!budget || budget->m_depth > 0) return true;
    talvo2d::CCLog("[LUA BUDGET] a %s of the package's script with no door open; refused", what);
    return false;
}

void LuaDoor::closeInterpreter(lua_State* L, LuaBudget* budget)
{
    LuaBudget* b = budget;
    b->m_closing = true;
    ++b->m_depth;
    b->m_memoryRefused = false;
    b->m_timeExceeded = false;
    b->m_engineOver = false;
    // A close that went away past its time runs no finalizer of a script's.
    b->m_watchdogFired.store(b->closeAwayWords() != nullptr, std::memory_order_relaxed);
    b->m_callSeconds = b->m_limits.callSeconds;
    b->m_deadline = b->m_closeDeadline;
    b->m_wallLookAt = 0;
    LuaWatchdog::arm(b, L, b->m_deadline + b->m_callSeconds);
    const int previousAccount = talvo2d::PackageMemory::setActive(b->m_engineAccount);
    lua_sethook(L, LuaBudget::hook, LUA_MASKCOUNT, LuaBudget::kHookInterval);
    {
        // Engine work the finalizers start is held to the close's time.
        talvo2d::platform::CallDeadlineScope engineDeadline([L] { return LuaBudget::engineWorkOverdue(L); },
                                                            [L](double seconds) { LuaBudget::chargeEngineWork(L, seconds); });
        if (b->m_finalizersQueued > 0) protectedCallWithin(L, LuaBudget::runQueuedFinalizers, b);
        // The close runs every finalizer however each ends: a panic in one
        // stopped the package, which is going already.
        if (talvo2d::platform::scriptPanicOnItsWay()) talvo2d::platform::scriptPanicTaken();
        // The close frees everything; the budget goes with the interpreter.
        // Its finalizers run inside it: Lua runs through the door until the
        // last one (the sentinel, which lets go of the run: see closeSentinel).
        ++b->m_collecting;
        b->m_collectLevel = b->m_finalizing;
        LuaRun run(&b->m_runDepth);
        lua_close(L);
        if (talvo2d::platform::scriptPanicOnItsWay()) talvo2d::platform::scriptPanicTaken();
    }
    // The sentinel disarmed it already, before the state's memory went.
    LuaWatchdog::disarm();
    talvo2d::PackageMemory::setActive(previousAccount);
}

int* LuaDoor::runsOf(LuaBudget* budget) { return budget ? &budget->m_runDepth : nullptr; }

// ---------------------------------------------------------------- refusals

bool LuaDoor::refuse(const char* message)
{
    lua_State* running = RunningThread::current();
    if (!running) return false;
    raiseRefusal(running, message);
}

std::string LuaDoor::scriptPosition()
{
    lua_State* running = RunningThread::current();
    return running ? talvo_lua::scriptPosition(running) : "";
}

bool scriptRunsOn(lua_State* L)
{
    lua_Debug ar;
    if (!L || !lua_getstack(L, 0, &ar)) return false;
    lua_State* running = RunningThread::current();
    return !running || running == L;
}

// ---------------------------------------------------------------- coroutines a script resumes

namespace {

// A coroutine.wrap function: resumes its coroutine (upvalue 1) with the
// original resume (upvalue 2), and answers as Lua's own does: the values,
// or the coroutine's error raised again with the caller's place in front.
int resumeWrapped(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const lua_CFunction resume = lua_tocfunction(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int answers = 0;
    {
        RunningThread running(co);
        answers = resume(L);
    }
    // A panic under the coroutine goes on past the resume that took it.
    talvo2d::platform::passScriptPanicOn();
    // resume's answers are the top ones: true and the values, or false and
    // the message.
    if (lua_toboolean(L, -answers)) return answers - 1;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.resume, running the coroutine resumed as the door's thread
// (the original is upvalue 1; it takes no upvalues of its own).
int trackedResume(lua_State* L)
{
    const lua_CFunction resume = lua_tocfunction(L, lua_upvalueindex(1));
    lua_State* co = lua_tothread(L, 1);
    int answers = 0;
    {
        RunningThread running(co ? co : L);
        answers = resume(L);
    }
    // A panic under the coroutine goes on past the resume that took it.
    talvo2d::platform::passScriptPanicOn();
    return answers;
}

// coroutine.wrap: the original create (upvalue 1) makes the coroutine,
// and the function given out resumes it through resumeWrapped.
int trackedWrap(lua_State* L)
{
    const lua_CFunction create = lua_tocfunction(L, lua_upvalueindex(1));
    create(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushcclosure(L, resumeWrapped, 2);
    return 1;
}

}  // namespace

void trackCoroutines(lua_State* L)
{
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "create");
        lua_getfield(L, -2, "resume");
        if (lua_tocfunction(L, -2) && lua_tocfunction(L, -1)) {
            lua_pushvalue(L, -1);
            lua_pushcclosure(L, trackedResume, 1);
            lua_setfield(L, -4, "resume");
            lua_pushcclosure(L, trackedWrap, 2);
            lua_setfield(L, -2, "wrap");
        } else {
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
}

}  // namespace talvo_lua
