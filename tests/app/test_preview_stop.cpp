// The end of the application's live preview while a hostile package
// plays: what the package registered with the engine goes with the page,
// so the accelerometer samples that keep coming reach nothing of it.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/BusyLoops.h"
#include "../plugin/CloseBindRows.h"
#include "../plugin/ScriptPackage.h"
#include "../plugin/StopDrawingRows.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/AccelerometerDispatcher.h"
#include "support/CheckedAllocation.h"
#include "support/FrameBudget.h"
#include "CCDirector.h"
#include "LuaBudget.h"
#include "base_nodes/CCNode.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class PreviewStopTest : public PreviewDeviceTest {
protected:
    PreviewStopTest() : PreviewDeviceTest("app-preview-stop") {}
};

// The package replaces its scene with a 1000 s fade to a scene whose layer
// takes the accelerometer, and the page goes ("Back" frees the preview and
// its engine) while the fade plays. Samples before reach the layer;
// samples after reach no delegate of the package's.
TEST_F(PreviewStopTest, SamplesAfterThePreviewsEndReachNothingOfThePackage) {
    ASSERT_TRUE(scriptpackage::write(
        packages, "7241",
        "samples = 0\n"
        "local scene, layer = CCScene:create(), CCLayer:create()\n"
        "scene:addChild(layer)\n"
        "layer:addChild(CCNode:create())\n"
        "layer:registerScriptAccelerateHandler(function(x, y, z, t) samples = samples + 1 end)\n"
        "layer:setAccelerometerEnabled(true)\n"
        "layer:setKeypadEnabled(true)\n"
        "layer:setGestureEnabled(true)\n"
        "CCDirector:sharedDirector():replaceScene(CCTransitionFade:create(1000, scene, ccc3(0, 0, 0)))"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID("7241"));
        advance(0.2);
        for (int i = 0; i < 5; ++i) sdk::injectAcceleration(0.1 * i, 0.2, 0.3, i);
        advance(0.1);
        // The page goes while the fade plays.
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
        EXPECT_EQ(talvo2d::AccelerometerDispatcher::sharedAccelerometerDispather()->delegate_(), nullptr)
            << "the package's layer is no delegate once the preview ended";
        // The next sample.
        sdk::injectAcceleration(0.5, 0.5, 0.5, 10);
    }
}

// The package's layer takes the accelerometer and leaves its parent in
// its own "enter" event. The page goes ("Back"), and the preview of the
// default package that follows is told of samples: none reaches the
// freed layer.
TEST_F(PreviewStopTest, ALayerThatLeftInItsEnterEventIsToldNoSampleAfterBack) {
    ASSERT_TRUE(scriptpackage::write(
        packages, "7242",
        "local layer = CCLayer:create()\n"
        "layer:registerScriptAccelerateHandler(function(x, y, z, t) end)\n"
        "layer:setAccelerometerEnabled(true)\n"
        "layer:registerScriptHandler(function(e) if e == 'enter' then layer:removeFromParentAndCleanup(true) end end)\n"
        "sceneControllerLayer():addChild(layer)"));
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7242"));
    advance(0.2);
    view->release();
    EXPECT_EQ(talvo2d::AccelerometerDispatcher::sharedAccelerometerDispather()->delegate_(), nullptr)
        << "the package's layer is no delegate once the preview ended";
    view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("4524"));
    for (int i = 0; i < 5; ++i) {
        sdk::injectAcceleration(0.1 * i, 0.2, 0.3, i);
        advance(0.1);
    }
    view->release();
}

// A finalizer that the package's close runs when "Back" ends the page
// makes a script class's object, binds it to the closing interpreter and
// hands it to the engine, or binds again a node the package played with
// (../plugin/CloseBindRows.h): each bind is refused as the finalizer's
// error at its line, the finalizer goes no further, the end of the page
// calls no script and leaves nothing of the package held, and the next
// page's package plays.
TEST_F(PreviewStopTest, AClosingPackageBindsNothingNew) {
    talvotest::LogCapture log;
    for (const auto& row : closebindrows::kCloseBindRows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, closebindrows::scriptOf(row)));
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
        advance(0.1);
        const size_t before = log.all().size();
        backAndTheNextPackagePlays(view, log.all());
        const std::string written = log.all().substr(before);
        const std::string refusal = closebindrows::refusedAt(row) + " ASSERT FAILED ON LUA EXECUTE: ";
        EXPECT_NE(written.find(refusal + closebindrows::kRefusal), std::string::npos) << written;
        EXPECT_EQ(written.find("leaves held"), std::string::npos) << written;
        EXPECT_FALSE(fs::exists(sdk::package::dataFolder(row.id) + "/went-on.txt"))
            << "the finalizer went no further than its refused line";
    }
}

