#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "CCLuaEngine.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKSettings.h"
#include "LuaBudget.h"
#include "LuaDoor.h"
#include "LuaErrorLog.h"
#include "LuaTestLog.h"
#include "ProgramRun.h"
#include "ScriptCpuMeter.h"
#include "Foundation/SDKPaths.h"
#include "lua.hpp"
#include "platform/CCCommon.h"
#include "support/PackageMemory.h"
#include "script_support/CCScriptSupport.h"
#include "tolua_fix.h"

using namespace talvo2d;
using talvo_lua::LuaBudget;
using talvotest::ScriptCpuMeter;

// A package's interpreter with small budgets: 60 ms of CPU per call,
// 8 MiB of Lua memory. Hostile scripts must come back within them, with
// the package stopped and a log line, and the host (this test) goes on.
// The CPU time is the test's own meter: it stands still unless a test
// makes every look at it cost time or spends time itself, so that no
// verdict here depends on the machine (one test uses the real clock).
class BudgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sdk::Settings& settings = sdk::Settings::shared();
        settings.setStringForKey("60", "lua.call_time_limit_ms");
        settings.setStringForKey("200", "lua.setup_time_limit_ms");
        settings.setStringForKey(std::to_string(8 << 20), "lua.memory_limit");
        useMeter(0);
        fresh();
    }
    void TearDown() override
    {
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        meter.reset();
        for (const char* key : {"lua.call_time_limit_ms", "lua.setup_time_limit_ms", "lua.memory_limit"})
            sdk::Settings::shared().removeKey(key);
    }
    void fresh()
    {
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        stack = engine->getLuaStack();
        L = stack->getLuaState();
        // spend(ms): the script's call has cost that much CPU time (as a
        // slow engine call would).
        lua_pushcfunction(L, [](lua_State* S) -> int {
            if (s_meter) s_meter->advance(luaL_checknumber(S, 1) / 1000.0);
            return 0;
        });
        lua_setglobal(L, "spend");
    }
    // A meter of which every look costs stepPerLook seconds; none: the
    // thread's real CPU clock.
    void useMeter(double stepPerLook)
    {
        meter.reset();  // the old one unsets itself first
        meter.reset(new ScriptCpuMeter(stepPerLook));
        s_meter = meter.get();
    }
    void useRealClock()
    {
        meter.reset();
        s_meter = nullptr;
    }
    // The value of a global after the code ran, as text.
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        std::string v = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                        : lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
        lua_pop(L, 1);
        return v;
    }
    static ScriptCpuMeter* s_meter;
    std::unique_ptr<ScriptCpuMeter> meter;
    CCLuaEngine* engine = nullptr;
    CCLuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

ScriptCpuMeter* BudgetTest::s_meter = nullptr;

// Each of these costs the host forever (or minutes) without the budget;
// each ends within it, and the package is stopped with a log line. Every
// look at the clock counts a millisecond for the cases about time; for
// the memory cases time stands still, so that only the memory cap can
// stop them.
TEST_F(BudgetTest, RunawayScriptsAreStopped)
{
    const struct {
        const char* name;
        const char* code;
        const char* reason;
    } cases[] = {
        {"endless loop", "while true do end", "time budget"},
        {"loop that catches the budget error", "while true do pcall(function() while true do end end) end",
         "time budget"},
        {"pattern bomb", "string.find(('a'):rep(22), ('a*'):rep(22) .. 'b')", "time budget"},
        {"pattern bomb through gsub and a method call",
         "local s = ('a'):rep(24) s:gsub(('a*'):rep(24) .. 'b', 'x')", "time budget"},
        {"gmatch bomb", "for m in (('a'):rep(22)):gmatch(('a-'):rep(22) .. 'b') do end", "time budget"},
        {"memory hog", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1000000) .. i end", "Lua memory over"},
        {"memory hog behind pcall",
         "local keep = {} while true do pcall(function() keep[#keep + 1] = ('y'):rep(100000) .. #keep end) end",
         "Lua memory over"},
        {"endless string.rep of an empty string in a loop", "while true do local s = ('') :rep(2^31) end",
         "time budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool memory = std::string(c.reason).find("memory") != std::string::npos;
        useMeter(memory ? 0 : 0.001);
        fresh();
        LuaTestLog log;
        engine->executeString(c.code);
        EXPECT_TRUE(stack->isStopped());
        EXPECT_TRUE(log.contains(std::string("[LUA BUDGET] package stopped: ") )) << c.name;
        EXPECT_TRUE(log.contains(c.reason)) << c.name << "\n" << log.all();
        // A stopped package runs nothing more.
        engine->executeString("ranAfterStop = true");
        EXPECT_EQ(global("ranAfterStop"), "nil");
    }
}

// A stop for time names where the script was when its time ran out, as a
// script error names a place: its chunk's name (a package's script is
// named by its file) and line, in the error and in the stop's line;
// inside a C function the script called (a pattern search), the line is
// the script's that called it.
TEST_F(BudgetTest, ATimeStopNamesTheScriptsFileAndLine)
{
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"a loop", "local n = 0\nlocal s = 'a'\nwhile true do end\n"},
        {"a pattern search", "local n = 0\nlocal s = ('a'):rep(22)\nstring.find(s, ('a*'):rep(22) .. 'b')\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useMeter(0.001);
        fresh();
        LuaTestLog log;
        ASSERT_EQ(luaL_loadbuffer(L, c.code, std::strlen(c.code), "@7301/star.qjm"), 0);
        lua_setglobal(L, "start");
        engine->executeGlobalFunction("start");
        EXPECT_TRUE(stack->isStopped());
        EXPECT_TRUE(log.contains("[LUA ERROR] 7301/star.qjm:3: a script call ran over its time budget of ")) << log.all();
        EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: a script call ran over its time budget of ")) << log.all();
        EXPECT_TRUE(log.contains(" ms at 7301/star.qjm:3")) << log.all();
    }
}

