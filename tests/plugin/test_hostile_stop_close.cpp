#include "CCDirector.h"
#include "CloseBindRows.h"
#include "ExitCodes/ExitCodes.h"
#include "Foundation/MemoryBound.h"
#include "Foundation/NSLog.h"
#include "CCLuaEngine.h"
#include "ExitCodes/ExitCodes.h"
#include "Foundation/PackageContract.h"
#include "HostRun.h"
#include "HostilePackageFixture.h"
#include "LuaBudget.h"
#include "PackageCrashGuard.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCObject.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "lua.hpp"
#include "tolua++.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

// A package's close (its last events, its finalizers) runs inside its
// stop, in its own folders, whatever state it was stopped in, and nothing
// it does there outlives it or reaches the next package. The home
// screen's crash marker names the package the host works on at every
// moment, and a host that a package's call holds inside C ends itself,
// so that its next start sets that package aside.
class StopCloseTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();
        s_meter = meter.get();
        s_seen.clear();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        s_meter = nullptr;
        HostilePackageFixture::TearDown();
    }
    static lua_State* packageState() {
        return talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    }
    // What the home screen's marker names now ("" when there is none).
    static std::string marker() {
        std::string text = talvotest::readAll(PackageCrashGuard::markerPath());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // A file of a package's data folder ("" when it is not there).
    static std::string dataFile(const std::string& id, const std::string& name) {
        return talvotest::readAll(sdk::package::dataFolder(id) + "/" + name);
    }
    // The running package's scripts may call seen(what): the test keeps
    // what the marker named then; and probe(array, what): an engine
    // object the package made, held by the array only, which notes the
    // marker when it is freed (an array that holds itself goes at its
    // package's object collection, with what it holds).
    void giveProbes() {
        lua_State* L = packageState();
        lua_pushcfunction(L, [](lua_State* S) -> int {
            s_seen[luaL_checkstring(S, 1)] = marker();
            return 0;
        });
        lua_setglobal(L, "seen");
        lua_pushcfunction(L, [](lua_State* S) -> int {
            auto* list = static_cast<talvo2d::CCArray*>(tolua_tousertype(S, 1, nullptr));
            if (!list) return luaL_error(S, "probe wants an array");
            Probe* probe = new Probe(luaL_checkstring(S, 2));
            list->addObject(probe);
            probe->release();
            return 0;
        });
        lua_setglobal(L, "probe");
    }
    // stuck(): a call that stays inside C for good, as far as the budget's
    // clock can tell (it spends far past every limit at once); it returns
    // only after a bound, so that a host that never ends fails the test
    // instead of holding it.
    static void giveStuck(lua_State* L) {
        lua_pushcfunction(L, [](lua_State*) -> int {
            if (s_meter) s_meter->advance(1000.0);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::printf("[stuck] the host was not ended\n");
            return 0;
        });
        lua_setglobal(L, "stuck");
    }

    // A home screen of its own (a program the test runs): the device root
    // it is given, whose packages the engine reads.
    void playOnDevice(const std::string& device) {
        sdk::setDeviceRoot(device);
        talvo2d::CCFileUtilsIOS::setApplicationRoots(root + "/bundle/", device + "/Documents/");
        talvo2d::CCFileUtils::purgeFileUtils();
    }

    struct Probe : talvo2d::CCObject {
        explicit Probe(std::string what) : m_what(std::move(what)) {}
        ~Probe() override { s_seen[m_what] = marker(); }
        std::string m_what;
    };

    static std::map<std::string, std::string> s_seen;
    static talvotest::ScriptCpuMeter* s_meter;
};

std::map<std::string, std::string> StopCloseTest::s_seen;
talvotest::ScriptCpuMeter* StopCloseTest::s_meter = nullptr;

