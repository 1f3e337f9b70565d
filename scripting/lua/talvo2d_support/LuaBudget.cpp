#include "LuaBudget.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "lua.hpp"

#include "CCFrameCount.h"
#include "ExitCodes/ExitCodes.h"
#include "LuaDoor.h"
#include "LuaErrorLog.h"
#include "LuaRefusal.h"
#include "LuaWatchdog.h"
#include "platform/CCCommon.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptPanic.h"
#include "support/PackageMemory.h"

namespace talvo_lua {

namespace {

LuaBudget::StopHandler& stopHandler()
{
    static LuaBudget::StopHandler handler;
    return handler;
}

std::atomic<LuaBudget::CpuMeter*> s_meter{nullptr};

// The chunks of the shared folder ("script/scenecontroller.qjm"): the
// scene controller and its helpers, which call a package's functions and
// are called by them.
const char kSharedScripts[] = "script/";

// Where the script runs now, as a script error names it ("7301/star.qjm:24":
// the chunk's name, which is its file's, and the line): the innermost
// line of the package's own on the stack, below any C function it called
// and any shared script's function it called (a set-up waiting in
// while sceneControllerFrames() < 30 do end is stopped in the shared
// script as often as on its own line, and the line to change is its
// own); the innermost Lua line when none is the package's; "" when no Lua
// function runs. Written into out (size bytes), allocating nothing: it is
// also found inside an allocation the engine's memory cap refuses.
void scriptPlaceInto(lua_State* L, char* out, size_t size)
{
    lua_Debug ar;
    out[0] = '\0';
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) continue;
        const bool shared = std::strncmp(ar.short_src, kSharedScripts, sizeof kSharedScripts - 1) == 0;
        if (!shared || !out[0]) std::snprintf(out, size, "%s:%d", ar.short_src, ar.currentline);
        if (!shared) return;
    }
}

std::string scriptPlace(lua_State* L)
{
    char place[LUA_IDSIZE + 16];
    scriptPlaceInto(L, place, sizeof place);
    return place;
}

// The time a script costs is the CPU time of the thread running it: a
// busy machine does not push a well-behaved package over its budget.
double threadSeconds()
{
    if (LuaBudget::CpuMeter* meter = s_meter.load(std::memory_order_acquire)) return meter->now();
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double monotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Where newproxy's metatables are recorded (weak keys: a metatable goes
// with its last proxy).
const char* const kProxyMetatables = "talvo_proxy_metatables";
// Finalizers the collector reached between calls, as function, value
// pairs, until the next call runs them.
const char* const kQueuedFinalizers = "talvo_queued_finalizers";

// A script writes to a proxy's metatable through a stand-in (see
// guardProxyMetatable): the field goes to the script's copy, and to the
// metatable itself unless it is the finalizer. Upvalues: the script's
// copy, the metatable.
int setProxyField(lua_State* L)
{
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, lua_upvalueindex(1));
    int value = 3;
    if (lua_type(L, 2) == LUA_TSTRING) {
        const char* key = lua_tostring(L, 2);
        if (std::strcmp(key, "__gc") == 0) return 0;
        // Without a value of the script's own, getmetatable answers the
        // stand-in (the table written to) again.
        if (std::strcmp(key, "__metatable") == 0 && lua_isnil(L, 3)) value = 1;
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, value);
    lua_rawset(L, lua_upvalueindex(2));
    return 0;
}

// The collector calls a metatable's finalizer with hooks off, so a
// script's finalizer there could loop beyond every budget; and a script
// may set it at any moment before the collection. A proxy's metatable
// (at index mt) therefore keeps a finalizer of the engine's for good,
// which runs the script's one under the budget, and scripts see and fill
// in a stand-in: reads come from the script's copy of the fields, writes
// go through setProxyField.
void guardProxyMetatable(lua_State* L, int mt, lua_CFunction finalizer)
{
    lua_newtable(L);  // the script's copy
    const int copy = lua_gettop(L);
    lua_newtable(L);  // the stand-in
    const int standIn = lua_gettop(L);
    lua_createtable(L, 0, 3);
    lua_pushvalue(L, copy);
    lua_setfield(L, -2, "__index");  // door: newproxy's new metatable, made by the engine before the script sees it
    lua_pushvalue(L, copy);
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, setProxyField, 2);
    lua_setfield(L, -2, "__newindex");  // door: newproxy's new metatable, made by the engine before the script sees it
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");  // door: newproxy's new metatable, made by the engine before the script sees it
    lua_setmetatable(L, standIn);
    lua_pushvalue(L, copy);
    lua_pushcclosure(L, finalizer, 1);
    lua_setfield(L, mt, "__gc");  // door: newproxy's new metatable, made by the engine before the script sees it
    lua_pushvalue(L, standIn);
    lua_setfield(L, mt, "__metatable");  // door: newproxy's new metatable, made by the engine before the script sees it
    lua_pop(L, 2);
}

// newproxy with its metatable recorded, and a new metatable guarded.
// Upvalues: Lua's newproxy, the finalizer to guard with.
int watchedNewproxy(lua_State* L)
{
    const bool fresh = lua_type(L, 1) == LUA_TBOOLEAN && lua_toboolean(L, 1);
    const int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, 1);  // door: newproxy, a script's call: Lua's own newproxy
    if (lua_getmetatable(L, -1)) {
        if (fresh) guardProxyMetatable(L, lua_gettop(L), lua_tocfunction(L, lua_upvalueindex(2)));
        lua_getfield(L, LUA_REGISTRYINDEX, kProxyMetatables);  // door: the registry, which no script reaches
        lua_insert(L, -2);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    return 1;
}