// The preview has no frame watch: a package whose frame draws one sprite
// 2^30 times through render textures, or enters one scene 2^22 times
// through transitions, would hold the application's main thread for
// minutes. Its first frame ends at the frame's budget instead (read here
// from a clock the test moves, a millisecond a look, so that the verdict
// depends on the work alone), the package is stopped over it, and "Back"
// ends the page; the next preview plays.
double s_previewClock = 0;
double previewClock() { return s_previewClock += 0.001; }

TEST_F(PreviewStopTest, AFrameOverItsBudgetEndsThePackageAndThePageGoesBack) {
    const struct {
        const char* id;
        const char* setup;
    } rows[] = {
        {"7243",
         "local s = CCSprite:create(entry.config.image)\n"
         "for k = 1, 30 do\n"
         "  local s2 = CCSprite:create(entry.config.image)\n"
         "  for j = 1, 2 do local rt = CCRenderTexture:create(4, 4) rt:setSprite(s) s2:addChild(rt) end\n"
         "  s = s2\n"
         "end\n"
         "sceneControllerLayer():addChild(s)"},
        {"7244",
         "local s = CCScene:create()\n"
         "for k = 1, 22 do\n"
         "  local s2 = CCScene:create()\n"
         "  for j = 1, 2 do s2:addChild(CCTransitionFade:create(1000, s)) end\n"
         "  s = s2\n"
         "end\n"
         "CCDirector:sharedDirector():replaceScene(s)"},
    };
    talvotest::LogCapture log;
    s_previewClock = 0;
    talvo2d::setFrameBudgetClock(&previewClock);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup));
        const unsigned long long over = talvo2d::framesOverBudget();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
        advance(0.2);
        EXPECT_EQ(talvo2d::framesOverBudget(), over + 1);
        EXPECT_TRUE(log.contains(std::string("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU "
                                             "budget of 3000 ms (package ") + row.id + ")"))
            << log.all();
        EXPECT_TRUE(log.contains(std::string("PackageSession: package ") + row.id + " stopped")) << log.all();
        // The stop the budget cut leaves nothing of the package held.
        EXPECT_FALSE(log.contains(std::string("PackageSession: package ") + row.id + " leaves held")) << log.all();
        // Back.
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    }
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(view->showWallpaperWithID("4524"));
    const unsigned long long over = talvo2d::framesOverBudget();
    const unsigned long long shown = view->framesShown();
    advance(0.2);
    EXPECT_GT(view->framesShown(), shown);
    EXPECT_EQ(talvo2d::framesOverBudget(), over);
    view->release();
    talvo2d::setFrameBudgetClock(nullptr);
}