namespace {

// A finalizer that writes what it is given into a file of the folder in
// force when it runs.
std::string finalizerWriting(const std::string& file, const std::string& body) {
    return "keep = newproxy(true)\n"
           "getmetatable(keep).__gc = function()\n" +
           body + "\n  local f = io.open('" + file + "', 'w') if f then f:write(result or 'ran') f:close() end\nend\n";
}

// Gives back the last reference of an object it made, then takes one
// again: refused, since the object is gone.
const char kReleaseThenRetain[] =
    "  local o = CCObject:new() o:release()\n"
    "  local ok = pcall(function() o:retain() end)\n"
    "  result = ok and 'retained' or 'refused'";

}  // namespace

// A package stopped before its first frame (it ended itself, or its
// start ran over its budget) and one switched away from after it played:
// each one's finalizer runs inside the stop, so the file it writes is in
// its own data folder as soon as the message is answered, and none
// reaches the folder of the package that plays next.
TEST_F(StopCloseTest, TheCloseRunsInsideTheStop) {
    const struct {
        const char* id;
        const char* start;  // after the finalizer is set
        long status;        // the message's answer
    } rows[] = {
        {"7211", "CCDirector:sharedDirector():endToLua()", 0},
        {"7212", "while true do end", 0},
        {"7213", "", 1},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, finalizerWriting("closed.txt", "") + row.start));
    TalvoWallpaperView* view = makeView();
    step(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(show(view, row.id), row.status) << all();
        if (row.status == 1) {
            step(5);
            EXPECT_EQ(show(view, "4525"), 1) << all();
        }
        EXPECT_EQ(dataFile(row.id, "closed.txt"), "ran") << "the finalizer ran inside the stop, in its own folder";
        step(5);
        for (const char* next : {"4524", "4525"})
            EXPECT_EQ(dataFile(next, "closed.txt"), "") << "a finalizer of " << row.id << " wrote into " << next;
        std::printf("[close] %s: the finalizer's file is in %s\n", row.id,
                    dataFile(row.id, "closed.txt").empty() ? "another folder" : "its own data folder");
    }
    view->release();
}

// A finalizer gives back the last reference of an object it made and
// then retains it: the object is gone at once and its handle is cut, so
// the retain is refused with a script error and the host goes on, for a
// package switched away from and for one stopped while starting.
TEST_F(StopCloseTest, AFinalizerCannotRetainWhatItFreed) {
    const struct {
        const char* id;
        const char* start;
        long status;
    } rows[] = {
        {"7214", "", 1},
        {"7215", "CCDirector:sharedDirector():endToLua()", 0},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, finalizerWriting("retained.txt", kReleaseThenRetain) + row.start));
    TalvoWallpaperView* view = makeView();
    step(3);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(show(view, row.id), row.status) << all();
        if (row.status == 1) {
            step(5);
            EXPECT_EQ(show(view, "4525"), 1) << all();
        }
        step(5);
        EXPECT_EQ(dataFile(row.id, "retained.txt"), "refused");
    }
    EXPECT_EQ(show(view, "4524"), 1) << all();
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}

// A finalizer that the package's close runs makes a script class's
// object, binds it to the closing interpreter and hands it to the engine,
// or binds again a node the package played with (CloseBindRows.h): each
// bind is refused as the finalizer's error at its line, the finalizer goes
// no further, and the stop's clean-up, which lets go of what the engine
// holds after the interpreter is gone, calls no script and leaves nothing
// of the package held. The switch is answered, and the next package plays.
TEST_F(StopCloseTest, AClosingPackageBindsNothingNew) {
    for (const auto& row : closebindrows::kCloseBindRows)
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, closebindrows::scriptOf(row)));
    TalvoWallpaperView* view = makeView();
    step(3);
    for (const auto& row : closebindrows::kCloseBindRows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(show(view, row.id), 1) << all();
        step(5);
        const size_t before = log.all().size();
        EXPECT_EQ(show(view, "4525"), 1) << all();
        const int frames = presented;
        step(5);
        EXPECT_GT(presented, frames) << "frames go on after the switch";
        EXPECT_EQ(scenePackage(), "4525");
        const std::string written = log.all().substr(before);
        const std::string refusal = closebindrows::refusedAt(row) + " ASSERT FAILED ON LUA EXECUTE: ";
        EXPECT_NE(written.find(refusal + closebindrows::kRefusal), std::string::npos) << written;
        EXPECT_EQ(written.find("leaves held"), std::string::npos) << written;
        EXPECT_EQ(dataFile(row.id, "went-on.txt"), "") << "the finalizer went no further than its refused line";
        std::printf("[close] %s: %s\n", row.id, row.name);
    }
    EXPECT_EQ(show(view, "4524"), 1) << all();
    const int frames = presented;
    step(5);
    EXPECT_GT(presented, frames);
    view->release();
}

