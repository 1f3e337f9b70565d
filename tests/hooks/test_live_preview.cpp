// The live preview page in process: the application's own engine plays a
// package inside the page (its frames composited with the buttons), the
// confirm road through the shared preferences and the change-wallpaper
// message, the not-running alert with the guide and the Settings launch,
// packages that cannot run, pausing, touches, the accelerometer
// simulation and the sandbox the previewed package runs in.
#include "AccelerometerSimulation.h"
#include "Datagrams.h"
#include "Golden.h"
#include "LogCapture.h"
#include "PreTalvoWallpaper.h"
#include "PreViewController.h"
#include "ProgramRun.h"
#include "ScriptCpuMeter.h"

#include "TalvoConstants.h"
#include "TalvoUtils.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "script_support/CCScriptEngineManager.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/SDKAnimator.h"
#include "SpringBoardServices/SpringBoardServices.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIControl.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/EAGLView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <poll.h>

using talvopapers::PreViewController;
using talvopapers::TalvoUtils;
namespace fs = std::filesystem;

namespace {

// A package that draws one colour and tells what reaches it: touches,
// accelerometer samples, and which files its scripts may open.
std::string probeScript(const std::string& device, const std::string& bundle) {
    const std::string packages = device + "/Documents/Talvo";
    return "probeLines = {}\n"
           "local function note(line) print(line) probeLines[#probeLines + 1] = line end\n"
           "return function(entry, header)\n"
           "  local layer = sceneControllerLayer()\n"
           "  layer:setFPS(60)\n"
           "  layer:addChild(CCLayerColor:create(ccc4(20, 120, 60, 255)))\n"
           "  sceneControllerOnTouch(function(event, x, y)\n"
           "    note(string.format('probe: touch %s %d %d', tostring(event), math.floor(x + 0.5), "
           "math.floor(y + 0.5)))\n"
           "  end)\n"
           "  layer:registerScriptAccelerateHandler(function(x, y, z, t)\n"
           "    note(string.format('probe: acceleration %.2f %.2f %.2f', x, y, z))\n"
           "  end)\n"
           "  layer:setAccelerometerEnabled(true)\n"
           "  local function try(what, path, mode)\n"
           "    local f = io.open(path, mode or 'r')\n"
           "    note('probe: ' .. what .. ' ' .. (f and 'allowed' or 'refused'))\n"
           "    if f then\n"
           "      if mode == 'w' then f:write('kept') end\n"
           "      f:close()\n"
           "    end\n"
           "  end\n"
           "  try('own file', 'probe.qjm')\n"
           "  try('other package', '" + packages + "/4524/night.qjm')\n"
           "  try('other package by ..', '../4524/night.qjm')\n"
           "  try('settings file', '" + bundle + "/TalvoSettings.conf')\n"
           "  try('preferences', '" + device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist')\n"
           "  try('data file', 'probe-data.txt', 'w')\n"
           "  note('probe: os.execute ' .. type(os.execute))\n"
           "  note('probe: package ' .. tostring(header.id))\n"
           "end\n";
}

std::string probeConfiguration(const std::string& id, const std::string& script) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beans>\n  <bean name=\"wallpaper_source\">\n"
           "    <property name=\"id\" value=\"" + id + "\"/>\n    <property name=\"resourceList\">\n      <list>\n"
           "        <bean name=\"wallpaper_resource\">\n"
           "          <property name=\"type\" value=\"dynamic\"/>\n"
           "          <property name=\"id\" value=\"1\"/>\n"
           "          <property name=\"layer\" value=\"1\"/>\n"
           "          <property name=\"image\">\n"
           "            <bean><property name=\"path\" value=\"" + id + "/" + script + "\"/></bean>\n"
           "          </property>\n"
           "          <property name=\"script_file\">\n"
           "            <bean><property name=\"path\" value=\"" + id + "/" + script + "\"/></bean>\n"
           "          </property>\n        </bean>\n      </list>\n    </property>\n  </bean>\n</beans>\n";
}

