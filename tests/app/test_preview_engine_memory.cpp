// The application's live preview holds the package it plays to the home
// screen's engine memory limit: what the engine allocates for it is
// charged to it, the package is stopped by its own limit, and "Back" ends
// the page; the next preview plays.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/ResidentMemory.h"
#include "../plugin/ScriptPackage.h"
#include "../plugin/TextMemoryRows.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/MemoryBound.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "ImageIO/ImageCodec.h"
#include "LogCapture.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PreviewEngineMemoryTest : public PreviewDeviceTest {
protected:
    PreviewEngineMemoryTest() : PreviewDeviceTest("app-preview-engine-memory") {}
};

// A picture of side x side pixels: a file of a few KiB that decodes to
// side x side x 4 bytes.
bool writePicture(const std::string& path, int side) {
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4, 255);
    std::vector<uint8_t> png;
    return sdk::encodePNG(pixels.data(), side, side, 4, false, png) &&
           scriptpackage::writeFile(path, std::string(png.begin(), png.end()));
}

// Two rows, at a small limit so that they stay small: a package that makes
// 20 particle systems every frame for ever, and one that decodes its
// 1024 x 1024 picture 20 times and keeps every copy. Each is stopped by
// its own engine memory limit, far under the process's bound, and "Back"
// ends the page; the default package's preview plays after.
TEST_F(PreviewEngineMemoryTest, APackageOverItsEngineMemoryIsStoppedAndThePageGoesBack) {
    const struct {
        const char* id;
        const char* what;
        std::string setup;
    } rows[] = {
        {"7251", "20 particle systems every frame",
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  local layer = sceneControllerLayer()\n"
         "  for i = 1, 20 do layer:addChild(CCParticleSun:createWithTotalParticles(4096)) end\n"
         "end, 0, false)\n"},
        {"7252", "20 decoded pictures of 1024 x 1024",
         "keep = {}\n"
         "for i = 1, 20 do local image = CCImage:new() image:initWithImageFile(entry.config.image) keep[i] = image end\n"},
    };
    ASSERT_TRUE(writePicture(packages + "7252/big.qjb", 1024));
    const size_t limit = size_t(16) << 20;
    sdk::Settings::shared().setStringForKey(std::to_string(limit), "lua.engine_memory_limit");
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup,
                                         row.id == std::string("7252") ? "7252/big.png.png" : "4524/bg.png.png"));
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(row.id);
        for (int i = 0; i < 20 && !log.contains(std::string("PackageSession: package ") + row.id + " stopped"); ++i)
            advance(0.1);
        std::printf("[preview] %s: %s, %llu MiB counted by the bound's measure\n", row.what,
                    log.contains("engine memory over") ? "stopped by its own limit" : "not stopped",
                    static_cast<unsigned long long>(sdk::boundedMemoryInUse() >> 20));
        EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit) +
                                 " bytes (package " + row.id + ")"))
            << log.all();
        EXPECT_TRUE(log.contains(std::string("PackageSession: package ") + row.id + " stopped")) << log.all();
        EXPECT_LT(sdk::boundedMemoryInUse(), sdk::kHomeScreenMemoryLimit) << "stopped under the process's bound";
        // Back.
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    }
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(view->showWallpaperWithID("4524"));
    const unsigned long long shown = view->framesShown();
    advance(0.2);
    EXPECT_GT(view->framesShown(), shown);
    view->release();
}