// A node of a script class bound inside a coroutine that then ends and is
// collected: the node is bound to the package's interpreter, not to the
// coroutine's thread, so its override is called in the frames after, and
// the switch cuts it loose.
TEST_F(StopCloseTest, ANodeBoundInACoroutineOutlivesTheCoroutine) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7278",
                                     "sceneControllerLayer():setFPS(60)\n"
                                     "local calls = 0\n"
                                     "local co = coroutine.create(function()\n"
                                     "  local n = Lua__CCNode:new() n:init()\n"
                                     "  function n:visit()\n"
                                     "    calls = calls + 1\n"
                                     "    if calls == 3 then local f = io.open('visited.txt', 'w') f:write('3 times') f:close() end\n"
                                     "  end\n"
                                     "  n:tolua__set_instance(n)\n"
                                     "  sceneControllerLayer():addChild(n)\n"
                                     "  n:release()\n"
                                     "end)\n"
                                     "assert(coroutine.resume(co))\n"
                                     "co = nil\n"
                                     "collectgarbage()\n"));
    TalvoWallpaperView* view = makeView();
    step(3);
    const size_t before = log.all().size();
    ASSERT_EQ(show(view, "7278"), 1) << all();
    step(10);
    EXPECT_EQ(dataFile("7278", "visited.txt"), "3 times") << log.all().substr(before);
    EXPECT_EQ(log.all().find("[LUA ERROR]", before), std::string::npos) << log.all().substr(before);
    EXPECT_EQ(show(view, "4524"), 1) << all();
    const int frames = presented;
    step(5);
    EXPECT_GT(presented, frames);
    view->release();
}

// While 7221 plays, its frames are its own; a configuration tried while it
// plays that is none leaves it named; at the switch to 4525 its close and
// the collection of what it left are its own too, whatever was tried
// just before; then the next package is named, and nothing once the
// engine ended cleanly.
TEST_F(StopCloseTest, TheMarkerNamesThePackageTheHostWorksOn) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7221",
                                     finalizerWriting("closed.txt", "  if seen then seen('close') end") +
                                         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                                         "  if seen and not probed then probed = true seen('frame') local a = CCArray:create() a:addObject(a) probe(a, 'collection') end\n"
                                         "end, 0, false)"));
    ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "software/wallpaper/wallpaper_item_7222_zh_CN.xml", "<beans><bean"));
    TalvoWallpaperView* view = makeView();
    step(3);
    EXPECT_EQ(marker(), "4524");
    ASSERT_EQ(show(view, "7221"), 1) << all();
    EXPECT_EQ(marker(), "7221");
    giveProbes();
    // A second of the clock: the package draws a few frames a second.
    step(60);
    EXPECT_EQ(show(view, "7222"), 0) << "not a configuration";
    EXPECT_EQ(marker(), "7221") << "the trial is over: the playing package is named again";
    ASSERT_EQ(show(view, "4525"), 1) << all();
    EXPECT_EQ(s_seen["frame"], "7221") << all();
    EXPECT_EQ(s_seen["close"], "7221");
    EXPECT_EQ(s_seen["collection"], "7221") << "the collection of what 7221 left is 7221's";
    EXPECT_EQ(marker(), "4525");
    view->release();
    EXPECT_EQ(marker(), "") << "a clean end leaves no marker";
    for (const auto& seen : s_seen) std::printf("[marker] %s: %s\n", seen.first.c_str(), seen.second.c_str());
}

