// A device root as the catalogue application leaves it after its first
// run (the default package, the shared scripts and resources, the
// application's settings), on the stepped clock, for tests that play a
// package in the application's preview. Each test names its own scratch
// folder; TearDown gives the clock, the settings and the roots back.
#pragma once

#include "PreTalvoWallpaper.h"
#include "ProgramRun.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class PreviewDeviceTest : public ::testing::Test {
protected:
    explicit PreviewDeviceTest(const char* folder) : m_folder(folder) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        const std::string base = talvotest::freshFolder(m_folder);
        device = base + "/device";
        bundle = base + "/bundle";
        sdk::createDirectories(device);
        sdk::createDirectories(bundle);
        sdk::setDeviceRoot(device);
        sdk::setBundleRoot(bundle);
        const fs::path source(TALVO_SOURCE_DIR);
        sdk::Settings& settings = sdk::Settings::shared();
        settings.clear();
        ASSERT_TRUE(settings.loadFile((source / "TalvoPapers-iPhone" / "TalvoSettings.conf").string()));
        packages = device + "/Documents/Talvo/";
        fs::create_directories(packages + "software/wallpaper");
        for (const char* folder : {"4524", "script", "res"})
            fs::copy(source / "packages" / folder, packages + folder, fs::copy_options::recursive);
        fs::copy_file(source / "packages" / "software" / "wallpaper" / "wallpaper_item_4524_zh_CN.xml",
                      packages + "software/wallpaper/wallpaper_item_4524_zh_CN.xml");
        sdk::Clock::useSteppedClock();
        talvo2d::setPluginFlavour(false);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        sdk::Clock::useRealClock();
        sdk::Settings::shared().clear();
        sdk::setDeviceRoot("");
        sdk::setBundleRoot("");
    }
    // Whether SetUp laid the device out (a test's own set-up goes on only then).
    bool laidOut() const { return !IsSkipped() && !HasFatalFailure(); }
    void advance(double seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }
    // What a person does after a package that misbehaved: back from its
    // preview (the engine goes with it), and the default package previewed
    // next plays. logText is the log so far, for the failures' messages.
    void backAndTheNextPackagePlays(PreTalvoWallpaper* view, const std::string& logText) {
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
        PreTalvoWallpaper* next = new PreTalvoWallpaper();
        next->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(next->showWallpaperWithID("4524")) << logText;
        const unsigned long long nextShown = next->framesShown();
        advance(0.2);
        EXPECT_GT(next->framesShown(), nextShown) << "the next package plays";
        next->release();
    }

    std::string device, bundle, packages;

private:
    const char* m_folder;
};
