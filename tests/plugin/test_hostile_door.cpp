#include "CCDirector.h"
#include "HostRun.h"
#include "HostilePackageFixture.h"
#include "OverrideAnswerRows.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "base_nodes/CCNode.h"
#include "platform/ScriptPanic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

// Every call the engine makes into a package's script goes through one
// door, tried as a hostile package would: an engine assertion or refusal
// reached from a script override the frame loop calls, from a finalizer or
// a cleanup override at the stop, is the script's error at its line (it
// ended the home screen with SIGABRT, or answered a pcall with true); a
// bound value's __index that never ends is stopped within its call's
// budget (it held the home screen until its frame watch ended it); an
// array doubled in a coroutine is stopped at the package's limit by the
// coroutine's line (it went on to four times the limit); and a movie a
// stopped package left behind calls into no interpreter, nor makes one for
// the next package.

namespace {

// A device root of its own with the project's packages, played by the home
// screen host with the settings given (on top of the device's own).
struct HomeScreen {
    std::string root;
    std::string packages;

    explicit HomeScreen(const std::string& name) : root(hostrun::freshRoot(name)), packages(root + "/device/Documents/Talvo/") {
        const std::string copy = "mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'";
        EXPECT_EQ(std::system(copy.c_str()), 0);
    }
    // The host plays id from its first refresh and 4524 from refresh 20;
    // answers the run.
    talvotest::Run play(const std::string& id, const std::string& settings, const std::string& options = "") {
        const std::string conf = root + "/device/Library/Talvo/settings.conf";
        EXPECT_TRUE(talvotest::writeAll(conf, settings));
        chmod(conf.c_str(), 0600);
        EXPECT_TRUE(talvotest::writeAll(root + "/steps.scenario", "1 message " + id + "\n20 message 4524\n"));
        const std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                    talvotest::shellQuoted(root + "/device") + " --frames 30 --scenario " +
                                    talvotest::shellQuoted(root + "/steps.scenario") + options;
        const talvotest::Run run = talvotest::runProgram(command, root + "/log-" + id + ".txt");
        std::printf("[door] package %s: %s %d\n", id.c_str(), WIFSIGNALED(run.status) ? "signal" : "exit",
                    WIFSIGNALED(run.status) ? WTERMSIG(run.status) : WEXITSTATUS(run.status));
        return run;
    }
};

// A run that ended as a run ends (0: everything played as meant; 1: a
// package did not): never a signal, nor the status of one (134, SIGABRT's).
bool endedAsARun(const talvotest::Run& run) { return run.exitedWith(0) || run.exitedWith(1); }

// The last line of a run's log.
std::string lastLine(const std::string& log) {
    std::string text = log;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// The script's parts that the rows share: a child that has a parent (so
// that adding it again is refused by the engine's assertion), and a node
// whose methods the script overrides (w), on the package's layer.
const char kScriptClass[] =
    "local layer = sceneControllerLayer()\n"             // line 2 of the script file
    "local child = CCNode:create() layer:addChild(child)\n"
    "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n";

}  // namespace

#ifdef TALVO_SPRINGBOARD

// An engine assertion reached inside a door the frame loop or the stop
// opens: adding a child that has a parent from a script override of draw,
// visit or update (the frame loop calls them), from a finalizer or a
// cleanup override (the stop runs them). Each ended the home screen with
// SIGABRT; each is now the script's error at its file and line, and the
// default package plays after. A refusal that does not abort (a node added
// to itself), under the override's pcall, answered true; it is now false
// with the script's line.
TEST(HostileDoor, AnAssertionInsideAnyDoorIsTheScriptsErrorAtItsLine) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string added = "ASSERT FAILED ON LUA EXECUTE: child already added. It can't be added again";
    const struct {
        const char* id;
        const char* what;
        std::string script;  // after kScriptClass (whose lines are 2 to 4 of the file)
        std::string said;
    } rows[] = {
        {"9801", "draw, from the frame loop", "function w:draw() layer:addChild(child) end\nlayer:addChild(w)\n",
         "9801/evil.qjm:5: " + added},
        {"9802", "visit, from the frame loop", "function w:visit() layer:addChild(child) end\nlayer:addChild(w)\n",
         "9802/evil.qjm:5: " + added},
        {"9803", "update, from the scheduler's pass",
         "function w:update(dt) layer:addChild(child) end\nlayer:addChild(w)\nw:scheduleUpdate()\n",
         "9803/evil.qjm:5: " + added},
        {"9804", "a finalizer, at the stop",
         "keep = newproxy(true)\ngetmetatable(keep).__gc = function() layer:addChild(child) end\n",
         "in a finalizer: 9804/evil.qjm:6: " + added},
        {"9805", "cleanup, at the stop", "function w:cleanup() layer:addChild(child) end\nlayer:addChild(w)\n",
         "9805/evil.qjm:5: " + added},
        {"9806", "a refusal under pcall in draw",
         "local lone = CCNode:create()\n"
         "function w:draw() print('refusal', pcall(function() lone:addChild(lone) end)) end\nlayer:addChild(w)\n",
         "refusal\tfalse\t9806/evil.qjm:6: ASSERT FAILED ON LUA EXECUTE: addChild: the child is this node or one of its "
         "parents; refused"},
    };
    HomeScreen home("plugin-hostile-door-assertions");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(home.packages, row.id, kScriptClass + row.script));
        const talvotest::Run run = home.play(row.id, "");
        const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
        EXPECT_TRUE(endedAsARun(run)) << tail;
        EXPECT_NE(run.log.find(row.said), std::string::npos) << tail;
        EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
    }
}