// Run by the test below as a program of its own: the home screen plays
// the chosen package on the device root it is given, and a call of the
// running package gets stuck inside C, in one of its frames or in its
// close at the switch to 4524. The host must end itself.
TEST_F(StopCloseTest, DISABLED_HomeScreenWithAStuckCall) {
    const char* device = std::getenv("TALVO_STUCK_DEVICE");
    const char* where = std::getenv("TALVO_STUCK_WHERE");
    if (!device || !where) GTEST_SKIP() << "run by AHostStuckInCEndsItself";
    playOnDevice(device);
    useSetting("lua.stuck_call_limit_ms", "2000");
    TalvoWallpaperView* view = makeView();
    lua_State* L = packageState();
    giveStuck(L);
    const std::string trap = std::string(where) == "close"
                                 ? "keep = newproxy(true) getmetatable(keep).__gc = function() stuck() end"
                                 : "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() stuck() end, 0, false)";
    ASSERT_EQ(luaL_dostring(L, trap.c_str()), 0) << lua_tostring(L, -1);
    if (std::string(where) == "close") show(view, "4524");
    step(30);
    ADD_FAILURE() << "the host went on";
    std::_Exit(1);
}

// Run by the test below as a program of its own: the home screen plays
// the chosen package on the device root it is given, and one of its
// frames gets stuck while it is drawn, outside any script call: a node
// of its scene whose drawing goes on for good, busy (spending CPU) or
// blocked (waiting without any). It gives up only after a bound, so that
// a host that never ends fails the test instead of holding it.
TEST_F(StopCloseTest, DISABLED_HomeScreenWithAStuckFrame) {
    const char* device = std::getenv("TALVO_STUCK_DEVICE");
    const char* how = std::getenv("TALVO_STUCK_FRAME");
    if (!device || !how) GTEST_SKIP() << "run by AHomeScreenStuckInAFrameEndsItself";
    playOnDevice(device);
    useSetting("talvo.frame_loop_limit_ms", "2000");
    struct StuckDrawing : talvo2d::CCNode {
        explicit StuckDrawing(bool busy) : m_busy(busy) {}
        void draw() override {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            volatile unsigned long spin = 0;
            while (std::chrono::steady_clock::now() < giveUp) {
                if (m_busy)
                    for (int i = 0; i < 100000; ++i) spin = spin + 1;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::printf("[stuck] the host was not ended\n");
        }
        bool m_busy;
    };
    makeView();  // the process ends under it
    step(3);
    StuckDrawing* node = new StuckDrawing(std::string(how) == "busy");
    talvo2d::CCDirector::sharedDirector()->getRunningScene()->addChild(node);
    node->release();
    step(30);
    ADD_FAILURE() << "the host went on";
    std::_Exit(1);
}

// The home screen's frame gets stuck in drawing, busy and then blocked:
// the host ends itself with the watchdog's exit code, the marker naming
// the package that plays, and the next start sets that package aside.
TEST_F(StopCloseTest, AHomeScreenStuckInAFrameEndsItself) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7251", "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(20, 90, 160, 255)))"));
    const std::string device = sdk::deviceRoot();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    for (const char* how : {"busy", "blocked"}) {
        SCOPED_TRACE(how);
        hostrun::choosePackage(device, "7251");
        PackageCrashGuard::chosenAgain("7251");
        const talvotest::Run run = talvotest::runProgram(
            "env TALVO_STUCK_DEVICE=" + talvotest::shellQuoted(device) + " TALVO_STUCK_FRAME=" + how + " " +
                talvotest::shellQuoted(self) +
                " --gtest_also_run_disabled_tests --gtest_filter=StopCloseTest.DISABLED_HomeScreenWithAStuckFrame",
            root + "/stuck-frame-" + how + ".txt");
        const int status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
        std::printf("[watchdog] a frame stuck in drawing (%s): exit status %d\n", how, status);
        EXPECT_TRUE(run.exitedWith(exitcode::kStuckCall)) << run.log;
        EXPECT_EQ(marker(), "7251") << "the marker names the package that played";
        const size_t from = log.all().size();
        TalvoWallpaperView* view = makeView();
        EXPECT_EQ(scenePackage(), "4524") << "the package is set aside at the next start";
        EXPECT_NE(log.all().find("package 7251 was playing when the home screen went down; it is set aside", from),
                  std::string::npos)
            << log.all().substr(from);
        view->release();
    }
}