// The fields of a metatable through which the runtime calls a function
// when it frees a value.
const char* const kFinalizerFields[] = {"__gc", ".collector"};

// The order of the engine's finalizers (a sorted list: one per bound
// class with a destructor of its own).
bool functionOrder(lua_CFunction a, lua_CFunction b)
{
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// Whether the value at the top of the stack, found as a finalizer, is to
// run under the budget: anything the collector would call but the
// engine's own C functions (with none given, the C functions at all) and
// the runner. A C function may call back into Lua (pcall on a handle
// whose class has a __call, coroutine.wrap), and so may a table or a
// handle through its __call, all with hooks off.
bool needsRunner(lua_State* L, lua_CFunction runner, const std::vector<lua_CFunction>& trusted)
{
    if (lua_isnil(L, -1)) return false;
    const lua_CFunction f = lua_tocfunction(L, -1);
    if (!f) return true;
    if (f == runner || trusted.empty()) return false;
    return !std::binary_search(trusted.begin(), trusted.end(), f, functionOrder);
}

// Replaces a script's finalizer in the metatable at the top of the stack
// by the budgeted runner. The fields' names are at index names and the
// next one.
void wrapFinalizers(lua_State* L, int names, lua_CFunction runner, const std::vector<lua_CFunction>& trusted)
{
    for (int field = names; field < names + 2; ++field) {
        lua_pushvalue(L, field);
        lua_rawget(L, -2);
        if (needsRunner(L, runner, trusted)) {
            lua_pushcclosure(L, runner, 1);
            lua_pushvalue(L, field);
            lua_insert(L, -2);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
}

}  // namespace

void LuaBudget::watchFinalizers(lua_State* L)
{
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");  // door: a table the engine just made, with no metatable
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kProxyMetatables);  // door: the registry, which no script reaches
    lua_getglobal(L, "newproxy");  // door: the interpreter's set-up, before any script runs
    if (lua_isfunction(L, -1)) {
        lua_pushcfunction(L, proxyFinalizer);
        lua_pushcclosure(L, watchedNewproxy, 2);
        lua_setglobal(L, "newproxy");  // door: the interpreter's set-up, before any script runs
    } else {
        lua_pop(L, 1);
    }
    lua_getglobal(L, "collectgarbage");  // door: the interpreter's set-up, before any script runs
    if (lua_isfunction(L, -1)) {
        lua_pushcclosure(L, budgetedCollectgarbage, 1);
        lua_setglobal(L, "collectgarbage");  // door: the interpreter's set-up, before any script runs
    } else {
        lua_pop(L, 1);
    }
}

// The runtime turns hooks off while it calls a finalizer, and the hook is
// what ends a loop: every finalizer a script set on a metatable the
// registry holds (a bound class's, which scripts reach as the class) is
// wrapped to run through finalize(), in a coroutine of its own where
// hooks are on again.
void LuaBudget::wrapScriptFinalizers(lua_State* L)
{
    LuaBudget* budget = of(L);
    static const std::vector<lua_CFunction> kNone;
    const std::vector<lua_CFunction>& trusted = budget ? budget->m_trusted : kNone;
    static_assert(sizeof(kFinalizerFields) / sizeof(kFinalizerFields[0]) == 2, "two finalizer fields");
    lua_pushstring(L, kFinalizerFields[0]);
    const int names = lua_gettop(L);
    lua_pushstring(L, kFinalizerFields[1]);
    lua_getfield(L, LUA_REGISTRYINDEX, kProxyMetatables);  // door: the registry, which no script reaches
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pop(L, 1);
            if (lua_istable(L, -1)) wrapFinalizers(L, names, runFinalizer, trusted);
        }
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_istable(L, -1)) wrapFinalizers(L, names, runFinalizer, trusted);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
}

void LuaBudget::trustFinalizers(lua_State* L)
{
    LuaBudget* budget = of(L);
    if (!budget) return;
    std::vector<lua_CFunction>& trusted = budget->m_trusted;
    trusted.assign({runFinalizer, proxyFinalizer});
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_istable(L, -1)) {
            for (const char* field : kFinalizerFields) {
                lua_pushstring(L, field);
                lua_rawget(L, -2);
                if (const lua_CFunction f = lua_tocfunction(L, -1)) trusted.push_back(f);
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    std::sort(trusted.begin(), trusted.end(), functionOrder);
    trusted.erase(std::unique(trusted.begin(), trusted.end()), trusted.end());
}

void LuaBudget::budgetFinalizers(lua_State* L)
{
    // No collection from here on: it could run a finalizer not yet
    // wrapped. The close that follows collects everything anyway.
    lua_gc(L, LUA_GCSTOP, 0);
    wrapScriptFinalizers(L);
}

void LuaBudget::finalize(lua_State* L, int fn, int value)
{
    fn = fn < 0 ? lua_gettop(L) + fn + 1 : fn;
    value = value < 0 ? lua_gettop(L) + value + 1 : value;
    LuaBudget* budget = of(L);
    if (budget && budget->m_runDepth == 0) {
        // Between calls there is no deadline to hold a loop, nor a cap on
        // memory: the finalizer waits for the next call.
        lua_getfield(L, LUA_REGISTRYINDEX, kQueuedFinalizers);  // door: the registry, which no script reaches
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, LUA_REGISTRYINDEX, kQueuedFinalizers);  // door: the registry, which no script reaches
        }
        const int n = int(lua_objlen(L, -1));
        lua_pushvalue(L, fn);
        lua_rawseti(L, -2, n + 1);
        lua_pushvalue(L, value);
        lua_rawseti(L, -2, n + 2);
        lua_pop(L, 1);
        ++budget->m_finalizersQueued;
        return;
    }
    if (budget && budget->overBudget()) {
        ++budget->m_finalizersCut;
        return;
    }
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, fn);
    lua_pushvalue(L, value);
    lua_xmove(L, co, 2);
    if (budget) ++budget->m_finalizing;
    // The finalizer runs in a thread of its own, with a hook of its own:
    // the watchdog stops that one.
    lua_State* outer = LuaWatchdog::enterThread(co);
    lua_State* outerThread = budget ? budget->m_thread : nullptr;
    if (budget) budget->m_thread = co;
    const int status = LuaDoor::resumeWithin(co, 1);
    if (budget) budget->m_thread = outerThread;
    LuaWatchdog::enterThread(outer);
    if (budget) --budget->m_finalizing;
    // The resume took a panic of the finalizer for its error: it goes on
    // to its landing; the close, which runs every finalizer however each
    // ends, takes it there.
    if (budget && budget->m_closing) {
        if (talvo2d::platform::scriptPanicOnItsWay()) talvo2d::platform::scriptPanicTaken();
    } else {
        talvo2d::platform::passScriptPanicOn();
    }
    if (budget && budget->overBudget()) {
        // Cut short, even if it caught the budget's error itself (a pcall
        // around its loop): the call the collector interrupted stops at
        // its next instruction, as the finalizer's coroutine did.
        ++budget->m_finalizersCut;
        lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    } else if (status != 0 && status != LUA_YIELD) {
        const char* message = lua_tostring(co, -1);
        LuaErrorLog::errorf("in a finalizer: %s", message ? message : "?");
    }
    lua_pop(L, 1);
}

