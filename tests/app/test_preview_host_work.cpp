// The application's own work while its preview plays a package is not the
// package's: the window's compositor (which keeps a picture of every frame
// the preview hands it), the pages and their animations, going to the
// background and back. A package's engine memory is what the work done
// for it made, so the default package, previewed as a person would, plays
// on at its limit, and at a limit of 16 MiB whatever played before it.
#include "PreTalvoWallpaper.h"
#include "PreViewController.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/ScriptPackage.h"

#include "CCLuaEngine.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "LuaBudget.h"
#include "lua.hpp"
#include "QuartzCore/SDKAnimator.h"
#include "TalvoAppDelegate.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "support/PackageMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using talvopapers::PreViewController;

namespace {

class PreviewHostWorkTest : public PreviewDeviceTest {
protected:
    PreviewHostWorkTest() : PreviewDeviceTest(caseFolder()) {}
    // Each case's device lies in a folder of its own: the program's parts
    // run side by side.
    static const char* caseFolder() {
        static std::string name;
        name = std::string("app-preview-host-work-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return name.c_str();
    }

    void SetUp() override {
        PreviewDeviceTest::SetUp();
        if (!laidOut()) return;
        nav = new UINavigationController();
        root = new UIViewController();
        nav->initWithRootViewController(root);
        window = new UIWindow();
        window->initWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (window) {
            nav->popToRootViewControllerAnimated(false);
            frames(0.5);
            window->release();
            nav->release();
            root->release();
            NSAutoreleasePool::drain();
        }
        PreviewDeviceTest::TearDown();
    }
    // The preview page for the package, pushed as the grid pushes it.
    PreViewController* open(const std::string& id) {
        PreViewController* page = new PreViewController();
        page->init();
        page->setWallpaperID(id);
        nav->pushViewControllerAnimated(page, true);
        page->release();
        frames(0.5);
        return page;
    }
    // Seconds of the stepped clock as the application's window passes them,
    // a step at a time (a screen refresh unless said): the run loop fires
    // what falls due (the preview's frames among it), and the window's
    // compositor draws the page after each step in which something changed
    // (the preview's picture, an animation; the window draws the same
    // picture again otherwise, which makes nothing new). A longer step is a
    // window that shows fewer frames a second: the preview's display link
    // fires once for the latest refresh, as on a device that fell behind,
    // and the package's frame is given the time since its last. With
    // drawEvery n, the compositor draws after every nth such step only (counted
    // across calls). Returns how many times it drew.
    int frames(double seconds, double step = sdk::Animator::kFrameInterval, int drawEvery = 1) {
        const double target = sdk::Clock::now() + seconds;
        NSRunLoop* loop = NSRunLoop::mainRunLoop();
        int drawn = 0;
        while (sdk::Clock::now() < target) {
            const double next = std::min(target, sdk::Clock::now() + step);
            const unsigned long long shown = preview() ? preview()->framesShown() : 0;
            const bool ran = loop->runModeBeforeDate(NSDefaultRunLoopMode, next);
            sdk::Clock::advanceTo(next);
            if (!ran && (preview() ? preview()->framesShown() : 0) == shown && sdk::Animator::shared().activeCount() == 0)
                continue;
            if (changedSteps++ % drawEvery != 0) continue;
            sdk::CompositedImage image;
            compositor.render(window, UIScreen::mainScreen()->scale(), &image);
            ++drawn;
        }
        return drawn;
    }
    PreTalvoWallpaper* preview() const {
        UIViewController* top = nav->topViewController();
        return top ? dynamic_cast<PreTalvoWallpaper*>(top->view()->viewWithTag(PreViewController::kPreviewTag))
                   : nullptr;
    }
    static std::string stopped(const std::string& id) { return "PackageSession: package " + id + " stopped"; }
    // The most the playing package's account held so far, in KiB.
    static size_t heldKiB() {
        talvo2d::CCLuaEngine* engine = talvo2d::CCLuaEngine::defaultEngine();
        talvo_lua::LuaBudget* budget = engine ? talvo_lua::LuaBudget::of(engine->getLuaStack()->getLuaState()) : nullptr;
        return budget ? talvo2d::PackageMemory::peak(budget->engineAccount()) >> 10 : 0;
    }

    UINavigationController* nav = nullptr;
    UIViewController* root = nullptr;
    UIWindow* window = nullptr;
    sdk::ViewCompositor compositor;
    unsigned long long changedSteps = 0;
};

// The default package previewed for two minutes in the application's window
// at the default limit: the compositor keeps a picture of each frame it
// draws (up to 257 of them, 2.9 MB each, then it lets them all go and
// starts again), which is the application's memory; the package plays on.
//
// The two minutes pass on the stepped clock in either build. In the release
// build as on a device: a step a refresh, 3,600 frames of the package. Under
// the sanitizers, which make each frame's readback and compositing many
// times dearer, in steps of 0.1 s: the same two minutes as a window that
// shows about ten frames a second, 1,269 frames of the package, each given
// the time since its last. The window is drawn after every third frame
// (1,200 and 423 drawings): the compositor's keep is filled to its 257
// pictures and let go more than once while the package plays, which is what
// the check needs, at a third of the compositing.
TEST_F(PreviewHostWorkTest, TheDefaultPackagePreviewedInTheWindowForTwoMinutesPlaysOn) {
#if defined(__SANITIZE_ADDRESS__)
    const double step = 0.1;
#else
    const double step = sdk::Animator::kFrameInterval;
#endif
    const int drawEvery = 3;
    talvotest::LogCapture log;
    PreViewController* page = open("4524");
    ASSERT_TRUE(page->isRunnable()) << log.all();
    const unsigned long long shown = preview()->framesShown();
    int drawn = 0;
    for (int second = 0; second < 120 && !log.contains(stopped("4524")); ++second) drawn += frames(1.0, step, drawEvery);
    std::printf("[preview window] 4524 for 120 s in steps of %.3f s: %llu frames shown, the window drawn %d times, the "
                "package held %zu KiB at most%s\n",
                step, preview() ? preview()->framesShown() - shown : 0ull, drawn, heldKiB(),
                log.contains(stopped("4524")) ? "; stopped" : "");
    EXPECT_FALSE(log.contains("[LUA BUDGET] package stopped")) << log.all();
    EXPECT_FALSE(log.contains(stopped("4524"))) << log.all();
    ASSERT_NE(preview(), nullptr);
    EXPECT_GE(preview()->framesShown(), shown + 1000) << "the preview drew on";
    EXPECT_GT(drawn, 257) << "the compositor's keep was filled";
}

// Run by the test below as a program of its own, so that the default
// package is the first its process plays: previewed in the window for 10
// s under an engine memory limit of 16 MiB, it plays on.
TEST_F(PreviewHostWorkTest, DISABLED_TheDefaultPackageFirstUnderSixteenMiB) {
    sdk::Settings::shared().setStringForKey(std::to_string(16 << 20), "lua.engine_memory_limit");
    talvotest::LogCapture log;
    PreViewController* page = open("4524");
    ASSERT_TRUE(page->isRunnable()) << log.all();
    frames(10.0);
    std::printf("[preview 16 MiB] 4524 as the process's first package: it held %zu KiB at most%s\n", heldKiB(),
                log.contains(stopped("4524")) ? "; stopped" : "");
    EXPECT_FALSE(log.contains("[LUA BUDGET] package stopped")) << log.all();
}

// The default package under an engine memory limit of 16 MiB, as the
// first package its process plays and after another package that drew a
// great deal more: the process's first use of the GL driver and the text
// engine, and what the package before left in the driver's and the
// allocator's keeping, are not its memory. It plays on for 10 s each time.
TEST_F(PreviewHostWorkTest, TheDefaultPackagePlaysUnderSixteenMiBFirstAndAfterAnother) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const talvotest::Run first = talvotest::runProgram(
        talvotest::shellQuoted(self) +
            " --gtest_also_run_disabled_tests --gtest_filter=PreviewHostWorkTest.DISABLED_TheDefaultPackageFirstUnderSixteenMiB",
        talvotest::scratchPath("app-preview-host-work-first.txt"));
    const size_t said = first.log.find("[preview 16 MiB]");
    std::printf("%s\n", said == std::string::npos ? "[preview 16 MiB] the first package's run said nothing"
                                                   : first.log.substr(said, first.log.find('\n', said) - said).c_str());
    EXPECT_TRUE(first.exitedWith(0)) << first.log;
    EXPECT_EQ(first.log.find("[LUA BUDGET] package stopped"), std::string::npos) << first.log;