// Run by the test below as a program of its own: the home screen plays
// the chosen package on the device root it is given, its memory bounded
// as the host bounds it at start (here 256 MiB above what it holds once
// the package plays), and a frame of the package calls runaway(): engine
// work that allocates outside everything the package is charged for,
// without end, as no package road known today makes it do. It gives up
// after 4 GiB, so that a host that is not ended fails the test (the blocks
// are not written to: the bound counts them all the same).
TEST_F(StopCloseTest, DISABLED_HomeScreenWithARunawayAllocation) {
    const char* device = std::getenv("TALVO_RUNAWAY_DEVICE");
    if (!device) GTEST_SKIP() << "run by AHomeScreenOverItsMemoryBoundEndsItself";
    playOnDevice(device);
    makeView();  // the process ends under it
    step(3);
    useSetting("talvo.home_screen_memory_limit", std::to_string(sdk::boundedMemoryInUse() + (uint64_t(256) << 20)));
    std::string how;
    const sdk::MemoryBoundKind kind = sdk::boundHomeScreenMemory(&how);
    std::printf("[bound] %s\n", how.c_str());
    ASSERT_NE(int(kind), int(sdk::MemoryBoundKind::None)) << how;
    // The log goes to standard error, as a host's does, for the test to read.
    sdk::setLogSink({});
    lua_State* L = packageState();
    lua_pushcfunction(L, [](lua_State*) -> int {
        static std::vector<std::unique_ptr<char[]>> hoard;
        for (int i = 0; i < 4096; ++i) hoard.emplace_back(new char[size_t(1) << 20]);
        std::printf("[runaway] the host was not ended\n");
        return 0;
    });
    lua_setglobal(L, "runaway");
    ASSERT_EQ(luaL_dostring(L, "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() runaway() end, 0, false)"),
              0)
        << lua_tostring(L, -1);
    step(30);
    ADD_FAILURE() << "the host went on";
    std::_Exit(1);
}