int LuaBudget::runFinalizer(lua_State* L)
{
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    finalize(L, 2, 1);
    return 0;
}

// A guarded proxy's finalizer: the script's one, from its copy of the
// metatable's fields (the upvalue).
int LuaBudget::proxyFinalizer(lua_State* L)
{
    lua_settop(L, 1);
    lua_pushstring(L, "__gc");
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, 2)) finalize(L, 2, 1);
    return 0;
}

// collectgarbage, after wrapping what scripts set on the bound classes
// since the last look, for a collection it asks for. "stop" and
// "restart" stop and restart the steps the budget drives; Lua's own
// collector stays stopped.
int LuaBudget::budgetedCollectgarbage(lua_State* L)
{
    const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "collect";
    LuaBudget* budget = of(L);
    const bool collect = std::strcmp(option, "collect") == 0;
    const bool step = std::strcmp(option, "step") == 0;
    if (budget && (std::strcmp(option, "stop") == 0 || std::strcmp(option, "restart") == 0)) {
        budget->m_collectorStopped = option[0] == 's';
        budget->m_stepAt = budget->m_collectorStopped ? SIZE_MAX : budget->m_used;
        lua_pushnumber(L, 0);  // what Lua answers to both
        return 1;
    }
    if (collect || step) wrapScriptFinalizers(L);
    const int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    {
        Collecting scope(collect || step ? budget : nullptr);
        lua_call(L, args, LUA_MULTRET);  // door: collectgarbage, a script's call: Lua's own collectgarbage
    }
    // A collection ends by setting when Lua's own collector is to go on.
    if (budget && (collect || step)) budget->collected(L, collect || lua_toboolean(L, 1));
    return lua_gettop(L);
}

namespace {
// Bytes allocated between two collection steps: at least a 32nd of the
// memory in use, so that a large package's cycle does not take more steps
// (each of which first looks at every finalizer) than a small one's.
size_t stepBytes(size_t used) { return std::max(LuaBudget::kStepBytes, used / 32); }
}  // namespace

void LuaBudget::collected(lua_State* L, bool cycleEnded)
{
    lua_gc(L, LUA_GCSTOP, 0);
    m_stepAsked = false;
    m_cycleRunning = !cycleEnded;
    // The least memory use seen after a step of the cycle: its live data,
    // and what the script made while it was swept.
    m_cycleLow = std::min(m_cycleLow, m_used);
    if (m_collectorStopped) {
        m_stepAt = SIZE_MAX;
    } else if (cycleEnded) {
        // The next cycle starts once memory use has grown past that by the
        // pause (a setting scripts may change), as Lua's own would.
        const int pause = lua_gc(L, LUA_GCSETPAUSE, 200);
        lua_gc(L, LUA_GCSETPAUSE, pause);
        m_stepAt = std::max(m_cycleLow / 100 * size_t(std::max(pause, 100)), m_used + stepBytes(m_used));
        m_cycleLow = SIZE_MAX;
    } else {
        m_stepAt = m_used + stepBytes(m_used);
    }
}

void LuaBudget::collectStep(lua_State* L)
{
    // Not inside a finalizer (the collector is running it) nor a step,
    // nor once the close collects everything.
    if (m_stepping || m_finalizing > 0 || m_closing) return;
    m_stepping = true;
    wrapScriptFinalizers(L);
    // Lua starts a cycle with one step; within a cycle, a step does the
    // work owed for the bytes allocated since the last one.
    size_t owed = stepBytes(m_used);
    if (m_cycleRunning && m_used > m_stepAt) owed += m_used - m_stepAt;
    bool ended;
    {
        Collecting scope(this);
        ended = lua_gc(L, LUA_GCSTEP, int(std::min<size_t>(owed >> 10, INT_MAX))) != 0;
    }
    m_stepping = false;
    collected(L, ended);
}