// A finalizer that the collector reaches while a call of the package
// runs (the collector turns hooks off for it) or between calls stays
// within a call's budget: looping or allocating without end, it is cut
// short with a log line, the package is stopped and the host goes on.
// The finalizer is a proxy's, or a bound class's that the script wrote
// straight into the class (the class is its handles' metatable), itself
// or through a C function that calls back into Lua. The collection comes
// from collectgarbage, from allocation alone (also after the script asked
// to restart the collector), or from the engine between calls (the
// finalizer then waits for the next call). Each look at the clock counts
// 0.1 ms for the cases about time, so the allocation loop itself stays
// far within its 60 ms.
TEST_F(BudgetTest, FinalizersReachedDuringACallStayWithinItsBudget)
{
    const char* const loops = "function() while true do end end";
    const char* const allocates = "function() local t = {} while true do t[#t + 1] = ('f'):rep(1000) .. #t end end";
    // The finalizer goes where %s is.
    const char* const proxy = "local p = newproxy(true) getmetatable(p).__gc = %s p = nil\n";
    const char* const classGlobal = "local n = CCNode:create() CCNode.__gc = %s n = nil\n";
    const char* const classThroughC =
        "CCNode.__call = %s local n = CCNode:create() CCNode.__gc = pcall n = nil\n";
    const char* const collect = "collectgarbage()";
    const char* const allocation = "for i = 1, 300000 do local t = {i} end";
    const char* const afterRestart = "collectgarbage('restart') for i = 1, 300000 do local t = {i} end";
    const char* const betweenCalls = nullptr;
    const struct {
        const char* name;
        const char* setup;
        const char* finalizer;
        const char* trigger;  // null: the engine collects between two calls
        const char* over;     // the budget named by the log line
    } cases[] = {
        {"looping, collectgarbage", proxy, loops, collect, "time"},
        {"looping, allocation", proxy, loops, allocation, "time"},
        {"looping, between calls", proxy, loops, betweenCalls, "time"},
        {"allocating, collectgarbage", proxy, allocates, collect, "memory"},
        {"allocating, allocation", proxy, allocates, allocation, "memory"},
        {"allocating, between calls", proxy, allocates, betweenCalls, "memory"},
        {"class, looping, allocation", classGlobal, loops, allocation, "time"},
        {"class, looping, allocation after a restart", classGlobal, loops, afterRestart, "time"},
        {"class, allocating, allocation", classGlobal, allocates, allocation, "memory"},
        {"class, looping through a C function, allocation", classThroughC, loops, allocation, "time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool memory = std::string(c.over) == "memory";
        useMeter(memory ? 0 : 0.0001);
        fresh();
        LuaTestLog log;
        std::string code = c.setup;
        code.replace(code.find("%s"), 2, c.finalizer);
        if (c.trigger) code += std::string(c.trigger) + " after = true";
        engine->executeString(code.c_str());
        if (!c.trigger) {
            EXPECT_FALSE(stack->isStopped());
            lua_gc(L, LUA_GCCOLLECT, 0);  // returns: the finalizer waits
            engine->executeString("after = true");
        }
        EXPECT_TRUE(stack->isStopped());
        // The call the collector interrupted goes no further.
        if (c.trigger) {
            EXPECT_EQ(global("after"), "nil");
        }
        EXPECT_TRUE(log.contains(std::string("[LUA BUDGET] finalizers of a running package went over its ") + c.over +
                                 " budget; 1 of them not run or cut short"))
            << log.all();
        EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: ")) << log.all();
        // The host goes on: the stopped package closes, and the next one runs.
        fresh();
        engine->executeString("nextPackage = 1 + 1");
        EXPECT_EQ(global("nextPackage"), "2");
        EXPECT_FALSE(stack->isStopped());
    }
}

// The budget drives the collector in Lua's place: a script that makes
// garbage in a loop, and asks for no collection, keeps its memory near
// its live data (well under the 8 MiB cap it would pass many times
// over), and the finalizers of what it dropped run along the way. The
// collector's settings answer as Lua's own.
TEST_F(BudgetTest, GarbageIsCollectedWhileAScriptMakesIt)
{
    engine->executeString(
        "count = 0 proto = newproxy(true) getmetatable(proto).__gc = function() count = count + 1 end\n"
        "stopAnswer = collectgarbage('stop') restartAnswer = collectgarbage('restart')\n"
        "collectgarbage() base = collectgarbage('count') peak = base\n"
        "for i = 1, 100000 do\n"
        "  local s, t = ('x'):rep(200) .. i, {i, {i}}\n"
        "  if i % 10 == 0 then local p = newproxy(proto) end\n"
        "  peak = math.max(peak, collectgarbage('count'))\n"
        "end\n"
        "seen = count growth = peak / base");
    EXPECT_FALSE(stack->isStopped());
    EXPECT_EQ(global("stopAnswer"), "0");
    EXPECT_EQ(global("restartAnswer"), "0");
    // About 40 MiB of garbage went by; Lua's own pace lets memory grow
    // to about twice the live data before a cycle ends.
    EXPECT_LT(std::stod(global("growth")), 3.0) << "base " << global("base") << " KiB, peak " << global("peak");
    EXPECT_GE(std::stoi(global("seen")), 9000);
    engine->executeString("collectgarbage() collectgarbage()");
    EXPECT_EQ(global("count"), "10000");
}

// A bound class's finalizer that a script replaced runs under the budget
// too when the script asks for the collection.
TEST_F(BudgetTest, AClassFinalizerSetByAScriptStaysWithinTheBudget)
{
    useMeter(0.0001);
    fresh();
    LuaTestLog log;
    engine->executeString(
        "local n = CCNode:create() getmetatable(n).__gc = function() while true do end end n = nil\n"
        "collectgarbage() after = true");
    EXPECT_TRUE(stack->isStopped());
    EXPECT_EQ(global("after"), "nil");
    EXPECT_TRUE(log.contains("[LUA BUDGET] finalizers of a running package went over its time budget")) << log.all();
}

// A class's collector frees what a handle points to; scripts reach it as
// a field of the class. Called by a script on a handle still in use, on
// another class's handle, from a script's finalizer, or after a failed
// collectgarbage, it is refused with a line and the objects stay usable;
// what the runtime's collector hands it is still freed.
TEST_F(BudgetTest, ScriptsCannotFreeThroughAClassCollector)
{
    LuaTestLog log;
    engine->executeString(
        "local node = CCNode:create() node:setTag(7) node:retain()\n"
        "local p = CCPoint:new_local(1, 2)\n"
        "CCNode['.collector'](node) CCPoint['.collector'](p) CCPoint['.collector'](node)\n"
        "CCNode['.collector'](42)\n"
        "pcall(collectgarbage, 'no such option') CCPoint['.collector'](p)\n"
        "tag = node:getTag() x = p.x node:release()\n"
        "local q = newproxy(true) getmetatable(q).__gc = function() CCPoint['.collector'](CCPoint:new_local(3, 4)) end\n"
        "q = nil collectgarbage() after = true");
    EXPECT_EQ(global("tag"), "7");
    EXPECT_EQ(global("x"), "1");
    EXPECT_EQ(global("after"), "true");
    EXPECT_FALSE(stack->isStopped());
    EXPECT_EQ(log.count("collector was called by a script on a value it may not free; refused"), 6) << log.all();

    // Copies the collector reaches are freed, by a collection a script's
    // finalizer starts too: no line for them here, and the sanitizer
    // build's leak check at exit finds none left.
    engine->executeString("for i = 1, 20000 do local p = CCPoint:new_local(i, 2) end collectgarbage() collectgarbage()\n"
                          "local r = newproxy(true)\n"
                          "getmetatable(r).__gc = function() for i = 1, 100 do CCPoint:new_local(i, 1) end collectgarbage() end\n"
                          "r = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(log.count("may not free"), 6) << log.all();
}

// The runtime's own functions that scripts reach (the tolua module's, a
// class's __gc) read a pointer from the value they are handed: given a
// script's own userdata (smaller than a pointer), a number or a live
// handle out of turn, each refuses with an error or a line, and the
// package goes on with its objects whole. The collector is handed only
// what the script made with new.
TEST_F(BudgetTest, ScriptsCannotHandTheRuntimeAnythingButAHandle)
{
    LuaTestLog log;
    engine->executeString(R"lua(
      wrong = {}
      local node, px = CCNode:create(), newproxy(true)
      node:setTag(7)
      local gc = getmetatable(node).__gc
      local function refuse(name, f, text)
        local ok, err = pcall(f)
        if ok or not tostring(err):find(text, 1, true) then table.insert(wrong, name .. ': ' .. tostring(err)) end
      end
      refuse('cast', function() return tolua.cast(px, 'CCNode') end, 'cannot become a CCNode')
      refuse('takeownership', function() return tolua.takeownership(px) end, 'is not a handle')
      refuse('releaseownership', function() return tolua.releaseownership(px) end, 'is not a handle')
      refuse('inherit', function() return tolua.inherit(px, px) end, 'a table and a handle expected')
      refuse('inherit, nothing', function() return tolua.inherit() end, 'a table and a handle expected')
      if tolua.isnull(px) ~= true then table.insert(wrong, 'isnull of a proxy') end
      -- Only what the script made with new goes to the collector: a
      -- field inside another value is that value's memory.
      local rect = CCRect:new(1, 2, 3, 4)
      refuse('takeownership of a field', function() return tolua.takeownership(rect.size) end,
             'only a value the script made with new')
      refuse('takeownership of the first field', function() return tolua.takeownership(rect.origin) end,
             'only a value the script made with new')
      if tolua.takeownership(rect) ~= true then table.insert(wrong, 'the rect itself') end
      local made = CCPoint:new(5, 6)
      local answers = {tolua.takeownership(made), tolua.takeownership(made), tolua.releaseownership(made),
                       tolua.takeownership(made)}
      if table.concat({tostring(answers[1]), tostring(answers[2]), tostring(answers[3]), tostring(answers[4])}, ' ') ~=
         'true false true true' then
        table.insert(wrong, 'made with new: ' .. tostring(answers[1]) .. tostring(answers[2]) .. tostring(answers[3]))
      end
      if rect.origin.y ~= 2 or made.y ~= 6 then table.insert(wrong, 'values changed') end
      gc(px) gc(42) gc(node) gc()
      tag = node:getTag()
    )lua");
    lua_getglobal(L, "wrong");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    EXPECT_EQ(global("tag"), "7");
    EXPECT_FALSE(stack->isStopped());
    EXPECT_EQ(log.count("a class's __gc was called by a script on a value it may not free; refused"), 4) << log.all();
}

// Ordinary finalizers still run, with their effects where scripts expect
// them: at once for a collection during a call, at the next call for one
// between calls; an error in one is logged and the package goes on. The
// proxy's metatable reads and works as the script filled it in.
TEST_F(BudgetTest, OrdinaryFinalizersStillRun)
{
    const char* const setup =
        "count = 0 kinds = ''\n"
        "local function finalizer(u) count = count + 1 kinds = kinds .. type(u) end\n"
        "local p = newproxy(true) local mt = getmetatable(p) mt.__gc = finalizer\n"
        "sameFinalizer = mt.__gc == finalizer and rawequal(getmetatable(newproxy(p)), mt)\n"
        "mt.__index = function(_, key) return key .. '!' end mt.__tostring = function() return 'a proxy' end\n"
        "indexed = p.key named = tostring(p) p = nil\n";
    const struct {
        const char* trigger;  // null: the engine collects between two calls
        const char* countAfterTrigger;
    } cases[] = {
        {"collectgarbage() collectgarbage() seen = count", "2"},
        {"for i = 1, 300000 do local t = {i} end seen = count", "2"},
        {nullptr, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger ? c.trigger : "between calls");
        fresh();
        engine->executeString((std::string(setup) + (c.trigger ? c.trigger : "")).c_str());
        EXPECT_EQ(global("sameFinalizer"), "true");
        EXPECT_EQ(global("indexed"), "key!");
        EXPECT_EQ(global("named"), "a proxy");
        if (c.trigger) {
            EXPECT_EQ(global("seen"), c.countAfterTrigger);
        } else {
            lua_gc(L, LUA_GCCOLLECT, 0);
            EXPECT_EQ(global("count"), c.countAfterTrigger) << "waits for a call";
            engine->executeString("");
            EXPECT_EQ(global("count"), "2");
        }
        EXPECT_EQ(global("kinds"), "userdatauserdata");
        EXPECT_FALSE(stack->isStopped());
    }
    LuaTestLog log;
    engine->executeString(
        "local p = newproxy(true) getmetatable(p).__gc = function() error('failed while freed') end p = nil\n"
        "collectgarbage() after = true");
    EXPECT_EQ(global("after"), "true");
    EXPECT_FALSE(stack->isStopped());
    EXPECT_TRUE(log.contains("in a finalizer:")) << log.all();
    EXPECT_TRUE(log.contains("failed while freed")) << log.all();
}

// Arguments that made single library calls crash or run for seconds in
// Lua 5.1.5 get an ordinary Lua error at once; the package goes on.
TEST_F(BudgetTest, HugeLibraryArgumentsAreErrors)
{
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"table.insert({}, 2^31, 1)", "position out of range"},
        {"table.insert({}, -2^31 - 1, 1)", "position out of range"},
        {"unpack({}, -10, 2^31 - 1)", "too many results to unpack"},
        {"unpack({}, 1, 1e6)", "too many results to unpack"},
        {"string.rep('x', 2^40)", "resulting string too large"},
        {"table.concat({}, '', 1, 2^31)", "position out of range"},
        {"table.concat({1, 2, {}}, ',')", "invalid value (at index 3) in table for 'concat'"},
        {"string.find(('a'):rep(500), ('a?'):rep(500))", "pattern too complex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        engine->executeString((std::string("ok, err = pcall(function() return ") + c.code + " end)").c_str());
        EXPECT_EQ(global("ok"), "false");
        EXPECT_NE(global("err").find(c.error), std::string::npos) << global("err");
        EXPECT_FALSE(stack->isStopped());
    }
}

// The bounded pattern, table and string functions answer as the
// standard library does: each expression is run in a plain interpreter
// with Lua's own functions and in a package's, and the results (or the
// error texts) compared.
TEST_F(BudgetTest, BoundedFunctionsAnswerAsTheStandardOnes)
{
    const char* expressions[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello', 'l', -2)",
        "string.find('hello', '', 10)",
        "string.find('a.b', '.', 1, true)",
        "string.find('a+b', '+', 1, true)",
        "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.find('abc', '()b()')",
        "string.find('THE (quick) fox', '%((%a+)%)')",
        "string.find('f(a(b)c)d', '%b()')",
        "string.find('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.find('aaa', '^a-$')",
        "string.find('x = 10', '^(%a+)')",
        "string.find('  trim  ', '^%s*(.-)%s*$')",
        "string.match('2024-01-02', '(%d+)-(%d+)-(%d+)')",
        "string.match('hello', '(h)(e)(l)(l)(o)')",
        "string.match('abcabc', '(abc)%1')",
        "string.match('[[x]]', '%[(%[?)(.-)%]%1')",
        "string.match('  x', '^%s+()')",
        "string.match('0x1F', '^0[xX](%x+)$')",
        "string.match('caf\\195\\169', '[\\128-\\255]+')",
        "string.match('a-b', '[a%-]+')",
        "string.match(']]', '[]]+')",
        "string.match('^x', '[%^x]+')",
        "string.match('hello', 'l+', 10)",
        "string.match('abc', '.-b')",
        "string.match('abc', 'x*')",
        "string.match('A1 b2', '%u%d')",
        "string.match('ab12', '%D+')",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', 'o', '0', 1)",
        "string.gsub('hello', '', '-')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('abc', '(b)', '%%')",
        "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})",
        "string.gsub('a b c', '%w', function(c) if c == 'b' then return false end return c:upper() end)",
        "string.gsub('x y', '(%w)', function(c) return nil end)",
        "string.gsub('abc', '^a', 'z')",
        "string.gsub('abc', 'c$', 'z')",
        "string.gsub('one two', '()(%w+)()', '%1%3')",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ';') end)()",
        "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end "
        "return table.concat(t, ',') end)()",
        "(function() local n = 0 for w in ('abc'):gmatch('') do n = n + 1 end return n end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end return table.concat(t, ',') end)()",
        "string.rep('ab', 3)",
        "string.rep('ab', 0)",
        "string.rep('ab', -1)",
        "string.rep('', 5)",
        "string.rep('ab', 2.7)",
        "(function() local t = {1, 2, 3} table.insert(t, 4) table.insert(t, 1, 0) table.insert(t, 3, 9) "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} table.insert(t, 5, 'x') return t[5], #t end)()",
        "table.concat({1, 2, 3})",
        "table.concat({1, 2, 3}, ', ', 2)",
        "table.concat({1, 2, 3}, ', ', 2, 3)",
        "table.concat({1, 2, 3}, ', ', 3, 2)",
        "table.concat({'a', 'b'}, 1)",
        "unpack({1, 2, 3})",
        "unpack({1, 2, 3}, 2)",
        "unpack({1, 2, 3}, 2, 5)",
        "unpack({1, 2, 3}, 3, 1)",
        "string.find('abc', '[a')",
        "string.find('abc', '%')",
        "string.find('abc', '(()')",
        "string.find('abc', '%1')",
        "string.find('abc', 'a)')",
        "string.find('abc', '%bx')",
        "string.gsub('abc', 'b', true)",
        "string.gsub('abc', '(b)', '%2')",
        "string.gsub('abc', 'b', {b = {}})",
        "table.insert({}, 1, 2, 3)",
    };
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    const char* show =
        "function show(...) local n = select('#', ...) local t = {} for i = 1, n do t[i] = tostring((select(i, ...))) "
        "end return n .. ':' .. table.concat(t, '|') end";
    ASSERT_EQ(0, luaL_dostring(plain, show));
    engine->executeString(show);
    for (const char* e : expressions) {
        SCOPED_TRACE(e);
        const std::string code = std::string("local ok, r = pcall(function() return show(") + e +
                                 ") end) result = tostring(ok) .. ' ' .. tostring(r)";
        ASSERT_EQ(0, luaL_dostring(plain, code.c_str()));
        lua_getglobal(plain, "result");
        const std::string expected = lua_tostring(plain, -1);
        lua_pop(plain, 1);
        engine->executeString(code.c_str());
        EXPECT_EQ(global("result"), expected);
    }
    lua_close(plain);
    EXPECT_FALSE(stack->isStopped());
}