// A frame of the chosen package makes the engine allocate without end,
// outside its charged objects: the home screen meets its own memory bound,
// says so naming the bound and the package in its last line, and ends
// with the bound's exit code, the marker naming the package in place; the
// next start sets that package aside and the default package plays.
TEST_F(StopCloseTest, AHomeScreenOverItsMemoryBoundEndsItself) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7265", "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(20, 90, 160, 255)))"));
    const std::string device = sdk::deviceRoot();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    hostrun::choosePackage(device, "7265");
    const talvotest::Run run = talvotest::runProgram(
        "env TALVO_RUNAWAY_DEVICE=" + talvotest::shellQuoted(device) + " " + talvotest::shellQuoted(self) +
            " --gtest_also_run_disabled_tests --gtest_filter=StopCloseTest.DISABLED_HomeScreenWithARunawayAllocation",
        root + "/runaway.txt");
    const int status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
    const size_t end = run.log.find_last_not_of('\n');
    const std::string last = end == std::string::npos ? "" : run.log.substr(run.log.rfind('\n', end) + 1, std::string::npos);
    std::printf("[bound] a runaway allocation in a frame of 7265: exit status %d; the last line: %s\n", status,
                last.c_str());
    EXPECT_TRUE(run.exitedWith(exitcode::kMemoryBound)) << run.log;
    EXPECT_NE(last.find("[MEMORY BOUND] the home screen went over its memory bound of "), std::string::npos) << run.log;
    EXPECT_NE(last.find("bytes while it worked on package 7265; the process ends itself (exit code 7)"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(marker(), "7265") << "the marker names the package that played";
    const size_t from = log.all().size();
    TalvoWallpaperView* view = makeView();
    EXPECT_EQ(scenePackage(), "4524") << "the package is set aside at the next start";
    EXPECT_NE(log.all().find("package 7265 was playing when the home screen went down; it is set aside", from),
              std::string::npos)
        << log.all().substr(from);
    view->release();
}

// The home screen goes down three times, ending itself on a call stuck in
// C: in a frame of 7231, in the close of 7232 at the switch to the
// default package, and in a frame of the default package itself. Each
// start after it plays the default package; 7231 and 7232 are set aside
// (each said once, when its marker is found) and stay so at every start
// until chosen again; the default package is never set aside.
TEST_F(StopCloseTest, AHostStuckInCEndsItselfAndThePackageIsSetAside) {
    for (const char* id : {"7231", "7232"}) ASSERT_TRUE(scriptpackage::write(talvoRoot, id, ""));
    const std::string device = sdk::deviceRoot();
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // One start of the home screen in a process of its own, which must end
    // itself; then one in this process.
    auto crash = [&](const std::string& id, const char* where) {
        hostrun::choosePackage(device, id);
        const talvotest::Run run = talvotest::runProgram(
            "env TALVO_STUCK_DEVICE=" + talvotest::shellQuoted(device) + " TALVO_STUCK_WHERE=" + where + " " +
                talvotest::shellQuoted(self) +
                " --gtest_also_run_disabled_tests --gtest_filter=StopCloseTest.DISABLED_HomeScreenWithAStuckCall",
            root + "/stuck-" + id + "-" + where + ".txt");
        std::printf("[watchdog] %s stuck in a %s: exit status %d\n", id.c_str(), where,
                    WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status));
        EXPECT_TRUE(run.exitedWith(exitcode::kStuckCall)) << run.log;
        EXPECT_EQ(marker(), id) << "the marker names the package whose call was stuck";
    };
    auto start = [&](const std::string& chosen) {
        hostrun::choosePackage(device, chosen);
        const size_t from = log.all().size();
        TalvoWallpaperView* view = makeView();
        const std::string package = scenePackage();
        step(3);
        view->release();
        return std::make_pair(package, log.all().substr(from));
    };
    const std::string aside = " was playing when the home screen went down; it is set aside until chosen again, "
                              "and the default 4524 plays";
    crash("7231", "frame");
    auto seen = start("7231");
    EXPECT_EQ(seen.first, "4524");
    EXPECT_NE(seen.second.find("package 7231" + aside), std::string::npos) << seen.second;

    crash("7232", "close");
    for (int i = 0; i < 2; ++i) {
        seen = start("7232");
        EXPECT_EQ(seen.first, "4524");
        EXPECT_NE(seen.second.find("package 7232" + aside), std::string::npos) << seen.second;
    }
    seen = start("7231");
    EXPECT_EQ(seen.first, "4524") << "a second package set aside leaves the first one aside";

    crash("4524", "frame");
    seen = start("4524");
    EXPECT_EQ(seen.first, "4524");
    EXPECT_NE(seen.second.find("the default package 4524 was playing when the home screen went down; it is never set aside"),
              std::string::npos)
        << seen.second;
    for (const char* id : {"7231", "7232"}) {
        seen = start(id);
        EXPECT_EQ(seen.first, "4524") << id << " stays set aside";
    }
    EXPECT_EQ(talvotest::readAll(PackageCrashGuard::setAsidePath()), "7231\n7232\n");
}