int LuaBudget::runQueuedFinalizers(lua_State* L)
{
    LuaBudget* budget = static_cast<LuaBudget*>(lua_touserdata(L, 1));
    while (budget->m_finalizersQueued > 0) {
        budget->m_finalizersQueued = 0;
        lua_getfield(L, LUA_REGISTRYINDEX, kQueuedFinalizers);  // door: the registry, which no script reaches
        lua_pushnil(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kQueuedFinalizers);  // door: the registry, which no script reaches
        if (lua_istable(L, -1)) {
            const int n = int(lua_objlen(L, -1));
            for (int i = 1; i + 1 <= n; i += 2) {
                lua_rawgeti(L, -1, i);
                lua_rawgeti(L, -2, i + 1);
                finalize(L, -2, -1);
                lua_pop(L, 2);
            }
        }
        lua_pop(L, 1);
    }
    return 0;
}

LuaBudgetLimits LuaBudget::limitsFromSettings()
{
    LuaBudgetLimits limits;
    using talvo2d::platform::wholeNumberSetting;
    limits.memoryBytes = size_t(wholeNumberSetting("lua.memory_limit"));
    limits.callSeconds = double(wholeNumberSetting("lua.call_time_limit_ms")) / 1000.0;
    limits.setupSeconds = double(wholeNumberSetting("lua.setup_time_limit_ms")) / 1000.0;
    limits.frameSeconds = double(wholeNumberSetting("lua.frame_time_limit_ms")) / 1000.0;
    limits.engineMemoryBytes = size_t(wholeNumberSetting("lua.engine_memory_limit"));
    limits.stuckCallSeconds = double(wholeNumberSetting("lua.stuck_call_limit_ms")) / 1000.0;
    return limits;
}

void LuaBudget::setCpuMeter(CpuMeter* meter)
{
    s_meter.store(meter, std::memory_order_release);
}

LuaBudget::CpuMeter* LuaBudget::cpuMeter() { return s_meter.load(std::memory_order_acquire); }

double LuaBudget::cpuSeconds() { return threadSeconds(); }

const std::string LuaBudget::s_nowhere;

LuaBudget::LuaBudget(const LuaBudgetLimits& limits)
    : m_limits(limits)
    , m_state(nullptr)
    , m_used(0)
    , m_peak(0)
    , m_allocations(0)
    , m_collectAbove(limits.memoryBytes / 4 * 3)
    , m_stepAt(kStepBytes)
    , m_stepAsked(false)
    , m_cycleRunning(false)
    , m_stepping(false)
    , m_collectorStopped(false)
    , m_cycleLow(SIZE_MAX)
    , m_depth(0)
    , m_runDepth(0)
    , m_deadline(0)
    , m_wallLookAt(0)
    , m_callSeconds(0)
    , m_memoryRefused(false)
    , m_timeExceeded(false)
    , m_frameLimited(false)
    , m_engineOver(false)
    , m_thread(nullptr)
    , m_engineOverCall{}
    , m_engineOverPlace{}
    , m_closing(false)
    , m_closeStarted(false)
    , m_closeDeadline(0)
    , m_frame(0)
    , m_frameSpent(0)
    , m_callStart(0)
    , m_engineAccount(0)
    , m_finalizersCut(0)
    , m_finalizersQueued(0)
    , m_finalizing(0)
    , m_collecting(0)
    , m_collectLevel(0)
    , m_stopped(false) {}

// The address sanitizer's build keeps every free a real free, so that a
// use after free is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define TALVO_LUA_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVO_LUA_POOL 0
#endif
#endif
#ifndef TALVO_LUA_POOL
#define TALVO_LUA_POOL 1
#endif

namespace {
// The pool class of a size in (0, kPooledBytes], and that class's size.
inline size_t poolClass(size_t size) { return (size - 1) / 16; }
inline size_t classBytes(size_t poolClass) { return (poolClass + 1) * 16; }
}  // namespace

namespace {

// The interpreter's blocks have a budget of their own (lua.memory_limit):
// the heap's count of the package's engine memory leaves them out. They
// are made and freed here only.
void* luaRealloc(void* block, size_t bytes) {
    talvo2d::platform::OwnBudgetBlocks interpreter;
    return std::realloc(block, bytes);
}

void luaFree(void* block) {
    talvo2d::platform::OwnBudgetBlocks interpreter;
    std::free(block);
}

}  // namespace

LuaBudget::~LuaBudget()
{
    LuaWatchdog::closeEnds(this);
    for (std::vector<void*>& pool : m_pool) {
        for (void* block : pool) luaFree(block);
    }
}

