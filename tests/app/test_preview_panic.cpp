// An error raised where no protected call of the previewed package's
// interpreter catches it is the package's failure, never the application's
// end: the preview's frame ends at its entry, the package is stopped with
// its file and line and the word "unprotected", the page plays on until
// "Back", and the next preview plays. Raised on purpose through the test
// seam talvo_test_unprotected_error (the interpreter has it while
// TALVO_TEST_UNPROTECTED_ERROR is set). Lua's panic ended the application
// there (exit 1): this program itself.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "../plugin/ScriptPackage.h"

#include "CCDirector.h"
#include "Foundation/DataQuota.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKPaths.h"
#include "LogCapture.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIScreen.h"
#include "gesture_dispatcher/CCGestureDispatcher.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "support/CCNotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

class PreviewPanicTest : public PreviewDeviceTest {
protected:
    PreviewPanicTest() : PreviewDeviceTest("app-preview-panic") {}
    void SetUp() override {
        PreviewDeviceTest::SetUp();
        setenv("TALVO_TEST_UNPROTECTED_ERROR", "1", 1);
    }
    void TearDown() override {
        unsetenv("TALVO_TEST_UNPROTECTED_ERROR");
        PreviewDeviceTest::TearDown();
    }
};

// A script sprite and a script particle system in batches that die (the
// frame's pool lets go of them), each overriding setBatchNode with the
// unprotected error: the batches' destructors told their children through
// that override, and the error crossed the destructor, which ends the
// process. A dying batch asks no script: the package plays on.
const char kDyingBatchesPanic[] =
    "local layer = sceneControllerLayer()\n"
    "local tex = CCTextureCache:sharedTextureCache():addImage(entry.config.image)\n"
    "local p = Lua__CCParticleSnow:new() p:initWithTotalParticles(10) p:setTexture(tex) p:tolua__set_instance(p)\n"
    "local B = CCParticleBatchNode:createWithTexture(tex, 16) layer:addChild(B) B:addChild(p) p:retain()\n"
    "function p:setBatchNode(b) if b == nil then talvo_test_unprotected_error('read outside the door') end end\n"
    "local batch = CCSpriteBatchNode:create(entry.config.image, 16) layer:addChild(batch)\n"
    "local s = Lua__CCSprite:new() s:initWithTexture(batch:getTexture()) s:tolua__set_instance(s)\n"
    "batch:addChild(s) s:retain()\n"
    "function s:setBatchNode(b) if b == nil then talvo_test_unprotected_error('read outside the door') end end\n"
    "B:removeFromParentAndCleanup(true) batch:removeFromParentAndCleanup(true)\n";

}  // namespace

// Raised from the package script's chunk as it starts, a scheduled
// function, an override of draw and an action's callback, the last three
// from the preview's frames.
TEST_F(PreviewPanicTest, AnUnprotectedErrorStopsThePackageAndTheApplicationGoesOn) {
    const struct {
        const char* id;
        const char* what;
        const char* script;
        const char* place;  // the seam's line
    } rows[] = {
        // Its script's own chunk, which the scene controller runs as the
        // package starts, outside any frame: the start ends there (the
        // other rows are its set-up function's).
        {"7850", "its script's chunk", "talvo_test_unprotected_error('read outside the door')\nreturn function() end\n",
         "7850/evil.qjm:1: "},
        {"7851", "a scheduled function",
         "local frames = 0\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  frames = frames + 1\n"
         "  if frames == 3 then talvo_test_unprotected_error('read outside the door') end\n"
         "end, 0, false)\n",
         "7851/evil.qjm:5: "},
        {"7852", "an override of draw",
         "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
         "function w:draw() talvo_test_unprotected_error('read outside the door') end\n"
         "sceneControllerLayer():addChild(w)\n",
         "7852/evil.qjm:3: "},
        {"7853", "an action's callback",
         "local n = CCNode:create() sceneControllerLayer():addChild(n)\n"
         "n:runAction(CCSequence:createWithTwoActions(CCDelayTime:create(0.05),\n"
         "  CCCallFunc:create(function() talvo_test_unprotected_error('read outside the door') end)))\n",
         "7853/evil.qjm:4: "},
        // Under a coroutine's resume, which a script's pcall holds in turn:
        // each protected call on the panic's way passes it on, and the line
        // after them never runs.
        {"7861", "a coroutine's resume under a pcall",
         "local frames = 0\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  frames = frames + 1\n"
         "  if frames ~= 3 then return end\n"
         "  local co = coroutine.create(function() talvo_test_unprotected_error('read outside the door') end)\n"
         "  pcall(coroutine.resume, co) io.open('resumed.txt', 'w'):close()\n"
         "end, 0, false)\n",
         "7861/evil.qjm:6: "},
        {"7865", "a wrapped coroutine under xpcall, in the chunk",
         "local f = coroutine.wrap(function() talvo_test_unprotected_error('read outside the door') end)\n"
         "xpcall(f, function(e) return e end) io.open('resumed.txt', 'w'):close()\n"
         "return function() end\n",
         "7865/evil.qjm:1: "},
    };
    if (!laidOut()) return;
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.script));
        if (std::string(row.what).find("chunk") != std::string::npos) {
            ASSERT_TRUE(scriptpackage::writeFile(packages + row.id + "/evil.qjm", row.script));
        }
        const size_t from = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        const bool started = view->showWallpaperWithID(row.id);
        if (std::string(row.what).find("chunk") == std::string::npos) { ASSERT_TRUE(started) << log.all(); }
        for (int i = 0; i < 50 && log.all().find("PackageSession: package " + std::string(row.id) + " stopped", from) ==
                                      std::string::npos;
             ++i)
            advance(0.1);
        const std::string said = log.all().substr(from);
        const std::string error = std::string(row.place) + "read outside the door";
        EXPECT_NE(said.find("[LUA ERROR] unprotected error: " + error), std::string::npos) << said;
        EXPECT_NE(said.find("[LUA BUDGET] package stopped: " + error + " (an unprotected error"), std::string::npos)
            << said;
        // The page plays on until "Back".
        const unsigned long long frames = view->framesShown();
        // (A stopped package's page draws a few frames a second.)
        advance(1.0);
        EXPECT_GT(view->framesShown(), frames) << said;
        EXPECT_FALSE(std::filesystem::exists(sdk::devicePath("/var/mobile/Library/Talvo/PackageData") + "/" + row.id +
                                             "/resumed.txt"))
            << "the package's call went on past the panic";
        backAndTheNextPackagePlays(view, said);
    }
}