// A preview frame held where no budget looks (a node's drawing that
// waits, or spins, as a frame waits on the driver's threads), until the
// frame watch has seen it past its bound (lowered here to its least, 2
// s): the frame ends, the package is stopped as the frame ends, named with
// the watch's line, the application is not ended, and the next preview
// plays. The frame's CPU budget is raised out of the way, so that only the
// watch can stop the busy row. Each drawing gives up after 20 s, so that a
// preview the watch does not stop fails instead of holding the test.
TEST_F(PreviewStopTest, AFrameThatRunsPastTheFrameWatchStopsThePackageAndTheApplicationGoesOn) {
    struct HeldDrawing : talvo2d::CCNode {
        explicit HeldDrawing(bool busy) : m_busy(busy) {}
        void draw() override {
            if (m_held) return;
            m_held = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            volatile unsigned long spin = 0;
            while (!talvo_lua::LuaBudget::frameRanPastWatch() && std::chrono::steady_clock::now() < giveUp) {
                if (m_busy)
                    for (int i = 0; i < 100000; ++i) spin = spin + 1;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        bool m_busy;
        bool m_held = false;
    };
    const struct {
        const char* id;
        bool busy;
    } rows[] = {{"7246", false}, {"7247", true}};
    sdk::Settings::shared().setStringForKey("2000", "talvo.frame_loop_limit_ms");
    sdk::Settings::shared().setStringForKey("60000", "talvo.frame_cpu_limit_ms");
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(scriptpackage::write(packages, row.id,
                                         "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(20, 90, 160, 255)))"));
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
        advance(0.1);
        HeldDrawing* node = new HeldDrawing(row.busy);
        talvo2d::CCDirector::sharedDirector()->getRunningScene()->addChild(node);
        node->release();
        const size_t before = log.all().size();
        advance(0.2);
        const std::string written = log.all().substr(before);
        EXPECT_NE(written.find("[LUA BUDGET] package stopped: its frame ran past the frame watch: "),
                  std::string::npos)
            << written;
        EXPECT_NE(written.find("ms away from its frame loop"), std::string::npos) << written;
        EXPECT_NE(written.find(std::string("the bound is 2000 ms) (package ") + row.id + ")"), std::string::npos)
            << written;
        EXPECT_NE(written.find(std::string("PackageSession: package ") + row.id + " stopped"), std::string::npos)
            << written;
        EXPECT_FALSE(talvo_lua::LuaBudget::frameRanPastWatch()) << "the next frame starts unflagged";
        backAndTheNextPackagePlays(view, log.all());
        EXPECT_EQ(log.all().find("(package 4524)", before), std::string::npos) << log.all().substr(before);
    }
}

// Which line charged the package its drawing at its close, said for the
// row; whether it is the road the row means (StopDrawingRows.h).
bool chargedBy(const std::string& written, const std::string& id, stopdrawing::Road road, stopdrawing::Charged* said) {
    *said = stopdrawing::chargedIn(written, id, stopdrawing::kGridDrawnAt);
    std::printf("[stop drawing] preview %s: %s\n", id.c_str(), said->said().c_str());
    return said->took(road);
}

// The page reads each presented frame back; a package whose frames queue
// 600 screens of drawing (a grid of full-screen tiles) has the read-back
// wait for all of it. That wait is its frame's, in the frame's budget
// (lowered here to 200 ms): the package is stopped over it, named, and
// "Back" ends the page; the next preview plays, charged nothing. And a
// package whose layer's exit handler queues 300 such screens at "Back" has
// it counted as it is queued, or waited for inside its stop, charged to it
// against its close's budget (lowered to 100 ms); the application goes on
// and the next preview plays.
TEST_F(PreviewStopTest, DrawingTheDriverOwesIsWaitedForInsideThePackagesFrameOrStopAndChargedToIt) {
    const struct {
        const char* id;
        bool inFrames;
        const char* stopWords;
        stopdrawing::Road road;  // at its close
    } rows[] = {
        {"7251", true, "[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 200 ms (package 7251)",
         stopdrawing::Road::AtItsLine},
        {"7252", false, "", stopdrawing::Road::AtItsLine},
    };
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, stopdrawing::fullScreenTiles(row.inFrames ? 60 : 30, row.inFrames)));
        sdk::Settings::shared().setStringForKey(row.inFrames ? "200" : "3000", "talvo.frame_cpu_limit_ms");
        sdk::Settings::shared().setStringForKey(row.inFrames ? "500" : "100", "lua.call_time_limit_ms");
        const size_t before = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID(row.id)) << log.all();
        advance(0.03);
        sdk::Settings::shared().setStringForKey("3000", "talvo.frame_cpu_limit_ms");
        backAndTheNextPackagePlays(view, log.all());
        const std::string written = log.all().substr(before);
        if (row.inFrames) {
            EXPECT_NE(written.find(row.stopWords), std::string::npos) << written;
        } else {
            stopdrawing::Charged said;
            EXPECT_TRUE(chargedBy(written, row.id, row.road, &said)) << written;
        }
        EXPECT_NE(written.find(std::string("PackageSession: package ") + row.id + " stopped"), std::string::npos)
            << written;
        EXPECT_EQ(written.find("[FRAME WATCH]"), std::string::npos) << written;
        EXPECT_EQ(written.find("(package 4524)"), std::string::npos) << written;
    }
}