// A package's start gets the set-up limit for the scene controller file
// and its entry function together; its later calls get the call limit.
TEST_F(BudgetTest, SetupHasItsOwnLimitAndFrameCallsTheCallLimit)
{
    LuaTestLog log;
    // 120 ms of work: within the set-up limit (200), over the call limit
    // (60). The loop after it gives the hook its looks at the clock.
    const char* work = "spend(120) for i = 1, 100000 do end";
    lua_State* state = L;
    {
        talvo_lua::LuaDoor setup(state, LuaBudget::of(state)->limits().setupSeconds);
        engine->executeString(work);
        EXPECT_FALSE(stack->isStopped());
        engine->executeString(work);  // together 240 ms: past the set-up deadline
    }
    EXPECT_TRUE(stack->isStopped()) << "two calls share one set-up deadline";
    fresh();
    {
        talvo_lua::LuaDoor setup(L, LuaBudget::of(L)->limits().setupSeconds);
        engine->executeString(work);
    }
    EXPECT_FALSE(stack->isStopped());
    engine->executeString(work);
    EXPECT_TRUE(stack->isStopped());
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: a script call ran over its time budget of 60 ms"));
}

// Memory is counted per interpreter: a package near its cap does not
// take from the next one, and closing it gives everything back.
TEST_F(BudgetTest, MemoryIsCountedPerPackage)
{
    // 4 MB kept, about as much again made and dropped on the way: the
    // garbage is collected before the 8 MiB cap refuses anything (time
    // stands still here).
    const char* keep = "hold = {} for i = 1, 4000 do hold[i] = ('z'):rep(1000) .. i end";
    const size_t base = LuaBudget::of(L)->memoryUsed();
    engine->executeString(keep);
    EXPECT_FALSE(stack->isStopped());
    const size_t used = LuaBudget::of(L)->memoryUsed();
    EXPECT_GT(used, base + (size_t(3) << 20));
    fresh();
    EXPECT_LT(LuaBudget::of(L)->memoryUsed(), used - (size_t(3) << 20));
    engine->executeString(keep);
    EXPECT_FALSE(stack->isStopped());
}