// A sample of the accelerometer reaches the package outside any frame: the
// package's handler raises the unprotected error, the sample's delivery
// ends there, the package is stopped with its line, and the application
// goes on.
TEST_F(PreviewPanicTest, AnUnprotectedErrorInAnAccelerometerHandlerStopsThePackage) {
    if (!laidOut()) return;
    ASSERT_TRUE(scriptpackage::write(packages, "7855",
                                     "local layer = sceneControllerLayer()\n"
                                     "layer:registerScriptAccelerateHandler(function(x, y, z, t)\n"
                                     "  talvo_test_unprotected_error('read outside the door')\n"
                                     "end)\n"
                                     "layer:setAccelerometerEnabled(true)\n"));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7855")) << log.all();
    advance(0.5);
    sdk::injectAcceleration(0.1, 0.2, 0.3, 1);
    for (int i = 0; i < 50 && !log.contains("PackageSession: package 7855 stopped"); ++i) advance(0.1);
    const std::string error = "7855/evil.qjm:4: read outside the door";
    EXPECT_TRUE(log.contains("[LUA ERROR] unprotected error: " + error)) << log.all();
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: " + error + " (an unprotected error")) << log.all();
    backAndTheNextPackagePlays(view, log.all());
}

// The package's last events, which the preview's end ("Back") delivers: an
// override of cleanup raises the unprotected error. It is said with its
// line, the rest of the last events end there, the close goes on, and the
// next preview plays.
TEST_F(PreviewPanicTest, AnUnprotectedErrorInTheLastEventsEndsThemAndTheCloseGoesOn) {
    if (!laidOut()) return;
    ASSERT_TRUE(scriptpackage::write(packages, "7856",
                                     "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
                                     "function w:cleanup() talvo_test_unprotected_error('read outside the door') end\n"
                                     "sceneControllerLayer():addChild(w)\n"));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7856")) << log.all();
    advance(0.5);
    backAndTheNextPackagePlays(view, log.all());
    const std::string error = "7856/evil.qjm:3: read outside the door";
    EXPECT_TRUE(log.contains("[LUA ERROR] unprotected error: " + error)) << log.all();
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: " + error + " (an unprotected error")) << log.all();
}

// Outside any frame: the package's start (the shared scene controller's
// call, which the application makes when a preview opens), and what the
// application's run loop hands the engine between frames (a notification,
// a back key, a tap). The package's call there raises the unprotected
// error: it ends where the engine's work began (the start's call, the run
// loop's block), the package is stopped with its line, and the application
// goes on. Lua's panic ended the application there (exit 1).
TEST_F(PreviewPanicTest, AnUnprotectedErrorOutsideAFrameStopsThePackageAndTheApplicationGoesOn) {
    using namespace talvo2d;
    const struct {
        const char* id;
        const char* what;
        const char* script;
        std::function<void()> post;  // on the run loop, between frames; none: the start
        const char* place;           // the seam's line
    } rows[] = {
        {"7857", "the package's start", "", nullptr, "scenecontroller.qjm:201: "},
        {"7858", "a notification",
         "CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(sceneControllerLayer(), function()\n"
         "  talvo_test_unprotected_error('read outside the door')\n"
         "end, 'host.said')\n",
         [] { CCNotificationCenter::sharedNotificationCenter()->postNotification("host.said"); }, "7858/evil.qjm:3: "},
        {"7859", "a back key",
         "local layer = CCLayer:create()\n"
         "layer:registerScriptKeypadHandler(function() talvo_test_unprotected_error('read outside the door') end)\n"
         "layer:setKeypadEnabled(true) sceneControllerLayer():addChild(layer)\n",
         [] { CCDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked); },
         "7859/evil.qjm:3: "},
        {"7860", "a tap",
         "local layer = CCLayer:create()\n"
         "layer:registerScriptGestureHandler(function() talvo_test_unprotected_error('read outside the door') return true end)\n"
         "layer:setGestureEnabled(true) sceneControllerLayer():addChild(layer)\n",
         [] { CCDirector::sharedDirector()->getGestureDispatcher()->onSingleTapUp(CCPoint(10, 20)); },
         "7860/evil.qjm:3: "},
    };
    if (!laidOut()) return;
    // The shared scene controller raises it as it starts the first row's
    // package (its first line inside javaCallLua), and plays the others.
    const std::string controller = packages + "script/scenecontroller.qjm";
    std::stringstream text;
    text << std::ifstream(controller).rdbuf();
    std::string source = text.str();
    const std::string entry = "function javaCallLua(resources, header)\n";
    ASSERT_NE(source.find(entry), std::string::npos);
    source.insert(source.find(entry) + entry.size(),
                  "    if header.id == '7857' then talvo_test_unprotected_error('read outside the door') end\n");
    ASSERT_TRUE(scriptpackage::writeFile(controller, source));
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.script));
        const size_t from = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(row.id);
        advance(0.5);
        if (row.post) NSRunLoop::mainRunLoop()->performBlock(row.post);
        for (int i = 0; i < 50 && log.all().find("PackageSession: package " + std::string(row.id) + " stopped", from) ==
                                      std::string::npos;
             ++i)
            advance(0.1);
        const std::string said = log.all().substr(from);
        const std::string error = std::string(row.place) + "read outside the door";
        EXPECT_NE(said.find("[LUA ERROR] unprotected error: "), std::string::npos) << said;
        EXPECT_NE(said.find(error), std::string::npos) << said;
        EXPECT_NE(said.find("[LUA BUDGET] package stopped: "), std::string::npos) << said;
        EXPECT_NE(said.find("(an unprotected error"), std::string::npos) << said;
        backAndTheNextPackagePlays(view, said);
    }
}