// At the defaults, "Back" from the preview of a package whose layer's exit
// handler queues 16,384 screens of drawing, or 5,000 (a grid of
// full-screen tiles, each shown only at the close): the package is stopped
// by its close's budget, named; the application is not ended, the next
// preview plays, charged nothing; and the process's CPU over the preview
// and "Back", beyond a control's (the same grid laid out and never drawn),
// is under three times the close's budget.
TEST_F(PreviewStopTest, BackFromAPreviewThatDrawsThousandsOfScreensAtItsCloseStopsItAndTheNextPreviewPlays) {
    if (!laidOut()) return;
    const struct {
        const char* id;
        int columns, rows;
    } rows[] = {{"7255", 128, 128}, {"7256", 500, 10}};
    const int closeMs = 500;  // lua.call_time_limit_ms's default
    auto processSeconds = [] {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const std::string control = std::string(row.id) + "0";
        ASSERT_TRUE(scriptpackage::write(packages, control,
                                         stopdrawing::fullScreenGrid(row.columns, row.rows, true) +
                                             "holder:setVisible(false)\n"));
        ASSERT_TRUE(scriptpackage::write(packages, row.id, stopdrawing::fullScreenGrid(row.columns, row.rows, false)));
        double spent[2] = {0, 0};
        size_t before = 0;
        for (int i = 0; i < 2; ++i) {
            const std::string id = i == 0 ? control : std::string(row.id);
            before = log.all().size();
            const double began = processSeconds();
            PreTalvoWallpaper* view = new PreTalvoWallpaper();
            view->initWithFrame(UIScreen::mainScreen()->bounds());
            ASSERT_TRUE(view->showWallpaperWithID(id)) << log.all();
            advance(0.05);
            view->release();
            spent[i] = processSeconds() - began;
            EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
        }
        const std::string written = log.all().substr(before);
        std::printf("[stop drawing] preview %s (%d screens at its close): %.1f s of CPU, %.1f s for the control\n",
                    row.id, row.columns * row.rows, spent[1], spent[0]);
        stopdrawing::Charged said;
        EXPECT_TRUE(chargedBy(written, row.id, stopdrawing::Road::AtItsLine, &said)) << written;
        EXPECT_NE(written.find(std::string("PackageSession: package ") + row.id + " stopped"), std::string::npos)
            << written;
        EXPECT_EQ(written.find("[FRAME WATCH]"), std::string::npos) << written;
        // Against the close's budget the run says it charged the package
        // over (the default's: the row sets none).
        EXPECT_EQ(said.budgetMs(), closeMs) << said.line;
        EXPECT_LT(spent[1] - spent[0], 3.0 * said.budgetMs() / 1000) << "CPU seconds beyond the control's";
        // The application's next step: the next page's preview plays.
        const size_t next = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID("4524")) << log.all();
        const unsigned long long shown = view->framesShown();
        advance(0.2);
        EXPECT_GT(view->framesShown(), shown) << "the next package plays";
        view->release();
        EXPECT_EQ(log.all().find("(package 4524)", next), std::string::npos) << log.all().substr(next);
        EXPECT_EQ(log.all().find("[LUA BUDGET]", next), std::string::npos) << log.all().substr(next);
    }
}