// Script code the door itself would reach before the call it makes: a
// bound value whose __index never returns, reached by the frame loop's
// lookup of the node's methods, is a call of the package's, which its
// call's budget stops by the line where it looped (it held the home screen
// until the frame watch ended it, exit code 6); an __index on the globals
// that never returns, once the package took its traceback handler away,
// is not run by the door's look for that handler (it ran with nothing to
// catch its budget's error, and the home screen ended at once on an
// unprotected error). An error handler that never ends, xpcall's or the
// package's traceback handler, called for the budget's own error (raised
// from the interpreter's hook, where no hook runs) is not run: it ran with
// nothing to stop it, and the stuck-call watch ended the home screen
// (exit code 6). The default package plays after each.
TEST(HostileDoor, ALookupThatNeverEndsIsStoppedWithinItsCall) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const struct {
        const char* id;
        const char* what;
        const char* script;
        const char* said;  // "": the package plays on
    } rows[] = {
        {"9811", "the override's lookup",
         "local w = Lua__CCNode:new()\n"
         "w:tolua__set_instance(setmetatable({}, {__index = function(t, k)\n"
         "  if k == 'draw' then while true do end end\n"
         "end}))\n"
         "sceneControllerLayer():addChild(w)\n",
         "[LUA BUDGET] package stopped: a script call ran over its time budget of 500 ms at 9811/evil.qjm:4"},
        {"9812", "the traceback handler's lookup",
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() end, 0, false)\n"
         "__G__TRACKBACK__ = nil\n"
         "setmetatable(_G, {__index = function(t, k) while true do end end})\n",
         ""},
        {"9813", "xpcall's handler",
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  xpcall(function() error('a') end, function(e) while true do end end)\n"
         "end, 0, false)\n",
         "[LUA BUDGET] package stopped: a script call ran over its time budget of 500 ms at 9813/evil.qjm:3"},
        {"9814", "the traceback handler, on the budget's error",
         "__G__TRACKBACK__ = function(e) while true do end end\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() while true do end end, 0, false)\n",
         "[LUA BUDGET] package stopped: a script call ran over its time budget of 500 ms at 9814/evil.qjm:3"},
    };
    HomeScreen home("plugin-hostile-door-lookup");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(home.packages, row.id, row.script));
        // The call's budget is the default one; the frame watch is given a
        // bound twenty times that, so that a stop by it is told from one by
        // the call's budget on any machine.
        const talvotest::Run run = home.play(row.id, "lua.call_time_limit_ms = 500\ntalvo.frame_loop_limit_ms = 10000\n");
        const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
        EXPECT_TRUE(endedAsARun(run)) << tail;
        EXPECT_EQ(run.log.find("unprotected error"), std::string::npos) << tail;
        if (*row.said) {
            EXPECT_NE(run.log.find(row.said), std::string::npos) << tail;
        }
        EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
    }
}