// What the probe package noted so far, a line each (its scripts' print
// goes to standard output).
std::string probeNotes() {
    auto* engine = dynamic_cast<talvo2d::CCLuaEngine*>(talvo2d::CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (!engine) return "";
    lua_State* L = engine->getLuaStack()->getLuaState();
    std::string notes;
    lua_getglobal(L, "probeLines");
    if (lua_istable(L, -1)) {
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (!lua_isstring(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            notes += std::string(lua_tostring(L, -1)) + "\n";
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return notes;
}

class LivePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string base = talvotest::freshFolder(std::string("hooks-preview-") + info->name());
        device = base + "/device";
        bundle = base + "/bundle";
        sdk::createDirectories(device);
        sdk::createDirectories(bundle);
        sdk::setDeviceRoot(device);
        sdk::setBundleRoot(bundle);
        sdk::setDeviceProfile(sdk::iPhoneProfile());
        const fs::path source(TALVO_SOURCE_DIR);
        fs::copy(source / "TalvoPapers-iPhone" / "Resources", bundle,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(source / "TalvoPapers-iPhone" / "TalvoSettings.conf", fs::path(bundle) / "TalvoSettings.conf");
        NSBundle::resetLocalizedStrings();
        NSLocale::setPreferredLanguages({NSValue(std::string("en"))});
        sdk::Settings& settings = sdk::Settings::shared();
        settings.clear();
        ASSERT_TRUE(settings.loadFile(bundle + "/TalvoSettings.conf"));
        settings.setStringForKey("127.0.0.1:0", "accelerometer.simulation_address");
        // Only a lost answer would wait this long: a busy machine may
        // answer late.
        settings.setStringForKey("120", "catalogue.message_timeout");
        // The scripts' CPU time is counted by looks at the meter (a
        // millisecond each, a look every few thousand instructions), not
        // by the machine: the spinning package 7102 goes over its start
        // budget after 300 looks, and the real packages' starts, however
        // slow the engine's texture loads in this build, never do.
        settings.setStringForKey("300", "lua.setup_time_limit_ms");
        meter.reset(new talvotest::ScriptCpuMeter(0.001));

        // The packages as a download and the first run leave them.
        const fs::path packages = fs::path(device) / "Documents" / "Talvo";
        fs::create_directories(packages / "software" / "wallpaper");
        for (const char* folder : {"4524", "4525", "script", "res"})
            fs::copy(source / "packages" / folder, packages / folder, fs::copy_options::recursive);
        for (const char* id : {"4524", "4525", "4528"}) {
            const std::string name = std::string("wallpaper_item_") + id + "_zh_CN.xml";
            fs::copy_file(source / "packages" / "software" / "wallpaper" / name, packages / "software" / "wallpaper" / name);
        }
        fs::create_directories(packages / "7101");
        talvotest::writeAll((packages / "7101" / "probe.qjm").string(), probeScript(device, bundle));
        talvotest::writeAll((packages / "software" / "wallpaper" / "wallpaper_item_7101_zh_CN.xml").string(),
                            probeConfiguration("7101", "probe.lua.lua"));
        fs::create_directories(packages / "7102");
        talvotest::writeAll((packages / "7102" / "spin.qjm").string(),
                            "return function(entry, header) while true do end end\n");
        talvotest::writeAll((packages / "software" / "wallpaper" / "wallpaper_item_7102_zh_CN.xml").string(),
                            probeConfiguration("7102", "spin.lua.lua"));

        sdk::Clock::useSteppedClock();
        sdk::clearShownAlerts();
        sdk::clearShownToasts();
        sdk::clearLaunchedApplications();
        talvo2d::setPluginFlavour(false);

        nav = new UINavigationController();
        root = new UIViewController();
        nav->initWithRootViewController(root);
        window = new UIWindow();
        window->initWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        touches.reset(new sdk::TouchInjector(window));
    }

    void TearDown() override {
        if (!window) return;
        sdk::dismissVisibleAlerts();
        sdk::setApplicationLaunchHandler(nullptr);
        PreViewController::setGuidePageMaker(nullptr);
        nav->popToRootViewControllerAnimated(false);
        settle();
        touches.reset();
        window->release();
        nav->release();
        root->release();
        NSOperationQueue::waitForAllQueues();
        CPDistributedMessagingCenter::purgeCenters();
        settle();
        NSAutoreleasePool::drain();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning()) << "the engine outlived its page";
        sdk::Clock::useRealClock();
        NSLocale::setPreferredLanguages({});
        NSBundle::resetLocalizedStrings();
        sdk::Settings::shared().clear();
        sdk::setDeviceRoot("");
        sdk::setBundleRoot("");
        meter.reset();
    }

    // Pushes the preview page for the id and lets its transition end.
    PreViewController* open(const std::string& id) {
        PreViewController* page = new PreViewController();
        page->init();
        page->setWallpaperID(id);
        nav->pushViewControllerAnimated(page, true);
        page->release();
        advance(0.5);
        return page;
    }
    // Lets seconds of the stepped clock pass: the preview draws 60 frames
    // a second, animations move.
    void advance(double seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }
    void settle() {
        for (int i = 0; i < 120 && sdk::Animator::shared().activeCount() > 0; ++i) advance(sdk::Animator::kFrameInterval);
        advance(sdk::Animator::kFrameInterval);
    }
    // Turns the main run loop until the condition holds (the messaging and
    // the set-wallpaper work run on real threads and sockets); the
    // deadline only ends a test that would otherwise never finish.
    bool runUntil(const std::function<bool()>& done, double seconds = 300) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 1.0 / 60);
            poll(nullptr, 0, 1);
        }
        return true;
    }
    PreTalvoWallpaper* preview() const {
        UIViewController* top = nav->topViewController();
        return top ? dynamic_cast<PreTalvoWallpaper*>(top->view()->viewWithTag(PreViewController::kPreviewTag))
                   : nullptr;
    }
    void tapView(UIView* v) {
        CGRect b = v->bounds();
        touches->tap(v->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr));
        advance(sdk::Animator::kFrameInterval);
    }
    NSUserDefaults* prefs() { return TalvoUtils::sharedPreferences(); }
    std::string currentWallpaper() {
        return prefs()->objectForKey(talvopapers::dSettingsKeyCurrentWallpaperID).stringValue();
    }

    std::string device, bundle;
    UINavigationController* nav = nullptr;
    UIViewController* root = nullptr;
    UIWindow* window = nullptr;
    std::unique_ptr<sdk::TouchInjector> touches;
    std::unique_ptr<talvotest::ScriptCpuMeter> meter;
};