// The data folder's quota knows a package's files by what its sandbox
// opened: a file the script calls a standard stream (io.stdout = f,
// io.stderr = f), or the default output behind an io.output of its own
// that answers io.stdout, is held to the quota like any other. Three
// times the quota written, refused past it at the script's line; the
// package plays on and the application goes on.
TEST_F(PreviewPanicTest, AFileCalledAStandardStreamIsHeldToTheQuota) {
    const struct {
        const char* id;
        const char* script;
    } rows[] = {
        {"7862",
         "local f = io.open('out.bin', 'w') io.stdout = f\n"
         "for i = 1, 12 do if not f:write(('d'):rep(65536)) then break end end f:close()\n"},
        {"7863",
         "local f = io.open('out.bin', 'w') io.stderr = f\n"
         "for i = 1, 12 do if not f:write(('d'):rep(65536)) then break end end f:close()\n"},
        {"7864",
         "local f = io.open('out.bin', 'w') io.output(f) io.output = function() return io.stdout end\n"
         "for i = 1, 12 do if not io.write(('d'):rep(65536)) then break end end f:close()\n"},
    };
    if (!laidOut()) return;
    sdk::writableQuotaLimit().set(256 << 10);
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.script));
        const size_t from = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
        advance(0.2);
        const std::string said = log.all().substr(from);
        EXPECT_NE(said.find(std::string(row.id) + "/evil.qjm:3: the data folder's quota of 262144 bytes is reached"),
                  std::string::npos)
            << said;
        std::error_code ec;
        uint64_t written = 0;
        for (const auto& entry : std::filesystem::directory_iterator(
                 sdk::devicePath("/var/mobile/Library/Talvo/PackageData") + "/" + row.id, ec))
            written += entry.file_size(ec);
        EXPECT_LE(written, uint64_t(256) << 10);
        const unsigned long long frames = view->framesShown();
        advance(0.2);
        EXPECT_GT(view->framesShown(), frames) << said;
        backAndTheNextPackagePlays(view, said);
    }
    sdk::writableQuotaLimit().reset();
}

// Both batch nodes' destructors with an override that raises the
// unprotected error (kDyingBatchesPanic): the error crossed the
// destructor and ended the application ("terminate called"). A dying batch
// asks no script: the package plays on, and the next preview plays.
TEST_F(PreviewPanicTest, ADyingBatchAsksNoScriptAndNoErrorCrossesItsDestructor) {
    if (!laidOut()) return;
    ASSERT_TRUE(scriptpackage::write(packages, "9894", kDyingBatchesPanic));
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("9894")) << log.all();
    advance(0.5);
    EXPECT_FALSE(log.contains("unprotected error")) << log.all();
    EXPECT_FALSE(log.contains("PackageSession: package 9894 stopped")) << log.all();
    const unsigned long long frames = view->framesShown();
    advance(0.5);
    EXPECT_GT(view->framesShown(), frames) << log.all();
    backAndTheNextPackagePlays(view, log.all());
}