void* LuaBudget::allocate(void* ud, void* ptr, size_t osize, size_t nsize)
{
    LuaBudget* budget = static_cast<LuaBudget*>(ud);
    if (nsize == 0) {
        if (TALVO_LUA_POOL && ptr && osize > 0 && osize <= kPooledBytes) {
            std::vector<void*>& pool = budget->m_pool[poolClass(osize)];
            if (pool.size() < kPoolDepth) {
                pool.push_back(ptr);
                budget->m_used -= osize;
                return nullptr;
            }
        }
        luaFree(ptr);
        budget->m_used -= osize;
        return nullptr;
    }
    if (nsize > osize && budget->m_used - osize + nsize > budget->m_limits.memoryBytes &&
        (budget->m_runDepth > 0 || !budget->m_closing)) {
        // Lua's message for the refusal names no place: the script's line
        // is noted for the error's log line (nothing here allocates Lua's
        // memory).
        if (!budget->m_memoryRefused) {
            lua_State* running = LuaDoor::running();
            budget->m_memoryPlace = scriptPosition(running ? running : budget->m_state);
        }
        budget->m_memoryRefused = true;
        // While Lua runs through a door the block is refused: the error is
        // the running call's. Outside a run the engine itself is pushing a
        // value (an event's arguments before its call), where a refusal
        // would be raised with nothing to catch it: that one block is
        // given, and the package, over its cap, runs nothing more: it is
        // stopped as the door that is open closes, or now between calls
        // (as the engine memory account stops it). The engine's walks that
        // could make many (a value crossing to or from a movie) run inside
        // the door's protected call, where the cap refuses.
        if (budget->m_runDepth > 0) return nullptr;
        if (budget->m_depth == 0 && !budget->m_stopped)
            budget->stop("Lua memory over " + std::to_string(budget->m_limits.memoryBytes) + " bytes");
    }
    void* block = nullptr;
    if (TALVO_LUA_POOL && nsize <= kPooledBytes) {
        // A small block is always allocated with its class's whole size, so
        // that it can serve any request of its class once freed.
        const size_t c = poolClass(nsize);
        std::vector<void*>& pool = budget->m_pool[c];
        if (!ptr && !pool.empty()) {
            block = pool.back();
            pool.pop_back();
        } else if (ptr && osize > 0 && osize <= kPooledBytes && poolClass(osize) == c) {
            block = ptr;  // already that large
        } else {
            block = luaRealloc(ptr, classBytes(c));
        }
    } else {
        block = luaRealloc(ptr, nsize);
    }
    if (!block) return nullptr;
    ++budget->m_allocations;
    if (budget->m_depth > 0 && budget->m_allocations % kAllocationsPerLook == 0) budget->lookAtDeadline();
    budget->m_used = budget->m_used - osize + nsize;
    if (budget->m_used > budget->m_peak) budget->m_peak = budget->m_used;
    // Past the mark near the cap, the full collection is owed as well
    // (enforce): at the next instruction, not at the hook's next look
    // thousands of instructions on, by when garbage alone may have taken
    // a package whose live data is far under the cap past it.
    const bool owed = budget->m_used >= budget->m_stepAt || budget->m_used > budget->m_collectAbove;
    if (owed && !budget->m_stepAsked && budget->m_state) {
        // The collector's next step is owed: the hook takes it at the
        // next instruction, in whichever thread of the interpreter runs.
        budget->m_stepAsked = true;
        budget->askHookNow();
    }
    return block;
}

lua_State* LuaBudget::newState(const LuaBudgetLimits& limits)
{
    LuaBudget* budget = new LuaBudget(limits);
    lua_State* L = lua_newstate(allocate, budget);
    if (!L) {
        delete budget;
        return nullptr;
    }
    budget->m_state = L;
    // The collector runs only where the budget takes its steps (see
    // collectStep).
    lua_gc(L, LUA_GCSTOP, 0);
    // The first value with a finalizer, before any library or script
    // made one: Lua 5.1 runs the finalizers of a closing interpreter
    // newest first, so this one's runs after all the others, while every
    // value is still there (see atClose). Only the registry holds it.
    lua_newuserdata(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, closeSentinel);
    lua_setfield(L, -2, "__gc");  // door: a table the engine just made, with no metatable
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, "talvo_close_sentinel");  // door: the registry, which no script reaches
    // Charged on the main thread inside a call of this package; the hook
    // raises at its next look, and the call's end stops the package.
    // The words that say a long work of the engine's gave up for memory
    // name the limit as the package's stop does.
    talvo2d::platform::setWatchedMemoryLimit(static_cast<long long>(limits.engineMemoryBytes));
    budget->m_engineAccount = talvo2d::PackageMemory::openAccount(
        limits.engineMemoryBytes,
        [budget] {
            // Charged outside the package's calls (a movie it made, drawing
            // its meshes): no call ends to stop it, so it is stopped now (the
            // session's stop comes after the frame).
            if (budget->m_depth == 0 && !budget->m_closing) {
                budget->stop("engine memory over " + std::to_string(budget->m_limits.engineMemoryBytes) + " bytes");
                return;
            }
            budget->m_engineOver = true;
            budget->askHookNow();
        },
        [budget] {
            // Inside the allocation, in the engine call that made it: the
            // call is named (nothing here allocates), and the hook looks at
            // the next instruction, right after the call returns.
            // The call is the running thread's: a coroutine's, when a script
            // resumed one, and its own hook stops it at its next instruction,
            // not the main thread's thousands of instructions on.
            if (budget->m_depth == 0) return;
            lua_State* running = budget->runningThread();
            lua_Debug ar;
            budget->m_engineOverCall[0] = '\0';
            budget->m_engineOverPlace[0] = '\0';
            if (lua_getstack(running, 0, &ar) && lua_getinfo(running, "n", &ar) && ar.name)
                std::snprintf(budget->m_engineOverCall, sizeof budget->m_engineOverCall, "%s", ar.name);
            // The script line that made it: the package's nearest line.
            scriptPlaceInto(running, budget->m_engineOverPlace, sizeof budget->m_engineOverPlace);
            budget->askHookNow();
        });
    lua_atpanic(L, panic);
    if (std::getenv("TALVO_TEST_UNPROTECTED_ERROR")) {
        lua_pushliteral(L, "talvo_test_unprotected_error");
        lua_pushcfunction(L, askUnprotectedError);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_sethook(L, hook, LUA_MASKCOUNT, kHookInterval);
    return L;
}