// The page plays the package full screen: the navigation bar hidden, the
// loading overlay gone, the preview behind the two buttons, and the
// engine's frames in the page's picture.
TEST_F(LivePreviewTest, PlaysThePackageBehindTheButtons) {
    PreViewController* page = open("4525");
    advance(1.0);
    PreTalvoWallpaper* view = preview();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(page->isRunnable());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(page->view()->subviews().front(), view) << "the preview is behind every other subview";
    EXPECT_EQ(page->view()->viewWithTag(PreViewController::kLoadingHUDTag), nullptr);
    EXPECT_GE(view->framesShown(), 20u);
    EXPECT_EQ(talvo2d::CCDirector::sharedDirector()->getOwner(), reinterpret_cast<uintptr_t>(view));
    EXPECT_FALSE(talvo2d::CCDirector::sharedDirector()->isDisplayStats());
    // The buttons: 159 points each, 2 apart, at the bottom.
    const CGRect cancel = page->cancelButton()->frame(), ok = page->confirmButton()->frame();
    EXPECT_EQ(cancel.origin.x, 0);
    EXPECT_EQ(cancel.size.width, 159);
    EXPECT_EQ(ok.origin.x, 161);
    EXPECT_EQ(cancel.origin.y, 568 - 44);
    EXPECT_EQ(page->cancelButton()->currentTitle(), "Back");
    EXPECT_EQ(page->confirmButton()->currentTitle(), "Set wallpaper");

    // The dawn as the application's engine draws it, 1.5 s in, with the
    // buttons over it.
    sdk::ViewCompositor compositor;
    const std::string shot = talvotest::freshFolder("hooks-preview-shot") + "/preview-4525.png";
    ASSERT_TRUE(compositor.writePNG(window, UIScreen::mainScreen()->scale(), shot));
    EXPECT_TRUE(talvotest::pngMatchesGolden(shot, talvotest::goldenPath("preview-4525-dawn.png"),
                                            talvotest::Tolerance{8, 3000}));

    // Back: the page goes, and the engine with it; nothing is written.
    const std::string before = currentWallpaper();
    tapView(page->cancelButton());
    settle();
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(currentWallpaper(), before);
}

// A package laid out under res/<id>/ as the format allows (its pictures
// and its script in folders of their own) plays in the preview with its
// script, background and artwork.
TEST_F(LivePreviewTest, PlaysAPackageLaidOutUnderRes) {
    // The scene controller's and type script's steps are trace lines (the
    // log's), the package's own print a line of standard output.
    talvotest::LogCapture log;
    testing::internal::CaptureStdout();
    PreViewController* page = open("4528");
    advance(1.0);
    const std::string printed = testing::internal::GetCapturedStdout();
    PreTalvoWallpaper* view = preview();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(page->isRunnable());
    EXPECT_GE(view->framesShown(), 20u);
    EXPECT_TRUE(log.contains("scenecontroller: package 4528")) << log.all();
    EXPECT_TRUE(log.contains("background: resource 1 shows")) << log.all();
    EXPECT_NE(printed.find("noon: sun shown, cloud shown, hills shown"), std::string::npos) << printed;
    tapView(page->cancelButton());
    settle();
}

