// The application's live preview calls into the package it plays through
// the same door as the home screen: a refusal reached from a script
// override the preview's frames call, from a finalizer or a cleanup
// override at the preview's end, is the script's error at its line (it was
// an engine line naming no place, and a pcall around it answered true); a
// bound value's __index that never ends is stopped within its call's budget
// while the application goes on (it held the application for good); an
// array doubled in a coroutine is stopped at the package's limit by the
// coroutine's line.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/ScriptPackage.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

class PreviewDoorTest : public PreviewDeviceTest {
protected:
    PreviewDoorTest() : PreviewDeviceTest("app-preview-door") {}
    // Previews id for the stepped seconds given, then goes back.
    void preview(const std::string& id, double seconds) {
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(id);
        advance(seconds);
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    }
};

// The script's parts the rows share: the package's layer, a node with no
// parent (which the engine refuses to add to itself: no assertion, a
// refusal), and a node whose methods the script overrides (w).
const char kScriptClass[] =
    "local layer = sceneControllerLayer()\n"  // line 2 of the script file
    "local lone = CCNode:create()\n"
    "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n";

// A package's start that doubles an array of one node the times given in
// a coroutine it resumes.
std::string coroutineDoubling(int times) {
    return "local co = coroutine.create(function()\n"
           "  local a = CCArray:create() a:addObject(CCNode:create())\n"
           "  for i = 1, " + std::to_string(times) + " do\n"
           "    a:addObjectsFromArray(a)\n"
           "  end\n"
           "end)\n"
           "coroutine.resume(co)\n";
}

// What the stop of package id says it held at most, in KiB (-1: not said).
double heldKiB(const std::string& log, const std::string& id) {
    const size_t stop = log.rfind("PackageSession: package " + id + " stopped in ");
    const size_t held = stop == std::string::npos ? stop : log.find("it held ", stop);
    return held == std::string::npos ? -1 : std::atof(log.c_str() + held + 8);
}

const char kRefused[] = "ASSERT FAILED ON LUA EXECUTE: addChild: the child is this node or one of its parents; refused";

}  // namespace

// A node added to itself, refused by the engine, from an override of draw
// the preview's frames call, under a pcall in visit, from a finalizer and
// from a cleanup override at the preview's end: each is the script's error
// at its file and line, and the preview goes on to its end.
TEST_F(PreviewDoorTest, ARefusalInsideAnyDoorIsTheScriptsErrorAtItsLine) {
    const struct {
        const char* id;
        const char* what;
        std::string script;  // after kScriptClass (lines 2 to 4 of the file)
        std::string said;
    } rows[] = {
        {"7801", "draw, from the preview's frames", "function w:draw() lone:addChild(lone) end\nlayer:addChild(w)\n",
         std::string("[LUA ERROR] 7801/evil.qjm:5: ") + kRefused},
        {"7802", "under pcall in visit",
         "function w:visit()\n"
         "  local ok, e = pcall(function() lone:addChild(lone) end)\n"
         "  error(ok and 'pcall answered true' or 'pcall answered false: ' .. e, 0)\n"
         "end\n"
         "layer:addChild(w)\n",
         std::string("[LUA ERROR] pcall answered false: 7802/evil.qjm:6: ") + kRefused},
        {"7803", "a finalizer, at the preview's end",
         "keep = newproxy(true)\ngetmetatable(keep).__gc = function() lone:addChild(lone) end\n",
         std::string("[LUA ERROR] in a finalizer: 7803/evil.qjm:6: ") + kRefused},
        {"7804", "cleanup, at the preview's end", "function w:cleanup() lone:addChild(lone) end\nlayer:addChild(w)\n",
         std::string("[LUA ERROR] 7804/evil.qjm:5: ") + kRefused},
    };
    if (!laidOut()) return;
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, kScriptClass + row.script));
        preview(row.id, 0.2);
        EXPECT_TRUE(log.contains(row.said)) << log.all();
    }
}

// Run by the test below as a program of its own: the preview of a package
// whose node's bound value has an __index that never returns. It gives up
// only when the program is ended from outside.
TEST_F(PreviewDoorTest, DISABLED_PreviewOfALookupThatNeverEnds) {
    if (!std::getenv("TALVO_DOOR_LOOKUP")) GTEST_SKIP() << "run by ALookupThatNeverEndsIsStoppedAndThePreviewGoesOn";
    if (!laidOut()) return;
    sdk::Settings::shared().setStringForKey("500", "lua.call_time_limit_ms");
    ASSERT_TRUE(scriptpackage::write(packages, "7811",
                                     "local w = Lua__CCNode:new()\n"
                                     "w:tolua__set_instance(setmetatable({}, {__index = function(t, k)\n"
                                     "  if k == 'draw' then while true do end end\n"
                                     "end}))\n"
                                     "sceneControllerLayer():addChild(w)\n"));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7811"));
    for (int i = 0; i < 100 && !log.contains("PackageSession: package 7811 stopped"); ++i) advance(0.1);
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: a script call ran over its time budget of 500 ms at "
                             "7811/evil.qjm:4"))
        << log.all();
    // The page plays on until "Back".
    const unsigned long long shown = view->framesShown();
    advance(0.2);
    EXPECT_GT(view->framesShown(), shown);
    view->release();
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    std::printf("[door] the application went on\n");
}

