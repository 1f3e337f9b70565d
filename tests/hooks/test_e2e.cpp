// The road from the catalogue to the home screen, every process real and
// on loopback: the local catalogue server; a first run of the application
// that seeds the device; the home-screen host in real time with the hook
// library, whose unlock and updates start the plug-in's services and
// record that its wallpaper is on screen; then the application opens the
// live category, taps the dawn package (download, unpack, badge), taps it
// again for the live preview in its own engine, and confirms. Every wait
// polls what a process wrote, with a deadline that only ends a hang.
#include "CatalogueServer.h"
#include "Golden.h"
#include "ProgramRun.h"
#include "TalvoCoreData.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/SDKPropertyList.h"
#include "Foundation/SDKSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <optional>
#include <chrono>
#include <poll.h>

namespace {

std::string quoted(const std::string& s) { return talvotest::shellQuoted(s); }

// A key of the shared preferences as the file holds it now ("" when absent).
std::string preference(const std::string& device, const std::string& key) {
    NSValue prefs;
    if (!sdk::readPropertyListFile(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist", &prefs) ||
        !prefs.dictionaryValue())
        return "";
    auto it = prefs.dictionaryValue()->find(key);
    return it == prefs.dictionaryValue()->end() ? "" : it->second.stringValue();
}

bool waitForPreference(const std::string& device, const std::string& key, const std::string& value, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (preference(device, key) != value) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        poll(nullptr, 0, 50);
    }
    return true;
}

// The settings both programs read: the local server, and bounds against a
// lost request or message only: on a busy machine the real-time home
// screen (this build may carry the sanitizers) answers late, and it must
// still answer.
void writeRoadSettings(const std::string& path, const catalogueserver::CatalogueServer& server,
                       const std::string& clientText) {
    sdk::Settings settings;
    settings.setStringForKey(server.discoveryHostPattern(), "catalogue.discovery_host");
    settings.setStringForKey(clientText, "catalogue.client_text");
    settings.setStringForKey("120", "catalogue.request_timeout");
    settings.setStringForKey("120", "catalogue.message_timeout");
    // The simulator listens on a port of its own choosing: another
    // application on the machine may hold the usual one.
    settings.setStringForKey("127.0.0.1:0", "accelerometer.simulation_address");
    // The packages' script budgets, twenty times the usual: they count
    // CPU time, and this build's texture loads on a busy machine take a
    // good part of the usual start budget.
    settings.setStringForKey("10000", "lua.call_time_limit_ms");
    settings.setStringForKey("100000", "lua.setup_time_limit_ms");
    ASSERT_TRUE(settings.saveFile(path));
}

size_t indexOf(const std::vector<std::string>& log, const std::string& prefix, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].compare(0, prefix.size(), prefix) == 0) return i;
    return log.size();
}