// Confirming while the plug-in's wallpaper is on screen: the preferences
// hold the id before the message goes; the success toast shows only when
// the plug-in answered that the package started.
TEST_F(LivePreviewTest, ConfirmSetsTheWallpaperAndToastsOnlyOnSuccess) {
    struct Case {
        const char* name;
        int status;  // the plug-in's Status; -1: no plug-in listening
        const char* toast;
    };
    const Case cases[] = {
        {"started", 1, "Wallpaper set"},
        {"refused", 0, "The home screen did not take the wallpaper"},
        {"no plug-in", -1, "The home screen did not take the wallpaper"},
    };
    ASSERT_TRUE(prefs()->setBoolForKey(true, talvopapers::dSettingsKeyIsWallpaperRunning));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::clearShownToasts();
        prefs()->setObjectForKey(NSValue(std::string("4524")), talvopapers::dSettingsKeyCurrentWallpaperID);
        std::vector<std::string> heard;
        std::string preferenceAtMessage;
        CPDistributedMessagingCenter* plugin = CPDistributedMessagingCenter::centerNamed("com.talvo");
        if (c.status >= 0) {
            plugin->runServerOnCurrentThread();
            plugin->registerForMessageNameTargetSelector("TalvoPaperMSG", [&](const std::string&, const NSDictionary& info) {
                heard.push_back(info.at("wallpaper-id").stringValue());
                preferenceAtMessage = currentWallpaper();
                NSDictionary reply;
                reply["Status"] = NSValue::numberWithInteger(c.status);
                return reply;
            });
        }
        PreViewController* page = open("4525");
        tapView(page->confirmButton());
        EXPECT_TRUE(runUntil([] { return PreViewController::settingInFlight() == 0; }));
        settle();
        EXPECT_EQ(currentWallpaper(), "4525");
        if (c.status >= 0) {
            EXPECT_EQ(heard, std::vector<std::string>{"4525"});
            EXPECT_EQ(preferenceAtMessage, "4525");
        }
        std::vector<sdk::ToastRecord> toasts = sdk::shownToasts();
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].message, c.toast);
        EXPECT_EQ(toasts[0].position, "center");
        EXPECT_EQ(toasts[0].duration, c.status == 1 ? 0.5 : 2.0);
        EXPECT_EQ(nav->topViewController(), root) << "the page pops";
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
        EXPECT_TRUE(sdk::shownAlerts().empty());
        plugin->unregisterForMessageName("TalvoPaperMSG");
        plugin->stopServer();
    }
}

// Confirming while the plug-in's wallpaper is not on screen: the alert,
// and what each of its buttons does.
TEST_F(LivePreviewTest, NotRunningAlertLeadsToTheGuideOrToSettings) {
    ASSERT_TRUE(prefs()->setBoolForKey(false, talvopapers::dSettingsKeyIsWallpaperRunning));
    prefs()->setObjectForKey(NSValue(std::string("4524")), talvopapers::dSettingsKeyCurrentWallpaperID);
    // Another application coming to the front sends this one back.
    sdk::setApplicationLaunchHandler([](const sdk::ApplicationLaunch&) {
        NSNotificationCenter::defaultCenter()->postNotificationNameObject("AppEnterBackground", nullptr);
    });
    UIViewController* guide = nullptr;
    PreViewController::setGuidePageMaker([&] {
        guide = new UIViewController();
        guide->init();
        return guide;
    });

    PreViewController* page = open("4525");
    PreTalvoWallpaper* first = preview();
    ASSERT_NE(first, nullptr);

    // Cancel: nothing happens; the preview keeps running.
    tapView(page->confirmButton());
    ASSERT_EQ(sdk::visibleAlertCount(), 1u);
    sdk::AlertRecord alert = sdk::shownAlerts().back();
    EXPECT_EQ(alert.message, NSLocalizedString("dMessageNotRunning"));
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Cancel", "How?", "Settings"}));
    ASSERT_TRUE(sdk::pressAlertButton(0));
    const unsigned long long shown = first->framesShown();
    advance(0.5);
    EXPECT_GT(first->framesShown(), shown);
    EXPECT_EQ(currentWallpaper(), "4524");
    EXPECT_TRUE(sdk::launchedApplications().empty());

    // The guide: pushed over the page, whose engine goes; coming back
    // starts a fresh one.
    tapView(page->confirmButton());
    ASSERT_TRUE(sdk::pressAlertButton(1));
    settle();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(nav->topViewController(), guide);
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    nav->popViewControllerAnimated(true);
    settle();
    EXPECT_EQ(nav->topViewController(), page);
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(PreTalvoWallpaper::engineRunning());
    EXPECT_EQ(currentWallpaper(), "4524");

    // Settings: the id is written, the Settings application launched (not
    // suspended), and the preview pauses as this application goes back.
    tapView(page->confirmButton());
    ASSERT_TRUE(sdk::pressAlertButton(2));
    EXPECT_EQ(currentWallpaper(), "4525");
    std::vector<sdk::ApplicationLaunch> launches = sdk::launchedApplications();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].identifier, "com.apple.Preferences");
    EXPECT_FALSE(launches[0].suspended);
    ASSERT_NE(preview(), nullptr);
    EXPECT_FALSE(preview()->animating());
    const unsigned long long paused = preview()->framesShown();
    advance(0.5);
    EXPECT_EQ(preview()->framesShown(), paused) << "no frames while in the background";
    NSNotificationCenter::defaultCenter()->postNotificationNameObject("AppEnterForeground", nullptr);
    advance(0.5);
    EXPECT_TRUE(preview()->animating());
    EXPECT_GT(preview()->framesShown(), paused);
}