// A value an override hands back is read inside the door: a table whose
// __index raises or never ends where the engine reads a transform, and an
// object of another class where it reads a camera, are the script's error
// at its line (the first two ended the home screen at once on Lua's panic,
// exit 1, and the package was set aside at the next start; the third was
// read as what the engine asked for). A script that took a class's assignment watch off and
// replaced the global "tolua" with a table whose __index raises made the
// watch's re-installing read end the home screen the same way at the next
// frame. Each package plays, and the default package plays after.
TEST(HostileDoor, AValueAnOverrideHandsBackIsReadInsideTheDoor) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const struct {
        const char* id;
        const char* what;
        std::string script;  // after kScriptClass (whose lines are 2 to 4 of the file)
        std::string said;    // "": the package plays on with no error
    } rows[] = {
        {"9841", "a returned table whose __index raises",
         "local n = Lua__CCNode:new() n:init() layer:addChild(n)\n"
         "n:tolua__set_instance({ nodeToParentTransform = function()\n"
         "  return setmetatable({}, {__index = function() error('x') end}) end })\n",
         "9841/evil.qjm:7: x"},
        {"9842", "a returned table whose __index never ends",
         "local n = Lua__CCNode:new() n:init() layer:addChild(n)\n"
         "n:tolua__set_instance({ nodeToParentTransform = function()\n"
         "  return setmetatable({}, {__index = function() while true do end end}) end })\n",
         "[LUA BUDGET] package stopped: a script call ran over its time budget of 500 ms at 9842/evil.qjm:7"},
        {"9843", "an object of another class where a camera is read",
         "function w:getCamera() return ccp(1, 2) end\n"
         "layer:addChild(w) w:runAction(CCOrbitCamera:create(1, 1, 0, 0, 90, 0, 0))\n",
         "9843/evil.qjm:5: the override 'getCamera' returned a CCPoint where a CCCamera is expected"},
        {"9844", "the watch taken off and tolua replaced",
         "layer:addChild(w)\n"
         "function w:draw() self:CCNode__draw() end\n"
         "rawset(Lua__CCNode, '__newindex', nil)\n"
         "tolua = setmetatable({}, {__index = function(_, k) error(k) end})\n",
         ""},
    };
    HomeScreen home("plugin-hostile-door-exchange");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(home.packages, row.id, kScriptClass + row.script));
        const talvotest::Run run = home.play(row.id, "lua.call_time_limit_ms = 500\ntalvo.frame_loop_limit_ms = 10000\n");
        const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
        EXPECT_TRUE(endedAsARun(run)) << tail;
        EXPECT_EQ(run.log.find("unprotected error"), std::string::npos) << tail;
        if (!row.said.empty()) {
            EXPECT_NE(run.log.find(row.said), std::string::npos) << tail;
        } else {
            EXPECT_EQ(run.log.find("[LUA ERROR]"), std::string::npos) << tail;
            EXPECT_NE(run.log.find("message for " + std::string(row.id) + " answered, Status 1"), std::string::npos)
                << tail;
        }
        EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
    }
}

// An override's answer is one answer, checked before the engine leans on
// it; the engine's own list and links are its own. Each package ended the
// home screen: a child's z-order that grew the list while a sprite sorted
// it (SIGSEGV, a write into the list's freed array), a camera answered nil
// to an orbit camera at its start and in its step (SIGSEGV), a sprite's
// children answered as an array and then nil as it reordered (SIGSEGV), a
// batched sprite's children answered as 2,000 and then 1 as its batch
// sorted (SIGSEGV, a read past the array), a batched sprite's parent
// answered as a plain node (SIGABRT, the engine's assertion), and a
// setParent that does nothing, which let two nodes be each other's child
// (SIGSEGV, a visit without end), and a setParent that takes the child away
// again, which left it linked to a parent that did not list it and was
// freed (SIGSEGV at its removal); a particle system whose parent answered a
// batch it was not in, taken as its batch, and one whose setBatchNode did
// nothing as its batch let go of it (SIGSEGV, a write into the freed
// batch's atlas), and a batched sprite whose setBatchNode did nothing as
// its batch let go of it (SIGSEGV: getBatchNode answered the freed batch);
// a parallax node's ancestor whose parent is answered as the layer and nil
// by turns (SIGSEGV, a read through nil), a parallax node's child that
// leaves as it enters, taken for a child by its answer (a write into the
// freed child), a node whose children are answered as the node itself
// (stack overflow in the frame's rate walk), and ten moves of x only on a
// node whose y is answered as not a number (ten false warnings).
// Each package now plays on, or is stopped
// at its line, and the default package plays after.
TEST(HostileDoor, AnOverridesAnswerIsCheckedBeforeTheEngineLeansOnIt) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    HomeScreen home("plugin-hostile-door-answers");
    for (const auto& row : overrideanswers::rows()) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(home.packages, row.id, overrideanswers::kPrelude + row.script));
        const talvotest::Run run = home.play(row.id, "");
        const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
        EXPECT_TRUE(endedAsARun(run)) << tail;
        EXPECT_EQ(run.log.find("unprotected error"), std::string::npos) << tail;
        if (!row.said.empty()) {
            EXPECT_NE(run.log.find(row.said), std::string::npos) << tail;
        } else {
            EXPECT_EQ(run.log.find("[LUA ERROR]"), std::string::npos) << tail;
            EXPECT_NE(run.log.find("message for " + std::string(row.id) + " answered, Status 1"), std::string::npos)
                << tail;
        }
        if (!row.unsaid.empty()) {
            EXPECT_EQ(run.log.find(row.unsaid), std::string::npos) << tail;
        }
        EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
    }
}