TEST(EndToEnd, CatalogueToPreviewToHomeScreen) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("hooks-e2e");
    const std::string device = root + "/device";

    catalogueserver::ServerOptions options;
    options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
    options.clientText = "0123456789abcdef";
    catalogueserver::CatalogueServer server(options);
    ASSERT_TRUE(server.start());
    writeRoadSettings(root + "/catalogue.conf", server, options.clientText);
    const std::string homeSettings = "env TALVO_SETTINGS=" + quoted(root + "/catalogue.conf") + " ";
    const std::string app = "TALVO_SETTINGS=" + quoted(root + "/catalogue.conf") + " " + quoted(TALVO_APP) +
                            " --device-root " + quoted(device) + " --out " + quoted(root) + " --scenario ";

    // The first run seeds the device: the shared scripts and the default
    // package unpacked, the preferences written.
    talvotest::writeAll(root + "/first.txt", "wait-idle 300\n");
    talvotest::Run first = talvotest::runProgram(app + quoted(root + "/first.txt"), root + "/app-first.log");
    ASSERT_TRUE(first.exitedWith(0)) << first.log;
    EXPECT_EQ(preference(device, "currentWallpaperID"), "4524");
    EXPECT_EQ(preference(device, "isWallpaperRunning"), "0");
    const size_t firstRequests = server.requestLog().size();

    // The home screen with the hook library, playing what the first run
    // unpacked; its unlock and update start the plug-in's services.
    talvotest::writeAll(root + "/home.scenario", "30 unlock\n60 update\n");
    talvotest::BackgroundRun home(homeSettings + quoted(TALVO_SPRINGBOARD) + " --device-root " + quoted(device) +
                                      " --packages '' --hooks " + quoted(TALVO_HOOKS_DIR) +
                                      " --verbose --real-time --frames 360000 --scenario " +
                                      quoted(root + "/home.scenario"),
                                  root + "/springboard.log");
    ASSERT_TRUE(home.waitForOutput("scenecontroller: package 4524", 300)) << home.output();
    ASSERT_TRUE(home.waitForOutput("springboard: scenario update", 300)) << home.output();
    ASSERT_TRUE(waitForPreference(device, "isWallpaperRunning", "1", 300)) << home.output();
    EXPECT_NE(home.output().find("Substrate: loaded TalvoSBTweak"), std::string::npos);
    EXPECT_NE(home.output().find("startService[end]"), std::string::npos) << home.output();

    // The application: the live category, the dawn package downloaded
    // with a tap, previewed with a second, confirmed.
    talvotest::writeAll(root + "/live.scenario",
                        "wait-idle 300\n"
                        "tap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle 300\nwait 0.6\n"
                        "tap 53 140\nwait-idle 300\ndump live.txt\n"
                        "tap 53 140\nwait 0.5\nwait 1.0\nshot preview.png\ndump preview.txt\n"
                        "expect-text \"Set wallpaper\"\ntap-text \"Set wallpaper\"\nwait-idle 300\n"
                        "expect-pref currentWallpaperID 4525\n");
    talvotest::Run second = talvotest::runProgram(app + quoted(root + "/live.scenario"), root + "/app-second.log");
    EXPECT_TRUE(second.exitedWith(0)) << second.log;
    EXPECT_NE(second.log.find("TalvoPapers: package 4525 of live unpacked"), std::string::npos) << second.log;
    EXPECT_NE(second.log.find("requestChangeWallpaper: wallpaper 4525 set; the home screen plays it"),
              std::string::npos)
        << second.log;
    EXPECT_NE(second.log.find("toast: Wallpaper set"), std::string::npos) << second.log;
    // The badge on the downloaded item, and the preview page over it.
    const std::string liveTree = talvotest::readAll(root + "/live.txt");
    EXPECT_NE(liveTree.find("downloaded"), std::string::npos) << liveTree;
    const std::string previewTree = talvotest::readAll(root + "/preview.txt");
    EXPECT_NE(previewTree.find("PreTalvoWallpaper"), std::string::npos) << previewTree;
    // The dawn in the application's engine, the buttons over it.
    EXPECT_TRUE(talvotest::pngMatchesGolden(root + "/preview.png", talvotest::goldenPath("preview-4525-dawn.png"),
                                            talvotest::Tolerance{8, 3000}));

    // The home screen switched at the message.
    EXPECT_TRUE(home.waitForOutput("scenecontroller: package 4525", 300)) << home.output();
    const std::string homeLog = home.output();
    EXPECT_NE(homeLog.find("handleClientCommand"), std::string::npos) << homeLog;
    home.stop();

    // What the server was asked, in order: the live category's items, then
    // the package, once.
    std::vector<std::string> log = server.requestLog();
    log.erase(log.begin(), log.begin() + static_cast<long>(std::min(firstRequests, log.size())));
    const size_t items = indexOf(log, "POST items tag=live");
    const size_t package = indexOf(log, "GET file wallpaper/4525/4525.zip");
    EXPECT_LT(items, package) << ::testing::PrintToString(log);
    EXPECT_LT(package, log.size()) << ::testing::PrintToString(log);
    EXPECT_EQ(indexOf(log, "GET file wallpaper/4525/4525.zip", package + 1), log.size());
    server.stop();

    // The store row and the preferences.
    ASSERT_TRUE(talvopapers::TalvoCoreData::openStoreAtPath(device + "/Documents/TalvoPapers_iPhone.sqlite"));
    std::optional<talvopapers::WallpaperItem> item = talvopapers::TalvoCoreData::searchWallpaperItemByID("4525", "live");
    talvopapers::TalvoCoreData::closeStore();
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->zipDownloaded);
    EXPECT_EQ(preference(device, "currentWallpaperID"), "4525");
    EXPECT_EQ(preference(device, "wallpaperCouldUnlock"), "0");

    // The home screen's next start shows the dawn, frame for frame as its
    // golden picture (--verbose: the start is the scene controller's step,
    // said in the verbose log).
    talvotest::Run fresh = talvotest::runProgram(homeSettings + quoted(TALVO_SPRINGBOARD) + " --device-root " + quoted(device) +
                                                     " --packages '' --verbose --out " + quoted(root + "/frames") +
                                                     " --from 30 --frames 31",
                                                 root + "/springboard-fresh.log");
    ASSERT_TRUE(fresh.exitedWith(0)) << fresh.log;
    EXPECT_NE(fresh.log.find("scenecontroller: package 4525"), std::string::npos) << fresh.log;
    EXPECT_TRUE(talvotest::pngMatchesGolden(root + "/frames/frame-0030.png",
                                            std::string(TALVO_SOURCE_DIR) + "/tests/plugin/golden/package-4525-dawn.png",
                                            talvotest::Tolerance{4, 200}));
}