void LuaBudget::closeState(lua_State* L)
{
    if (!L) return;
    LuaBudget* budget = of(L);
    if (!budget) {
        lua_close(L);  // door: an interpreter without a budget (the engine's own, a test's): no package's
        return;
    }
    budgetFinalizers(L);
    budget->m_stepAt = SIZE_MAX;
    // The close is one more call, the package's last: one call's time
    // (begun when the last events were delivered, if they were), the memory
    // caps and the watchdog for all the finalizers together; what they make
    // through the engine is the package's.
    beginClose(L);
    LuaDoor::closeInterpreter(L, budget);
    if (budget->m_finalizersCut > 0) {
        talvo2d::CCLog("[LUA BUDGET] %sfinalizers of a closing package went over its %s budget; %d of them not run or "
                       "cut short%s",
                       budget->overWhere().c_str(), budget->overWhat(), budget->m_finalizersCut,
                       budget->closeAwaySuffix().c_str());
    }
    talvo2d::PackageMemory::closeAccount(budget->m_engineAccount);
    talvo2d::platform::setWatchedMemoryLimit(0);
    delete budget;
}

void LuaBudget::beginClose(lua_State* L)
{
    LuaBudget* budget = of(L);
    if (!budget || budget->m_closeStarted) return;
    budget->m_closeStarted = true;
    budget->m_closeDeadline = cpuSeconds() + budget->m_limits.callSeconds;
    // Its waits count too: in the driver, for a file, anywhere its thread
    // is kept from the frame loop.
    LuaWatchdog::closeBegins(budget, budget->m_limits.callSeconds);
}

void LuaBudget::atClose(lua_State* L, std::function<void(lua_State*)> closer)
{
    if (LuaBudget* budget = of(L)) budget->m_closers.push_back(std::move(closer));
}

int LuaBudget::closeSentinel(lua_State* L)
{
    LuaBudget* budget = of(L);
    if (!budget || !budget->m_closing) return 0;
    // No script runs from here on: the watchdog lets go of the threads
    // before their memory is freed, and the closers' few pushes are not
    // refused by the cap (an error here would skip the closers).
    LuaWatchdog::disarm();
    const int runDepth = budget->m_runDepth;
    budget->m_runDepth = 0;
    std::vector<std::function<void(lua_State*)>> closers;
    closers.swap(budget->m_closers);
    for (const auto& closer : closers) closer(L);
    budget->m_runDepth = runDepth;
    return 0;
}

LuaBudget::CollectorCall LuaBudget::collectorCall(lua_State* L)
{
    const LuaBudget* budget = of(L);
    if (!budget) return CollectorCall::Free;
    // A script's finalizer may itself start a collection: the collectors
    // that one calls free, and a direct call from the finalizer does not.
    return budget->m_collecting > 0 && budget->m_finalizing == budget->m_collectLevel ? CollectorCall::Free
                                                                                       : CollectorCall::Refuse;
}

LuaBudget::Collecting::Collecting(LuaBudget* budget) : m_budget(budget), m_level(0)
{
    if (!m_budget) return;
    m_level = m_budget->m_collectLevel;
    ++m_budget->m_collecting;
    m_budget->m_collectLevel = m_budget->m_finalizing;
}

LuaBudget::Collecting::~Collecting()
{
    if (!m_budget) return;
    --m_budget->m_collecting;
    m_budget->m_collectLevel = m_level;
}

LuaBudget* LuaBudget::of(lua_State* L)
{
    if (!L) return nullptr;
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == allocate ? static_cast<LuaBudget*>(ud) : nullptr;
}

bool LuaBudget::isStopped(lua_State* L)
{
    LuaBudget* budget = of(L);
    return budget && budget->m_stopped;
}

void LuaBudget::setStopHandler(StopHandler handler) { stopHandler() = std::move(handler); }

bool LuaBudget::pastDeadline() const { return threadSeconds() > m_deadline; }

lua_State* LuaBudget::runningThread() const
{
    lua_State* running = LuaDoor::running();
    return running && running != m_state && of(running) == this ? running : m_state;
}

void LuaBudget::askHookNow()
{
    if (!m_state) return;
    lua_sethook(m_state, hook, LUA_MASKCOUNT, 1);
    // A finalizer's coroutine, and one a script resumed, each have a hook
    // of their own.
    if (m_thread) lua_sethook(m_thread, hook, LUA_MASKCOUNT, 1);
    lua_State* running = runningThread();
    if (running != m_state && running != m_thread) lua_sethook(running, hook, LUA_MASKCOUNT, 1);
}

std::string LuaBudget::frameOverReason() const
{
    return "the package's script calls ran over the frame budget of " +
           std::to_string(int(m_limits.frameSeconds * 1000 + 0.5)) + " ms";
}

std::string LuaBudget::callOverReason() const
{
    return "a script call ran over its time budget of " + std::to_string(int(m_callSeconds * 1000 + 0.5)) + " ms";
}

// What the package held when its time ran out, so that a loop that kept
// allocating until then is told from one that only spun: an author who
// expected the memory bound sees how far from it the time ended.
std::string LuaBudget::memoryHeld() const
{
    char held[96];
    std::snprintf(held, sizeof held, ", with %.1f MiB of its %.0f MiB of Lua memory in use",
                  double(m_used) / double(1 << 20), double(m_limits.memoryBytes) / double(1 << 20));
    return held;
}

void LuaBudget::lookAtDeadline()
{
    if (m_timeExceeded || !m_state) return;
    // The thread's CPU time grows no faster than the monotonic clock: until
    // that has moved by the time left, the call cannot be past its deadline,
    // and the CPU clock (a system call) is not read. A meter set by the
    // tests is only peeked at, so that these looks never move it.
    LuaBudget::CpuMeter* meter = s_meter.load(std::memory_order_acquire);
    double wall = 0;
    if (!meter) {
        wall = monotonicSeconds();
        if (wall < m_wallLookAt) return;
    }
    const double cpu = meter ? meter->peek() : threadSeconds();
    if (cpu <= m_deadline) {
        if (!meter) m_wallLookAt = wall + (m_deadline - cpu);
        return;
    }
    // Past it: the hook raises at the next instruction, in whichever thread
    // of the interpreter runs it.
    askHookNow();
}