// An array doubled in a coroutine the package's start resumes, under an
// engine memory limit of 64 MiB: the memory watch stops the coroutine at
// the call that passed the limit, and the run's last line names the
// script's file and line and the call. It went on to four times the limit
// before (1 GiB under the default one), stopped on the main thread naming
// resume.
TEST(HostileDoor, AnArrayDoubledInACoroutineIsStoppedAtTheLimit) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    HomeScreen home("plugin-hostile-door-coroutine");
    const size_t limit = size_t(64) << 20;
    ASSERT_TRUE(scriptpackage::write(home.packages, "9821",
                                     "local co = coroutine.create(function()\n"
                                     "  local a = CCArray:create() a:addObject(CCNode:create())\n"
                                     "  for i = 1, 40 do\n"
                                     "    a:addObjectsFromArray(a)\n"
                                     "    print('doubled to ' .. a:count())\n"
                                     "  end\n"
                                     "end)\n"
                                     "coroutine.resume(co)\n"));
    // --verbose: the stop's trace line says what the package held.
    const talvotest::Run run = home.play("9821", "lua.engine_memory_limit = " + std::to_string(limit) + "\n", " --verbose");
    const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
    EXPECT_TRUE(run.exitedWith(1)) << tail;
    const std::string last = "package 9821 does not play as meant: 9821/evil.qjm:5: engine memory over " +
                             std::to_string(limit) +
                             " bytes in a call of addObjectsFromArray; the scenario's message asks for it: exit code 1";
    const std::string line = lastLine(run.log);
    EXPECT_EQ(line.substr(line.size() > last.size() ? line.size() - last.size() : 0), last) << tail;
    // The coroutine went on only after calls that left the package within
    // its limit: the array it printed held 8 bytes a node within it. (With
    // --verbose the script's own text is in the log too.)
    double most = 0;
    for (size_t at = run.log.find("[LUA-print] doubled to "); at != std::string::npos;
         at = run.log.find("[LUA-print] doubled to ", at + 1))
        most = std::max(most, std::atof(run.log.c_str() + at + 23));
    const size_t stop = run.log.find("PackageSession: package 9821 stopped in ");
    const size_t held = stop == std::string::npos ? stop : run.log.find("it held ", stop);
    std::printf("[door] the coroutine went on with %.0f nodes at most; the package held %.0f KiB at most, under a "
                "limit of %zu KiB\n",
                most, held == std::string::npos ? -1.0 : std::atof(run.log.c_str() + held + 8), limit >> 10);
    EXPECT_LE(most, double(limit / 8)) << tail;
}

#endif

// The interpreters the engine makes, each with where the log stood then;
// the link (CMakeLists.txt) sends LuaBudget::newState through this first.
namespace talvo_lua {
struct LuaBudgetLimits;
}
static std::vector<size_t> s_madeAt;
static const talvotest::LogCapture* s_log = nullptr;

extern "C" lua_State* __real__ZN9talvo_lua9LuaBudget8newStateERKNS_15LuaBudgetLimitsE(const talvo_lua::LuaBudgetLimits&);
extern "C" lua_State* __wrap__ZN9talvo_lua9LuaBudget8newStateERKNS_15LuaBudgetLimitsE(
    const talvo_lua::LuaBudgetLimits& limits) {
    s_madeAt.push_back(s_log ? s_log->all().size() : 0);
    return __real__ZN9talvo_lua9LuaBudget8newStateERKNS_15LuaBudgetLimitsE(limits);
}