#ifdef TALVO_MSG
// The home screen a person installs: the systemd unit's own command (as
// the build wrote it), on a device root of the test's own and with no
// display. With no scripted step it starts as the phone's: its hook
// library loaded, unlocked, its screen dark (its services answer the
// application's "Set wallpaper" below, which nothing else could). The
// person chooses TalvoPapers as the wallpaper, as the application's alert
// asks them to do in Settings, with the documented command; then the
// application's "Set wallpaper" sets the dawn package, and the home screen
// plays it, having drawn nothing meanwhile.
TEST(EndToEnd, TheUnitsHomeScreenTakesTheApplicationsWallpaper) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    std::string exec;
    {
        std::istringstream lines(talvotest::readAll(TALVO_SPRINGBOARD_UNIT));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("ExecStart=", 0) == 0) exec = line.substr(10);
    }
    ASSERT_FALSE(exec.empty()) << TALVO_SPRINGBOARD_UNIT;
    const std::string root = talvotest::freshFolder("hooks-e2e-unit");
    const std::string device = root + "/device";

    catalogueserver::ServerOptions options;
    options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
    options.clientText = "0123456789abcdef";
    catalogueserver::CatalogueServer server(options);
    ASSERT_TRUE(server.start());
    writeRoadSettings(root + "/catalogue.conf", server, options.clientText);
    const std::string settings = "TALVO_SETTINGS=" + quoted(root + "/catalogue.conf") + " ";
    const std::string app =
        settings + quoted(TALVO_APP) + " --device-root " + quoted(device) + " --out " + quoted(root) + " --scenario ";

    talvotest::writeAll(root + "/first.txt", "wait-idle 300\n");
    talvotest::Run first = talvotest::runProgram(app + quoted(root + "/first.txt"), root + "/app-first.log");
    ASSERT_TRUE(first.exitedWith(0)) << first.log;
    EXPECT_EQ(preference(device, "isWallpaperRunning"), "0");

    // The unit's command as systemd runs it (quoted as both read it), in a
    // session without a display.
    talvotest::BackgroundRun home("env -u DISPLAY -u WAYLAND_DISPLAY " + settings + exec + " --device-root " +
                                      quoted(device),
                                  root + "/springboard.log");
    // The screen goes dark once the home screen has started, unlocked.
    ASSERT_TRUE(home.waitForOutput("springboard: no window, so the screen is dark", 300)) << home.output();
    std::string log = home.output();
    EXPECT_NE(log.find("Substrate: loaded TalvoSBTweak"), std::string::npos) << log;

    // "Choose TalvoPapers as your wallpaper in Settings", on this machine.
    talvotest::Run choose = talvotest::runProgram(
        settings + quoted(TALVO_MSG) + " --device-root " + quoted(device) + " --choose", root + "/choose.log");
    EXPECT_TRUE(choose.exitedWith(0)) << choose.log;
    EXPECT_NE(choose.log.find("Status 1"), std::string::npos) << choose.log;
    ASSERT_TRUE(waitForPreference(device, "isWallpaperRunning", "1", 300)) << home.output();

    talvotest::writeAll(root + "/live.scenario",
                        "wait-idle 300\n"
                        "tap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle 300\nwait 0.6\n"
                        "tap 53 140\nwait-idle 300\n"
                        "tap 53 140\nwait 1.5\n"
                        "expect-text \"Set wallpaper\"\ntap-text \"Set wallpaper\"\nwait-idle 300\n"
                        "expect-pref currentWallpaperID 4525\n");
    talvotest::Run live = talvotest::runProgram(app + quoted(root + "/live.scenario"), root + "/app-live.log");
    EXPECT_TRUE(live.exitedWith(0)) << live.log;
    EXPECT_NE(live.log.find("toast: Wallpaper set"), std::string::npos) << live.log;
    EXPECT_EQ(live.log.find("The live wallpaper is not on your screen yet"), std::string::npos) << live.log;
    EXPECT_EQ(preference(device, "currentWallpaperID"), "4525");
    // The home screen answered once it had started the package.
    EXPECT_NE(live.log.find("requestChangeWallpaper: wallpaper 4525 set; the home screen plays it"),
              std::string::npos)
        << live.log;
    home.stop();
    log = home.output();
    EXPECT_NE(log.find("springboard: ended by SIGTERM"), std::string::npos) << log;
    // Dark: the surface's first layout drew the one frame there is, and
    // no frame came of the start, the message or the switch.
    std::smatch presented;
    ASSERT_TRUE(std::regex_search(log, presented, std::regex("springboard: ([0-9]+) frame\\(s\\) presented"))) << log;
    EXPECT_LE(std::stoi(presented[1]), 1) << presented[0];
    server.stop();
}
#endif

}  // namespace