void LuaBudget::raiseTimeError(lua_State* L, LuaBudget* budget)
{
    // Where the time ran out, found once: the raises that follow come
    // from wherever a pcall took the error.
    if (!budget->m_timeExceeded) budget->m_timePlace = scriptPlace(L);
    budget->m_timeExceeded = true;
    // From now on every instruction raises again, so a script that
    // catches the error with pcall cannot carry on.
    lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    // Named as a script error is, by the file and line where it stopped.
    const std::string reason = (budget->m_frameLimited ? budget->frameOverReason() : budget->callOverReason()) +
                               budget->memoryHeld() + budget->closeAwaySuffix();
    if (budget->m_timePlace.empty())
        lua_pushstring(L, reason.c_str());
    else
        lua_pushfstring(L, "%s: %s", budget->m_timePlace.c_str(), reason.c_str());
    lua_error(L);  // door: the hook's time and engine memory errors, raised on the thread it runs in, inside a door
    std::abort();  // lua_error does not return
}

void LuaBudget::hook(lua_State* L, lua_Debug*)
{
    LuaBudget* budget = of(L);
    if (!budget) return;
    if (budget->m_depth > 0) {
        // What the package's engine calls allocated is looked at here and
        // at the call's end.
        talvo2d::PackageMemory::lookAtLimit();
        budget->enforce(L);
    }
    if (budget->m_used >= budget->m_stepAt) budget->collectStep(L);
    // A coroutine left at one instruction by an earlier call, or a thread
    // asked to step, goes back to the ordinary interval.
    if (lua_gethookcount(L) != kHookInterval) lua_sethook(L, hook, LUA_MASKCOUNT, kHookInterval);
}