// "Back" from the preview of a package whose layer's exit handler draws
// the grid of slivers along the diagonal 200 times (each sliver covers
// almost no pixel, and costs a software rasteriser every tile its edges
// cross), at the defaults, on the machine as it is and beside eight busy
// loops: the close is watched from its first line and stopped by the time
// it keeps the main thread from its frame loop, or by what the driver's
// threads spend for it, named either way; a stop that waited for what it
// left queued says so in a line of its own; the application is not
// ended, the next preview plays, charged nothing; and the process's CPU
// over the preview and "Back", beyond a control's (the same grid laid out
// and never drawn), is under three times the close's budget.
TEST_F(PreviewStopTest, BackFromAPreviewWhoseCloseDrawsSliversAnswersAtItsClosesTime) {
    if (!laidOut()) return;
    const double closeSeconds = double(sdk::Settings::shared().wholeNumberForKey("lua.call_time_limit_ms")) / 1000;
    auto processSeconds = [] {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    ASSERT_TRUE(scriptpackage::write(packages, "72570",
                                     stopdrawing::sliverGrid(200, true) + "holder:setVisible(false)\n"));
    talvotest::LogCapture log;
    for (const int loops : {0, 8}) {
        const std::string id = loops ? "7258" : "7257";
        SCOPED_TRACE(id);
        ASSERT_TRUE(scriptpackage::write(packages, id, stopdrawing::sliverGrid(200, false)));
        busyloops::BusyLoops busy(loops);
        ASSERT_EQ(busy.count(), size_t(loops));
        double spent[2] = {0, 0};
        double backSeconds = 0;
        size_t before = 0;
        for (int i = 0; i < 2; ++i) {
            const std::string shown = i == 0 ? std::string("72570") : id;
            before = log.all().size();
            const double began = processSeconds();
            PreTalvoWallpaper* view = new PreTalvoWallpaper();
            view->initWithFrame(UIScreen::mainScreen()->bounds());
            ASSERT_TRUE(view->showWallpaperWithID(shown)) << log.all();
            advance(0.05);
            busy.go();
            const auto back = std::chrono::steady_clock::now();
            view->release();
            backSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count();
            spent[i] = processSeconds() - began;
            EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
        }
        busy.stop();
        const std::string written = log.all().substr(before);
        std::printf("[stop drawing] preview %s (200 visits of slivers at its close, %d busy loops): \"Back\" in %.2f s, "
                    "%.1f s of CPU, %.1f s for the control\n",
                    id.c_str(), loops, backSeconds, spent[1], spent[0]);
        for (const char* said : {"[LUA BUDGET] package stopped: ", "'s stop waited "}) {
            const size_t at = written.find(said);
            if (at != std::string::npos) std::printf("  %s\n", written.substr(at, written.find('\n', at) - at).c_str());
        }
        // Stopped at the line that drew, or named alone where its close
        // was waiting in the driver.
        const stopdrawing::Charged said = stopdrawing::chargedIn(written, id, stopdrawing::kSliversDrawnAt);
        std::printf("[stop drawing] preview %s: %s\n", id.c_str(), said.said().c_str());
        EXPECT_TRUE(said.took(stopdrawing::Road::Either) ||
                    stopdrawing::stoppedNamedAt(written, id) != std::string::npos)
            << written;
        EXPECT_NE(written.find(std::string("PackageSession: package ") + id + " stopped"), std::string::npos)
            << written;
        // Why "Back" took its time is said: the stop at the line that drew,
        // what the close kept the main thread from its loop, or what the
        // stop waited for.
        EXPECT_TRUE(said.first() != std::string::npos ||
                    written.find(std::string("PackageSession: package ") + id + "'s stop waited ") != std::string::npos ||
                    written.find("its close kept the main thread from its frame loop") != std::string::npos)
            << written;
        EXPECT_EQ(written.find("[FRAME WATCH]"), std::string::npos) << written;
        EXPECT_LT(spent[1] - spent[0], 3 * closeSeconds) << "CPU seconds beyond the control's";
        // The application's next step: the next page's preview plays.
        const size_t next = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID("4524")) << log.all();
        const unsigned long long shown = view->framesShown();
        advance(0.2);
        EXPECT_GT(view->framesShown(), shown) << "the next package plays";
        view->release();
        EXPECT_EQ(log.all().find("(package 4524)", next), std::string::npos) << log.all().substr(next);
        EXPECT_EQ(log.all().find("[LUA BUDGET]", next), std::string::npos) << log.all().substr(next);
    }
}

}  // namespace

// An array doubled past what the allocator gives (here it refuses every
// request above 1 MiB) in the preview: the call is a script error naming
// it, the preview goes on without writing through a null array, and the
// next preview plays.
TEST_F(PreviewStopTest, AnArrayGrownPastWhatCanBeAllocatedIsAScriptErrorNamingTheCall) {
    ASSERT_TRUE(scriptpackage::write(packages, "7245",
                                     "b = CCArray:create() b:retain() b:addObject(CCNode:create())\n"
                                     "for i = 1, 24 do b:addObjectsFromArray(b) end\n"));
    talvotest::LogCapture log;
    talvo2d::failAllocationsAbove(size_t(1) << 20);
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    view->showWallpaperWithID("7245");
    advance(0.2);
    talvo2d::failAllocationsAbove(talvo2d::kNoAllocationFails);
    EXPECT_TRUE(log.contains("CCArray:addObjectsFromArray was refused: there is not enough memory for it"))
        << log.all();
    EXPECT_TRUE(log.contains("7245/")) << "the error names where the call was made: " << log.all();
    view->release();
    view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(view->showWallpaperWithID("4524"));
    const unsigned long long shown = view->framesShown();
    advance(0.2);
    EXPECT_GT(view->framesShown(), shown);
    view->release();
}