namespace {

class HostileDoorInProcess : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        s_log = &log;
        s_madeAt.clear();
    }
    void TearDown() override {
        s_log = nullptr;
        HostilePackageFixture::TearDown();
    }
};

}  // namespace

// A movie a package hung over its scene as the notification node, running
// when the package stops (as a walk cut at the frame's budget leaves it):
// the stop takes it down after the package's interpreter closed, and its
// exit calls callLua. The call finds no interpreter and is refused; it made
// a new interpreter (and engine account) inside the stop before, and the
// next package played in that one.
TEST_F(HostileDoorInProcess, AStoppedPackagesMovieCallsIntoNoInterpreter) {
    // The movie plays on the layer a while (its first frame registers its
    // exit's function), then leaves it to hang over the scene, playing.
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9831",
                                     "ZUZAVNode:registerASCallLuaScriptHandler(function(key) error('heard ' .. key, 0) end)\n"
                                     "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
                                     "sceneControllerLayer():addChild(node)\n"
                                     "node:setRepeat(true)\n"
                                     "node:runAction()\n"
                                     "local frames = 0\n"
                                     "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                                     "  frames = frames + 1\n"
                                     "  if frames ~= 10 then return end\n"
                                     "  node:retain()\n"
                                     "  node:removeFromParentAndCleanup(false)\n"
                                     "  CCDirector:sharedDirector():setNotificationNode(node)\n"
                                     "  node:runAction()\n"
                                     "  node:release()\n"
                                     "end, 0, false)\n",
                                     "9831/bg.png.png"));
    std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/exit_calllua.swf", talvoRoot + "9831/movie.qjf");
    std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", talvoRoot + "9831/bg.qjb");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9831"), 1) << all();
    // The movie's rate sets the director's: a few frames a second.
    talvo2d::CCDirector* director = talvo2d::CCDirector::sharedDirector();
    for (int i = 0; i < 600 && !director->getNotificationNode(); ++i) step(1);
    talvo2d::CCNode* hung = director->getNotificationNode();
    ASSERT_NE(hung, nullptr) << all();
    ASSERT_TRUE(logged("heard exit")) << "its exit called the package while it played\n" << all();
    // Running, as a walk cut at the frame's budget leaves a node it did
    // not reach.
    hung->onEnter();
    const size_t made = s_madeAt.size();
    const size_t from = all().size();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    const std::string after = all().substr(from);
    const size_t stopped = after.find("PackageSession: package 9831 stopped");
    ASSERT_NE(stopped, std::string::npos) << after;
    EXPECT_NE(after.find("callLua(\"exit\"): the movie's package is no longer running; refused"), std::string::npos)
        << after;
    EXPECT_EQ(after.find("heard exit"), std::string::npos) << after;
    // The one interpreter made since is the next package's, made by its
    // start after the stop.
    ASSERT_EQ(s_madeAt.size(), made + 1) << after;
    EXPECT_GT(s_madeAt.back(), from + stopped) << "an interpreter was made inside the stop\n" << after;
    EXPECT_EQ(scenePackage(), "4524");
    step(2);
    view->release();
}

// An engine assertion met while the engine works for a package, outside
// every script call, where that work has a landing (a frame's walk, a run
// loop's pass): the package is stopped over it and its work ends at the
// landing, as a panic's does; the host goes on and the default package
// plays after. It ended the process (SIGABRT).
TEST_F(HostileDoorInProcess, AnEngineAssertionMetForAPackageStopsThatPackageAtItsLanding) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9858", "sceneControllerLayer():addChild(CCNode:create())\n"));
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9858"), 1) << all();
    step(2);
    bool wentOn = false;
    const bool ended = talvo2d::platform::landScriptPanic([&] {
        CCAssert(wentOn, "an engine assertion");
        wentOn = true;
    });
    EXPECT_FALSE(ended);
    EXPECT_FALSE(wentOn) << "the work ended at the assertion";
    step(2);
    EXPECT_TRUE(logged("[LUA BUDGET] package stopped: an engine assertion met while the engine worked for it: an "
                       "engine assertion (wentOn) (package 9858)"))
        << all();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}