// A package that cannot run says so, and its confirm button does nothing.
TEST_F(LivePreviewTest, PackageThatCannotRunCannotBeConfirmed) {
    struct Case {
        const char* id;
        const char* log;
    };
    const Case cases[] = {
        {"4999", "wallpaper 4999 cannot run"},          // no configuration
        {"../4524", "wallpaper ../4524 cannot run"},    // not a number
        {"7102", "wallpaper 7102 cannot run"},          // stopped over its start budget
    };
    ASSERT_TRUE(prefs()->setBoolForKey(true, talvopapers::dSettingsKeyIsWallpaperRunning));
    prefs()->setObjectForKey(NSValue(std::string("4524")), talvopapers::dSettingsKeyCurrentWallpaperID);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        talvotest::LogCapture log;
        PreViewController* page = open(c.id);
        EXPECT_FALSE(page->isRunnable());
        EXPECT_TRUE(log.contains(c.log)) << log.all();
        UIView* note = page->view()->viewWithTag(PreViewController::kNotRunnableTag);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->displayedText(), "This wallpaper cannot run");
        EXPECT_FALSE(page->confirmButton()->isEnabled());
        tapView(page->confirmButton());
        page->okBtnClicked(page->confirmButton());
        EXPECT_EQ(PreViewController::settingInFlight(), 0);
        EXPECT_TRUE(sdk::shownAlerts().empty());
        EXPECT_EQ(currentWallpaper(), "4524");
        EXPECT_EQ(nav->topViewController(), page);
        nav->popViewControllerAnimated(false);
        settle();
    }
}

// The previewed package runs in the plug-in's sandbox: its own folder and
// data folder only. Touches on the preview and simulated accelerometer
// samples reach its scripts.
TEST_F(LivePreviewTest, PackageRunsConfinedAndHearsTouchesAndSamples) {
    AccelerometerSimulation::installAsSharedAccelerometer();
    open("7101");
    advance(0.2);
    auto noted = [](const std::string& line) { return probeNotes().find(line + "\n") != std::string::npos; };
    ASSERT_TRUE(noted("probe: package 7101")) << probeNotes();
    const std::vector<std::pair<std::string, std::string>> reads = {
        {"own file", "allowed"},        {"other package", "refused"}, {"other package by ..", "refused"},
        {"settings file", "refused"},   {"preferences", "refused"},   {"data file", "allowed"},
    };
    for (const auto& r : reads) EXPECT_TRUE(noted("probe: " + r.first + " " + r.second)) << r.first;
    EXPECT_TRUE(noted("probe: os.execute nil"));
    EXPECT_EQ(talvotest::readAll(device + "/Library/Talvo/PackageData/7101/probe-data.txt"), "kept");

    // A tap in the middle of the screen reaches the script on the next frame.
    touches->tap(CGPointMake(160, 284));
    advance(0.1);
    EXPECT_NE(probeNotes().find("probe: touch began"), std::string::npos) << probeNotes();

    // The shared accelerometer is the simulator, made when the layer asked.
    auto* sim = dynamic_cast<AccelerometerSimulation*>(UIAccelerometer::sharedAccelerometer());
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(sim->isListening());
    hookstest::sendDatagram(sim->boundPort(), "A,1.5,0.25,-0.5,0.75");
    EXPECT_TRUE(runUntil([&] { return probeNotes().find("probe: acceleration") != std::string::npos; }));
    EXPECT_TRUE(noted("probe: acceleration 0.25 -0.50 0.75")) << probeNotes();
}

}  // namespace