// The engine's own pushes outside every call are not refused (a refusal
// there would be raised with nothing to catch it), but the package they
// take past its Lua memory cap is stopped there and then, naming the cap,
// and runs nothing more.
TEST_F(BudgetTest, TheCapHoldsForTheEnginesPushesOutsideACall)
{
    const size_t cap = size_t(8) << 20;
    lua_newtable(L);
    for (int n = 1; LuaBudget::of(L)->memoryUsed() <= cap && n <= 1000; ++n) {
        const std::string block = std::string(64 << 10, 'x') + std::to_string(n);
        lua_pushlstring(L, block.data(), block.size());
        lua_rawseti(L, -2, n);
    }
    lua_pop(L, 1);
    EXPECT_TRUE(stack->isStopped());
    EXPECT_EQ(LuaBudget::of(L)->stopReason(), "Lua memory over 8388608 bytes");
    engine->executeString("ran = true");
    EXPECT_EQ("nil", global("ran"));
}

// An instruction can cost far more than the hook's interval assumes (a
// concatenation whose new string Lua compares with thousands of others
// of its length takes milliseconds): ten thousand of them would run
// seconds past the budget before the hook looked. Such work allocates,
// and the allocator looks too, so the call ends within a few
// instructions of its deadline, not thousands. Each turn here costs a
// millisecond (spend) and allocates two strings; the call's budget is
// 60 ms, and the watchdog's 120 ms is never reached.
TEST_F(BudgetTest, InstructionsThatCostMuchAreStoppedSoonAfterTheDeadline)
{
    LuaTestLog log;
    engine->executeString("turns = 0 local keep = {} "
                          "while true do turns = turns + 1 spend(1) keep[turns] = tostring(turns) .. 'x' end");
    EXPECT_TRUE(stack->isStopped());
    EXPECT_TRUE(log.contains("a script call ran over its time budget of 60 ms")) << log.all();
    const int turns = std::atoi(global("turns").c_str());
    EXPECT_GE(turns, 60);
    EXPECT_LE(turns, 60 + LuaBudget::kAllocationsPerLook) << "the hook alone would look after about 1,000 turns";
}