// The preview's frame loop looks the node's methods up through a bound
// value whose __index never ends: the lookup is a call of the package's,
// stopped at its call's budget, and the application goes on (the preview
// plays the stopped package's last scene until "Back"). Played by this
// program again, in a process of its own: it held the application for
// good, and the run is ended from outside after minutes.
TEST_F(PreviewDoorTest, ALookupThatNeverEndsIsStoppedAndThePreviewGoesOn) {
    if (!laidOut()) return;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const talvotest::Run run = talvotest::runProgram(
        "env TALVO_DOOR_LOOKUP=1 timeout 300 " + talvotest::shellQuoted(self) +
            " --gtest_also_run_disabled_tests --gtest_filter=PreviewDoorTest.DISABLED_PreviewOfALookupThatNeverEnds",
        talvotest::scratchPath("app-preview-door-lookup.txt"));
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_NE(run.log.find("[door] the application went on"), std::string::npos) << run.log;
}

// The packages whose overrides hand back a value the engine reads, or that
// took a class's assignment watch off and replaced the global "tolua"
// (see the test below), with what the preview must say of each ("": no
// script error).
const struct {
    const char* id;
    const char* script;
    const char* said;
} kExchangeRows[] = {
    {"7841",
     "local n = Lua__CCNode:new() n:init() sceneControllerLayer():addChild(n)\n"
     "n:tolua__set_instance({ nodeToParentTransform = function()\n"
     "  return setmetatable({}, {__index = function() error('x') end}) end })\n",
     "[LUA ERROR] 7841/evil.qjm:4: x"},
    {"7842",
     "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
     "function w:nodeToParentTransform() return CCNode:create() end\n"
     "sceneControllerLayer():addChild(w)\n",
     "[LUA ERROR] 7842/evil.qjm:3: the override 'nodeToParentTransform' returned a CCNode where a CCAffineTransform "
     "is expected"},
    {"7843",
     "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
     "function w:draw() self:CCNode__draw() end\n"
     "sceneControllerLayer():addChild(w)\n"
     "rawset(Lua__CCNode, '__newindex', nil)\n"
     "tolua = setmetatable({}, {__index = function(_, k) error(k) end})\n",
     ""},
};

// Run by the test below as a program of its own: previews each package of
// kExchangeRows in turn, and says so when the application went on.
TEST_F(PreviewDoorTest, DISABLED_PreviewOfValuesHandedBack) {
    if (!std::getenv("TALVO_DOOR_EXCHANGE")) GTEST_SKIP() << "run by AValueAScriptHandsBackEndsNoApplication";
    if (!laidOut()) return;
    talvotest::LogCapture log;
    for (const auto& row : kExchangeRows) {
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.script));
        const size_t from = log.all().size();
        preview(row.id, 0.2);
        const std::string said = log.all().substr(from);
        if (*row.said) {
            EXPECT_NE(said.find(row.said), std::string::npos) << said;
        } else {
            EXPECT_EQ(said.find("[LUA ERROR]"), std::string::npos) << said;
        }
        std::printf("[door] package %s previewed\n", row.id);
    }
    std::printf("[door] the application went on\n");
}

// A value an override hands back is read inside the door, and the watch on
// a class's assignments reads no global: a returned table whose __index
// raises, and the global "tolua" replaced once the watch was taken off,
// each ended the application on Lua's panic (exit code 1); each is now the
// script's error at its line, or nothing, and the application goes on. An
// object of another class where a transform is read is refused at the
// override's line (the engine's own transform was used, unsaid). Played in a process of its own, so that an end of
// it is this test's failure.
TEST_F(PreviewDoorTest, AValueAScriptHandsBackEndsNoApplication) {
    if (!laidOut()) return;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const talvotest::Run run = talvotest::runProgram(
        "env TALVO_DOOR_EXCHANGE=1 timeout 300 " + talvotest::shellQuoted(self) +
            " --gtest_also_run_disabled_tests --gtest_filter=PreviewDoorTest.DISABLED_PreviewOfValuesHandedBack",
        talvotest::scratchPath("app-preview-door-exchange.txt"));
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_NE(run.log.find("[door] the application went on"), std::string::npos) << run.log;
}

// An array doubled in a coroutine the previewed package's start resumes,
// under an engine memory limit of 64 MiB: stopped at the call that passed
// the limit, by the coroutine's file and line.
TEST_F(PreviewDoorTest, AnArrayDoubledInACoroutineIsStoppedAtTheLimit) {
    if (!laidOut()) return;
    const size_t limit = size_t(64) << 20;
    sdk::Settings::shared().setStringForKey(std::to_string(limit), "lua.engine_memory_limit");
    ASSERT_TRUE(scriptpackage::write(packages, "7821", coroutineDoubling(40)));
    // The same package with no doubling: what the package holds besides.
    ASSERT_TRUE(scriptpackage::write(packages, "7822", coroutineDoubling(0)));
    talvotest::LogCapture log;
    preview("7822", 0.2);
    const double besides = heldKiB(log.all(), "7822");
    preview("7821", 0.2);
    const std::string said = log.all();
    EXPECT_NE(said.find("[LUA ERROR] 7821/evil.qjm:5: engine memory over " + std::to_string(limit) +
                        " bytes in a call of addObjectsFromArray"),
              std::string::npos)
        << said;
    // What the package held at most: what it holds besides, the limit, and
    // the doubling that passed it (twice the array) while the array it
    // doubled was still there; it went on to four times the limit before.
    const double held = heldKiB(said, "7821");
    std::printf("[door] the package held %.0f KiB at most (%.0f KiB besides the array), under a limit of %zu KiB\n",
                held, besides, limit >> 10);
    EXPECT_GT(besides, 0) << said;
    EXPECT_LE(held, besides + double(3 * (limit >> 10))) << said;
}