// Memory no engine class charges, made by the engine's containers in the
// preview's package: an array doubled 21 times in the start and added to
// another every frame, and observers of 4 MiB names (kept twice), one a
// frame. Each is stopped by the package's own engine memory limit as a
// script error naming the call, far under the application's bound (no
// signal, no end of the application), and "Back" ends the page.
TEST_F(PreviewEngineMemoryTest, WhatTheEnginesContainersHoldIsInThePackagesLimit) {
    const struct {
        const char* id;
        const char* what;
        std::string setup;
        const char* call;
    } rows[] = {
        {"7253", "an array doubled 21 times, added to another every frame",
         "local b = CCArray:create() b:retain() b:addObject(CCNode:create())\n"
         "for i = 1, 21 do b:addObjectsFromArray(b) end\n"
         "local a = CCArray:create() a:retain()\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  a:addObjectsFromArray(b)\n"
         "end, 0, false)\n",
         "addObjectsFromArray"},
        {"7254", "observers of 4 MiB names, one a frame",
         "local layer = sceneControllerLayer()\n"
         "local big = string.rep('n', 4 * 1024 * 1024)\n"
         "local frame = 0\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  frame = frame + 1\n"
         "  CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(layer, function() end, big .. frame)\n"
         "end, 0, false)\n",
         "registerScriptObserver"},
    };
    const size_t limit = size_t(64) << 20;
    sdk::Settings::shared().setStringForKey(std::to_string(limit), "lua.engine_memory_limit");
    sdk::Settings::shared().setStringForKey(std::to_string(256 << 20), "lua.memory_limit");
    talvotest::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup));
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(row.id);
        for (int i = 0; i < 100 && !log.contains(std::string("PackageSession: package ") + row.id + " stopped"); ++i)
            advance(0.1);
        std::printf("[preview] %s: %s\n", row.what,
                    log.contains(std::string("PackageSession: package ") + row.id + " stopped") ? "stopped"
                                                                                                : "not stopped");
        EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit) +
                                 " bytes (package " + row.id + ")"))
            << log.all();
        EXPECT_TRUE(log.contains("engine memory over " + std::to_string(limit) + " bytes in a call of " + row.call))
            << log.all();
        EXPECT_LT(sdk::boundedMemoryInUse(), sdk::kHomeScreenMemoryLimit) << "stopped under the process's bound";
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    }
    sdk::Settings::shared().removeKey("lua.memory_limit");
}

// What the text engine holds for the previewed package's texts (its
// fonts, their shaping data, the scaled fonts with their glyph images)
// goes with the package: after each row's package drew all its pictures,
// "Back" and the default package's preview, the application holds within
// 50 MB of what it held in the default package's preview alone (the
// control, taken once), at the default memory limits, with nothing given
// back but what the stops gave.
TEST_F(PreviewEngineMemoryTest, WhatTheTextEngineHeldForAPackageGoesAtItsStop) {
    if (!laidOut()) return;
    for (const auto& budget : textmemory::budgets()) sdk::Settings::shared().setStringForKey(budget.second, budget.first);
    talvotest::LogCapture log;
    // Previews id, lets it play for the engine's seconds (or until it drew
    // its pictures), and answers what the application held then.
    auto preview = [&](const std::string& id, double seconds, bool untilDrawn) {
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        EXPECT_TRUE(view->showWallpaperWithID(id)) << log.all();
        for (int i = 0; i < 600 && untilDrawn && !textmemory::drawn(); ++i) advance(1.0 / 60);
        if (untilDrawn) { EXPECT_TRUE(textmemory::drawn()) << "the package drew every picture\n" << log.all(); }
        advance(seconds);
        const long held = talvotest::heldAsItPlays();
        view->release();
        return held;
    };
    preview("4524", 0.5, false);
    const long control = preview("4524", 0.5, false);
    for (const textmemory::Row& row : textmemory::rows()) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup));
        const long drawn = preview(row.id, 0, true);
        const long after = preview("4524", 0.5, false);
        std::printf("[text memory] preview, %s: %ld MiB held in the default package's preview, %ld MiB when drawn, "
                    "%ld MiB after the switch\n",
                    row.what, control >> 10, drawn >> 10, after >> 10);
        EXPECT_FALSE(log.contains("[LUA BUDGET] package stopped")) << log.all();
        EXPECT_LE(after, control + 50 * 1000 * 1000 / 1024) << "KiB held after the switch";
        log.clear();
    }
}

}  // namespace