// Time spent inside one C function is out of the instruction hook's
// reach: the watchdog notices the call past twice its limit, and the
// script is stopped the moment the function returns to Lua. The function
// here stands for any long engine call: it spends 130 ms and returns once
// the watchdog has fired (the wait only ends a test that would hang).
TEST_F(BudgetTest, WatchdogStopsACallStuckInOneCFunction)
{
    lua_pushcfunction(L, [](lua_State* S) -> int {
        s_meter->advance(0.130);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!LuaBudget::of(S)->watchdogHasFired() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    });
    lua_setglobal(L, "stuckInC");
    LuaTestLog log;
    engine->executeString("stuckInC() afterwards = true");
    EXPECT_TRUE(LuaBudget::of(L)->watchdogHasFired());
    EXPECT_TRUE(stack->isStopped());
    EXPECT_EQ(global("afterwards"), "nil");
    EXPECT_TRUE(log.contains("[LUA BUDGET] a script call has run 120 ms of CPU inside one C function")) << log.all();
}

// A dictionary written to a file is serialised inside one C call: the
// serialisation looks at the call's deadline as it goes, gives up once it
// has passed (nothing is written), and the script is stopped as for any
// call over its time. Every look at the clock costs a millisecond; the
// 16 MiB of text take hundreds of looks.
TEST_F(BudgetTest, WritingADictionaryStopsAtTheCallsDeadline)
{
    const std::string data = talvotest::freshFolder("lua-budget-data");
    sdk::setWritableRoot(data);
    useMeter(0.001);
    fresh();
    LuaTestLog log;
    engine->executeString("local d = CCDictionary:create() local s = CCString:create(string.rep('a', 1048576)) "
                          "for i = 1, 16 do d:setObject(s, 'k' .. i) end "
                          "written = d:writeToFile('big.plist') afterwards = true");
    EXPECT_TRUE(stack->isStopped());
    EXPECT_EQ(global("afterwards"), "nil");
    EXPECT_TRUE(log.contains("writeToFile: gave up writing")) << log.all();
    EXPECT_FALSE(std::ifstream(data + "/big.plist").good());
    sdk::setWritableRoot("");
}