    // After a package of 40 text pictures, 40 particle systems and a
    // picture decoded 8 times, played at the default limit.
    ASSERT_TRUE(scriptpackage::write(packages, "7261",
                                     "local layer = sceneControllerLayer()\n"
                                     "for i = 1, 40 do\n"
                                     "  local image = CCImage:new() image:initWithString('Before ' .. i, 0, 0, 0x33, 'DejaVu Sans', 8 + i)\n"
                                     "  local texture = CCTexture2D:new() texture:initWithImage(image) image:release()\n"
                                     "  layer:addChild(CCSprite:createWithTexture(texture)) texture:release()\n"
                                     "  layer:addChild(CCParticleSun:createWithTotalParticles(2000))\n"
                                     "end\n"
                                     "keep = {}\n"
                                     "for i = 1, 8 do local image = CCImage:new() image:initWithImageFile(entry.config.image) "
                                     "keep[i] = image end\n"
                                     "made = true\n"));
    talvotest::LogCapture log;
    open("7261");
    frames(2.0);
    {
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_getglobal(L, "made");
        EXPECT_TRUE(lua_toboolean(L, -1)) << "the package before made all it makes\n" << log.all();
        lua_pop(L, 1);
    }
    EXPECT_FALSE(log.contains("[LUA BUDGET] package stopped")) << log.all();
    nav->popViewControllerAnimated(false);
    frames(0.5);
    sdk::Settings::shared().setStringForKey(std::to_string(16 << 20), "lua.engine_memory_limit");
    PreViewController* page = open("4524");
    ASSERT_TRUE(page->isRunnable()) << log.all();
    frames(10.0);
    std::printf("[preview 16 MiB] 4524 after another package: it held %zu KiB at most%s\n", heldKiB(),
                log.contains(stopped("4524")) ? "; stopped" : "");
    EXPECT_FALSE(log.contains(stopped("4524"))) << log.all();
}

// While the default package plays under an engine memory limit of 16 MiB,
// the application does its own work around it: the set-wallpaper menu
// (an alert over the page, its buttons animating in and out), the window
// drawn every frame, and the application sent to the background and
// brought back, which stops the preview's frames and starts them again.
// None of it is the package's: it plays on.
TEST_F(PreviewHostWorkTest, TheApplicationsOwnWorkIsNotInAPreviewsLimit) {
    sdk::Settings::shared().setStringForKey(std::to_string(16 << 20), "lua.engine_memory_limit");
    talvotest::LogCapture log;
    PreViewController* page = open("4524");
    ASSERT_TRUE(page->isRunnable()) << log.all();
    frames(1.0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The wallpaper is not running on the home screen: the confirm
        // button opens the menu that leads to the guide or to Settings.
        page->okBtnClicked(nullptr);
        frames(1.0);
        EXPECT_TRUE(sdk::pressAlertButton(0)) << "the menu was on screen";
        frames(1.0);
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->postNotificationNameObject(talvopapers::NotiNameAppEnterBackground, nullptr);
        frames(1.0);
        center->postNotificationNameObject(talvopapers::NotiNameAppEnterForeground, nullptr);
        frames(2.0);
    }
    std::printf("[preview 16 MiB] 4524 beside the application's menus, window and background: it held %zu KiB at "
                "most%s\n",
                heldKiB(), log.contains(stopped("4524")) ? "; stopped" : "");
    EXPECT_FALSE(log.contains(stopped("4524"))) << log.all();
    ASSERT_NE(preview(), nullptr);
    const unsigned long long shown = preview()->framesShown();
    frames(1.0);
    EXPECT_GT(preview()->framesShown(), shown) << "the preview draws after coming back";
}

}  // namespace