void LuaBudget::enforce(lua_State* L)
{
    LuaBudget* budget = this;
    if (budget->m_memoryRefused) {
        lua_sethook(L, hook, LUA_MASKCOUNT, 1);
        luaL_error(L, "not enough memory");  // door: the hook's Lua memory error, raised on the thread it runs in, inside a door
    }
    if (budget->m_engineOver) {
        lua_sethook(L, hook, LUA_MASKCOUNT, 1);
        // Named as a script error is, by the file and line of the script
        // that made the call: the hook runs in that script's function (a
        // coroutine's, when one made it), right after the call returned.
        // The place is found once: the raises that follow come from wherever
        // a pcall took the error.
        if (!budget->m_engineOverPlace[0])
            std::snprintf(budget->m_engineOverPlace, sizeof budget->m_engineOverPlace, "%s", scriptPlace(L).c_str());
        const char* place = budget->m_engineOverPlace;
        const int limit = int(std::min<size_t>(budget->m_limits.engineMemoryBytes, INT_MAX));
        if (budget->m_engineOverCall[0])
            lua_pushfstring(L, "%s%sengine memory over %d bytes in a call of %s", place, place[0] ? ": " : "", limit,
                            budget->m_engineOverCall);
        else
            lua_pushfstring(L, "%s%sengine memory over %d bytes", place, place[0] ? ": " : "", limit);
        lua_error(L);  // door: the hook's time and engine memory errors, raised on the thread it runs in, inside a door
    }
    if (budget->m_timeExceeded || budget->m_watchdogFired.load(std::memory_order_relaxed) || budget->pastDeadline())
        raiseTimeError(L, budget);
    // The cap counts garbage too, and Lua 5.1 does not collect before it
    // fails an allocation: nearing the cap, a full collection runs here,
    // and again only once half of what is left has been taken.
    // Live data that fills most of the cap even after a collection is
    // what the cap is for: the package is out of memory (collecting at
    // every hook from then on would only burn its time). Not while the
    // interpreter closes: it is then collecting everything already; nor
    // inside a finalizer, which the collector itself is running.
    if (budget->m_used > budget->m_collectAbove && !budget->m_closing && budget->m_finalizing == 0 &&
        !budget->m_stepping) {
        wrapScriptFinalizers(L);
        {
            Collecting scope(budget);
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
        budget->collected(L, true);
        const size_t limit = budget->m_limits.memoryBytes;
        if (budget->m_used > limit / 8 * 7) {
            budget->m_memoryPlace = scriptPosition(L);
            budget->m_memoryRefused = true;
            lua_sethook(L, hook, LUA_MASKCOUNT, 1);
            luaL_error(L, "not enough memory");  // door: the hook's Lua memory error, raised on the thread it runs in, inside a door
        }
        budget->m_collectAbove = budget->m_used + (limit - budget->m_used) / 2;
    }
}

void LuaBudget::watchdogFired(LuaBudget* budget, lua_State* L, lua_State* thread)
{
    talvo2d::CCLog("[LUA BUDGET] a script call has run %d ms of CPU inside one C function; stopping it when it returns to Lua",
                   int(LuaWatchdog::watchdogSeconds(budget->m_callSeconds) * 1000 + 0.5));
    // Lua allows setting the hook from outside the running code (it is
    // what a signal handler would do); it takes effect at the next
    // instruction.
    lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    if (thread && thread != L) lua_sethook(thread, hook, LUA_MASKCOUNT, 1);
    budget->m_watchdogFired.store(true, std::memory_order_release);
}

void LuaBudget::closeWentAway(LuaBudget* budget, lua_State* L, lua_State* thread, const char* words)
{
    // Written before the flag that publishes it; nothing is logged from
    // here (the main thread may be the one holding the log): the close
    // says it where it stops.
    std::snprintf(budget->m_closeAwayText, sizeof budget->m_closeAwayText, "%s", words);
    budget->m_closeAway.store(true, std::memory_order_release);
    budget->m_watchdogFired.store(true, std::memory_order_release);
    if (L) lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    if (L && thread && thread != L) lua_sethook(thread, hook, LUA_MASKCOUNT, 1);
}

std::string LuaBudget::closeAwaySuffix() const
{
    const char* words = closeAwayWords();
    return words ? std::string("; ") + words : std::string();
}

void LuaBudget::watchdogEnds(LuaBudget* budget)
{
    const LuaBudgetLimits& limits = budget->m_limits;
    talvo2d::CCLog("[LUA BUDGET] a script call has stayed inside one C function %d ms of CPU past the watchdog; "
                   "the process ends itself (exit code %d)",
                   int(limits.stuckCallSeconds * 1000 + 0.5), exitcode::kStuckCall);
    talvo2d::CCFlushLogLines();
    std::fflush(stdout);
    std::fflush(stderr);
    // At once, without the exit handlers: the stuck thread still runs
    // inside the engine, whose objects those handlers would free.
    std::_Exit(exitcode::kStuckCall);
}

void LuaBudget::checkDeadline(lua_State* L)
{
    LuaBudget* budget = of(L);
    if (!budget || budget->m_depth == 0) return;
    if (budget->m_timeExceeded || budget->pastDeadline()) raiseTimeError(L, budget);
}

bool LuaBudget::callOverdue(lua_State* L)
{
    LuaBudget* budget = of(L);
    if (!budget || budget->m_depth == 0) return false;
    return budget->m_timeExceeded || budget->m_watchdogFired.load(std::memory_order_relaxed) || budget->pastDeadline();
}

bool LuaBudget::callOverBudget(lua_State* L)
{
    LuaBudget* budget = of(L);
    return budget && budget->m_depth > 0 && (budget->overBudget() || callOverdue(L));
}

bool LuaBudget::engineWorkOverdue(lua_State* L)
{
    if (!callOverdue(L)) return false;
    lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    of(L)->askHookNow();
    return true;
}

int LuaBudget::panic(lua_State* L)
{
    // The stack is Lua's reset one: the message is all that is left of the
    // error, and a script's own error names its place in it.
    const char* text = lua_tostring(L, -1);
    const std::string message = text ? text : "?";
    // Every such line is a road the door does not yet own: said apart from
    // a script's error, so that it is found and mended.
    talvo2d::CCLog("[LUA ERROR] unprotected error: %s", message.c_str());
    if (LuaBudget* budget = of(L)) {
        if (!budget->m_closing) budget->stop(message + " (an unprotected error: raised where no protected call caught it)");
    }
    // The package's call ends at the landing below; the stop comes after
    // it, from the run loop, as a budget's stop does.
    // Every protected call of the interpreter on its way takes the throw
    // for its own error; each passes it on (platform/ScriptPanic.h).
    if (talvo2d::platform::scriptPanicLands()) talvo2d::platform::throwScriptPanic();
    return 0;
}

int LuaBudget::askUnprotectedError(lua_State* L)
{
    LuaBudget* budget = of(L);
    if (!budget) return 0;
    const char* message = luaL_optstring(L, 1, "unprotected test error");
    luaL_where(L, 1);
    budget->m_unprotectedAsked = std::string(lua_tostring(L, -1)) + message;
    if (lua_pushthread(L)) return 0;
    // In a coroutine it is raised at once, on a thread of its own that no
    // protected call holds, as an engine read on such a thread would raise
    // it: the panic's throw crosses the coroutine's resume.
    lua_State* bare = lua_newthread(L);
    std::string said;
    said.swap(budget->m_unprotectedAsked);
    lua_pushlstring(bare, said.data(), said.size());
    return lua_error(bare);  // door: the test seam's unprotected error, raised where nothing protects it
}

void LuaBudget::chargeEngineWork(lua_State* L, double seconds)
{
    LuaBudget* budget = of(L);
    if (!budget || budget->m_depth == 0 || !(seconds > 0)) return;
    // A meter that moves by looks (a test's) stands for all the time a call
    // costs: the seconds another thread spent would make its verdict the
    // machine's. The work is still bounded there by the looks its steps make.
    if (s_meter.load(std::memory_order_acquire)) return;
    budget->m_deadline -= seconds;
    budget->m_callStart -= seconds;
    if (budget->m_closeStarted) {
        budget->m_closeDeadline -= seconds;
        budget->m_closeCharged += seconds;
    }
    // The wall clock no longer bounds when the deadline can pass.
    budget->m_wallLookAt = 0;
}

void LuaBudget::stop(const std::string& reason)
{
    if (m_stopped) return;
    m_stopped = true;
    m_stopReason = reason;
    // Named, since the line may come long after the package's start; a
    // stop while the package plays (its start or a frame, not its close)
    // leaves it not playing as meant, for the host's summary.
    const std::string id = talvo2d::platform::playingPackage();
    if (id.empty() || m_closeStarted) {
        talvo2d::CCLog("[LUA BUDGET] package stopped: %s", reason.c_str());
    } else {
        talvo2d::CCLog("[LUA BUDGET] package stopped: %s (package %s)", reason.c_str(), id.c_str());
        talvo2d::platform::reportPlayingProblem("it was stopped: " + reason);
    }
    // A closing package is being taken down already.
    if (stopHandler() && !m_closeStarted) stopHandler()(m_state, reason);
}

}  // namespace talvo_lua