// The thread's CPU time in seconds, the clock the budget reads when no
// meter is set.
double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The same budget on the thread's real CPU clock. A little work is
// stopped only when that clock, read around the call, says the call
// spent more than its 60 ms: the verdict follows the clock the budget
// counts, not how fast the machine is, and on any machine that runs
// the call within its budget the call goes on. An endless loop is
// stopped, and so is a C function that spins until the watchdog,
// looking at the real clock, fires (the wait only ends a test that
// would hang).
TEST_F(BudgetTest, TheRealCpuClockStopsRunawaysOnly)
{
    useRealClock();
    fresh();
    const double limit = LuaBudget::of(L)->limits().callSeconds;
    ASSERT_DOUBLE_EQ(limit, 0.060);
    const double start = threadCpuSeconds();
    engine->executeString("local n = 0 for i = 1, 1000 do n = n + i end light = n");
    const double spent = threadCpuSeconds() - start;
    if (spent < limit) {
        EXPECT_EQ(global("light"), "500500");
        EXPECT_FALSE(stack->isStopped()) << spent * 1000 << " ms of CPU";
    }
    fresh();
    engine->executeString("while true do end");
    EXPECT_TRUE(stack->isStopped());

    fresh();
    lua_pushcfunction(L, [](lua_State* S) -> int {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!LuaBudget::of(S)->watchdogHasFired() && std::chrono::steady_clock::now() < giveUp) {
        }
        return 0;
    });
    lua_setglobal(L, "stuckInC");
    engine->executeString("stuckInC() afterwards = true");
    EXPECT_TRUE(LuaBudget::of(L)->watchdogHasFired());
    EXPECT_TRUE(stack->isStopped());
    EXPECT_EQ(global("afterwards"), "nil");
}

// An error every frame writes at most the allowed lines per second of the
// engine's clock; the next line written says how many were dropped.
// A script error line is written when the error happens, not when the
// frame's log batch ends: a frame that dies after the error (here it
// simply has not ended yet) still leaves it, and the lines held before
// it, in the log, in their order.
TEST_F(BudgetTest, ScriptErrorLinesLeaveAtOnceInsideAFrame)
{
    talvo_lua::LuaErrorLog::reset();
    char path[] = "/tmp/talvo-lua-errors-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const int saved = dup(2);
    const sdk::LogSink sink = sdk::setLogSink(nullptr);
    std::string written;
    {
        CCLogLineBatch frame;
        dup2(fd, 2);
        CCLog("held before the error");
        engine->executeString("error('failed inside the frame')");
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        written = text.str();
        CCLog("held after the error");
        CCFlushLogLines();
        dup2(saved, 2);
    }
    sdk::setLogSink(sink);
    close(saved);
    close(fd);
    std::remove(path);
    const size_t held = written.find("held before the error");
    const size_t error = written.find("failed inside the frame");
    ASSERT_NE(std::string::npos, error) << written;
    ASSERT_NE(std::string::npos, held) << written;
    EXPECT_LT(held, error);
    EXPECT_EQ(std::string::npos, written.find("held after the error")) << "other lines still wait for the frame";
}

// A package's script errors share its part of the log in bytes: a burst,
// refilled over the engine's clock; what did not fit is summed on one
// line once the time for it came (10 s), before the next line written.
TEST_F(BudgetTest, ScriptErrorLinesShareThePackagesPartOfTheLog)
{
    sdk::Clock::useSteppedClock();
    sdk::Settings::shared().setStringForKey("4096", "lua.log_burst_bytes");
    sdk::Settings::shared().setStringForKey("1024", "lua.log_bytes_per_second");
    talvo_lua::LuaErrorLog::reset();
    LuaTestLog log;
    const unsigned long droppedBefore = talvo_lua::LuaErrorLog::droppedTotal();
    sdk::Clock::advanceBy(1);
    // Errors that differ (a repeat of one error is counted apart, not
    // written again), of about 1,100 bytes each with what the log adds:
    // three fit in 4 KiB.
    for (int frame = 0; frame < 30; ++frame)
        engine->executeString(
            ("error(string.rep('x', 1000) .. ' failing every frame, frame " + std::to_string(frame) + "')").c_str());
    size_t errors = 0;
    for (const std::string& l : log.lines)
        if (l.find("failing every frame") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 3u);
    EXPECT_EQ(talvo_lua::LuaErrorLog::droppedTotal() - droppedBefore, 27u);
    EXPECT_FALSE(log.contains("dropped")) << "the sum waits for its time";
    sdk::Clock::advanceBy(10);
    engine->executeString("error('ten seconds later')");
    const int sum = log.lineOf("[PACKAGE LOG] 27 script error line(s) (");
    EXPECT_GE(sum, 0);
    EXPECT_LT(sum, log.lineOf("ten seconds later"));
    EXPECT_FALSE(log.contains("[LUA ERROR] 27")) << "[LUA ERROR] labels script errors only";
    sdk::Settings::shared().removeKey("lua.log_burst_bytes");
    sdk::Settings::shared().removeKey("lua.log_bytes_per_second");
    talvo_lua::LuaErrorLog::reset();
    sdk::Clock::useRealClock();
}

// A package that makes the engine refuse the same read 20,000 times a
// frame, each under a pcall, for 60 s of the engine's clock (a frame a
// second here): the engine's refusal line is written once in full, then
// counted and said every 10 s as a script error is, and the package's
// share of the log (both streams) stays under 1 MB. Engine lines that
// differ share the error lines' allowance a second.
TEST_F(BudgetTest, EngineLinesAPackageCausesAreCountedAsItsErrors) {
    sdk::Clock::useSteppedClock();
    talvo_lua::LuaErrorLog::reset();
    const std::string refused = "getFileDataForLua: refused the mode \"w\" for cloud.qjb";
    LuaTestLog log;
    testing::internal::CaptureStdout();
    engine->executeString(
        "local fu = CCFileUtils:sharedFileUtils()\n"
        "function frame() for i = 1, 20000 do pcall(fu.getFileDataForLua, fu, 'cloud.qjb', 'w') end end");
    const int frames = 60;
    for (int frame = 0; frame < frames; ++frame) {
        engine->executeString("frame()");
        sdk::Clock::advanceBy(1);
    }
    talvo_lua::LuaErrorLog::sayRepeats();
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t bytes = printed.size();
    unsigned long said = 0;
    for (const std::string& line : log.lines) {
        bytes += line.size() + 1;
        const size_t at = line.find("the same line ");
        if (at != std::string::npos && line.find(refused) != std::string::npos)
            said += std::strtoul(line.c_str() + at + 14, nullptr, 10);
    }
    size_t inFull = 0;
    for (size_t at = printed.find(refused); at != std::string::npos; at = printed.find(refused, at + 1)) ++inFull;
    std::printf("[figures] %d frames of 20,000 refused reads: %zu bytes of log, %zu line(s) in full\n", frames, bytes,
                inFull);
    EXPECT_EQ(inFull, 1u) << printed;
    EXPECT_EQ(said, 20000ul * frames - 1) << "every repeat is counted";
    EXPECT_LT(bytes, size_t(1) << 20);
    EXPECT_FALSE(log.contains("[LUA ERROR] (no message)"));

    // Lines that differ are written while the share has room, and the rest
    // summed once the time for it came.
    sdk::Settings::shared().setStringForKey("4096", "lua.log_burst_bytes");
    sdk::Settings::shared().setStringForKey("1", "lua.log_bytes_per_second");
    talvo_lua::LuaErrorLog::reset();
    testing::internal::CaptureStdout();
    engine->executeString(
        "local fu = CCFileUtils:sharedFileUtils()\n"
        "for i = 1, 100 do pcall(fu.getFileDataForLua, fu, 'f' .. i, 'w') end");
    sdk::Clock::advanceBy(10);
    engine->executeString("error('ten seconds later')");
    const std::string differing = testing::internal::GetCapturedStdout();
    size_t written = 0, writtenBytes = 0;
    for (size_t at = differing.find("refused the mode"); at != std::string::npos;
         at = differing.find("refused the mode", at + 1)) {
        ++written;
        // The text after the engine's prefix, and what the log adds to it.
        const size_t start = differing.rfind("Talvo2d: ", at) + 9;
        writtenBytes += differing.find('\n', at) - start + talvo_lua::LuaErrorLog::kLineOverheadBytes;
    }
    EXPECT_GT(written, 10u) << differing;
    EXPECT_LT(written, 100u) << differing;
    EXPECT_LE(writtenBytes, 4096u);
    // The error after them, in a share that still owes, is dropped too.
    EXPECT_TRUE(log.contains("[PACKAGE LOG] 1 script error line(s) and " + std::to_string(100 - written) +
                             " engine line(s) ("))
        << log.all();
    sdk::Settings::shared().removeKey("lua.log_burst_bytes");
    sdk::Settings::shared().removeKey("lua.log_bytes_per_second");
    talvo_lua::LuaErrorLog::reset();
    sdk::Clock::useRealClock();
}

// The lines written while the package's engine account is active on the
// thread (its movie's frames, the engine's work for it), with no script of
// it running, are its share of the log as well; the host's own lines are
// not. Trace lines, which a verbose log and a test's sink show, never take
// the last half of the share: a script error after a flood of them is
// still written.
TEST_F(BudgetTest, LinesWrittenForThePackageOutsideItsCallsAreItsShare)
{
    sdk::Clock::useSteppedClock();
    sdk::Settings::shared().setStringForKey("8192", "lua.log_burst_bytes");
    sdk::Settings::shared().setStringForKey("1", "lua.log_bytes_per_second");
    talvo_lua::LuaErrorLog::reset();
    LuaTestLog log;
    const int account = talvo_lua::LuaBudget::of(L)->engineAccount();
    const int before = talvo2d::PackageMemory::setActive(account);
    for (int i = 0; i < 200; ++i) CCLogTrace("a trace of the package's movie, line %d", i);
    talvo2d::PackageMemory::setActive(before);
    for (int i = 0; i < 200; ++i) CCLog("a line of the host's own, line %d", i);
    const int traces = log.count("a trace of the package's movie, line ");
    EXPECT_GT(traces, 0);
    // Each costs its text (37 or 38 bytes) and what the log adds: half of
    // 8 KiB holds about 45 of them.
    EXPECT_LE(traces, 4096 / (37 + int(talvo_lua::LuaErrorLog::kLineOverheadBytes)) + 1) << traces;
    EXPECT_EQ(log.count("a line of the host's own, line "), 200);
    engine->executeString("error('said after the flood')");
    EXPECT_TRUE(log.contains("[LUA ERROR] [string \"error('said after the flood')\"]:1: said after the flood"))
        << log.all();
    // An engine line, counted as a repeat once written in full.
    talvo2d::PackageMemory::setActive(account);
    for (int i = 0; i < 50; ++i) CCLog("the package's movie refused a load");
    talvo2d::PackageMemory::setActive(before);
    EXPECT_EQ(log.count("the package's movie refused a load"), 1);
    sdk::Clock::advanceBy(10);
    talvo_lua::LuaErrorLog::sayRepeats();
    EXPECT_TRUE(log.contains("[PACKAGE LOG] the same line 49 more time(s) in the last 10 s: the package's movie refused a load"))
        << log.all();
    EXPECT_TRUE(log.contains("[PACKAGE LOG] " + std::to_string(200 - traces) + " trace line(s) (")) << log.all();
    sdk::Settings::shared().removeKey("lua.log_burst_bytes");
    sdk::Settings::shared().removeKey("lua.log_bytes_per_second");
    talvo_lua::LuaErrorLog::reset();
    sdk::Clock::useRealClock();
}

// Near the 8 MiB cap the budget collects in full, and live data over 7/8
// of it is out of memory. A script that keeps what it makes ends with the
// memory line, garbage made along the way or not; one that keeps live data
// well under the cap and makes large garbage plays on: the collection
// runs at the instruction after memory use passed the mark near the cap,
// before garbage alone takes the package over it. Each look at the clock
// counts 0.1 ms of the 60 ms, so that a collector that looked at it over
// and over would stop the runaways for time. (On the real clock the first
// loop spends its time in Lua's interning of its strings, each compared
// with every one of its length that its hash cannot tell apart; at 64 MiB
// it meets the time budget first, at about 28 MiB.)
TEST_F(BudgetTest, MemoryNearTheCapEndsRunawaysOnly)
{
    const struct {
        const char* name;
        const char* code;
        bool plays;
    } cases[] = {
        {"1 KB strings made by a concatenation, kept", "hog = {} while true do hog[#hog + 1] = string.rep('x', 1024) .. #hog end",
         false},
        {"a table kept and five dropped each turn",
         "hog = {} while true do hog[#hog + 1] = {#hog} for j = 1, 5 do local g = {j} end end", false},
        {"strings of 100 KB kept, each after 100 KB of garbage",
         "hog = {} while true do local g = string.rep('g', 100000) .. #hog hog[#hog + 1] = g .. 'k' end", false},
        {"5 MiB kept, 25 MiB of 64 KiB strings dropped",
         "keep = {} for i = 1, 80 do keep[i] = string.rep(string.char(65 + i % 26), 65500) .. i end\n"
         "for i = 1, 400 do local s = string.rep('g', 65500) .. i end done = true",
         true},
        {"4 MiB kept, 50 MiB of 256 KiB strings dropped",
         "keep = {} for i = 1, 64 do keep[i] = string.rep(string.char(65 + i % 26), 65500) .. i end\n"
         "for i = 1, 200 do local s = string.rep('g', 262100) .. i end done = true",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useMeter(0.0001);
        fresh();
        LuaTestLog log;
        engine->executeString(c.code);
        std::printf("[memory] %s: %s, peak %zu KiB of 8192\n", c.name, stack->isStopped() ? "stopped" : "plays",
                    LuaBudget::of(L)->memoryPeak() >> 10);
        EXPECT_EQ(stack->isStopped(), !c.plays) << log.all();
        EXPECT_LE(LuaBudget::of(L)->memoryPeak(), size_t(8) << 20);
        if (c.plays) {
            EXPECT_EQ(global("done"), "true");
            EXPECT_FALSE(log.contains("[LUA BUDGET]")) << log.all();
        } else {
            EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: Lua memory over 8388608 bytes")) << log.all();
            EXPECT_FALSE(log.contains("time budget")) << log.all();
        }
    }
}

// The frame watch's rule, on readings of the main thread's clocks given
// here: busy for the bound in CPU time, or away for the bound with under a
// tenth of it in CPU, where time the thread waited to run (ready, but the
// machine's other work had the CPUs) is not time away.
TEST(FrameWatchRule, TimeWaitedToRunIsNotTimeAway)
{
    using State = LuaBudget::FrameLoopState;
    const struct {
        const char* name;
        double away, busy, waited;
        State state;
    } cases[] = {
        {"a start of 2.5 s of CPU on a loaded machine, 30 s in", 30.003, 1.862, 28.1, State::Coming},
        {"the same start starved further", 90.0, 2.4, 87.5, State::Coming},
        {"a system call that does not come back", 30.0, 0.01, 0.0, State::Blocked},
        {"a wait that wakes now and then, on a loaded machine", 40.0, 0.5, 5.0, State::Blocked},
        {"a wait, and as long again waiting to run", 60.0, 0.5, 30.0, State::Blocked},
        {"a loop spinning for the bound in CPU", 31.0, 30.0, 0.5, State::Busy},
        {"a loop spinning for the bound, starved", 400.0, 30.0, 370.0, State::Busy},
        {"a slow frame with a tenth of its time in CPU", 30.0, 3.0, 0.0, State::Coming},
        {"not yet the bound", 29.0, 0.0, 0.0, State::Coming},
        // A reading taken at another moment than the wall clock's may
        // count a little more waited than away.
        {"waited read past away", 30.0, 0.0, 30.5, State::Coming},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(LuaBudget::frameLoopState(30.0, c.away, c.busy, c.waited)), int(c.state));
    }
}
