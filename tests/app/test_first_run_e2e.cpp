// The road from the catalogue to the home screen: the application's
// program, on its first launch, downloads the catalogue from the local
// catalogue server, stores it, downloads and unpacks package 4525; a later
// launch sets it as the wallpaper, and the running home-screen host
// switches to it on the change-wallpaper message. A fresh host start then
// plays it from the shared preferences, frame for frame as the golden
// picture of the dawn package.
#include "CatalogueServer.h"
#include "Golden.h"
#include "ProgramRun.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/SDKSettings.h"

#include <gtest/gtest.h>

namespace {

std::string quoted(const std::string& s) { return talvotest::shellQuoted(s); }

using Background = talvotest::BackgroundRun;

TEST(FirstRun, CatalogueToHomeScreen) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("app-first-run-e2e");
    const std::string device = root + "/device";

    catalogueserver::ServerOptions options;
    options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
    options.clientText = "0123456789abcdef";
    catalogueserver::CatalogueServer server(options);
    ASSERT_TRUE(server.start());
    sdk::Settings settings;
    settings.setStringForKey(server.discoveryHostPattern(), "catalogue.discovery_host");
    settings.setStringForKey(options.clientText, "catalogue.client_text");
    // Bounds against a lost request or message only: on a busy machine
    // the real-time home screen (this build may carry the sanitizers)
    // answers late, and it must still answer.
    settings.setStringForKey("120", "catalogue.request_timeout");
    // The packages' script budgets, twenty times the usual: they count
    // CPU time, and this build's texture loads on a busy machine take a
    // good part of the usual start budget.
    settings.setStringForKey("127.0.0.1:0", "accelerometer.simulation_address");
    settings.setStringForKey("10000", "lua.call_time_limit_ms");
    settings.setStringForKey("100000", "lua.setup_time_limit_ms");
    ASSERT_TRUE(settings.saveFile(root + "/catalogue.conf"));
    const std::string homeSettings = "env TALVO_SETTINGS=" + quoted(root + "/catalogue.conf") + " ";
    talvotest::writeAll(root + "/first-run.txt", "types\nitems #0 0\nitems live\ndownload 4525 live\n");
    talvotest::writeAll(root + "/set-wallpaper.txt", "set-wallpaper 4525\n");
    const std::string app = "TALVO_SETTINGS=" + quoted(root + "/catalogue.conf") + " " + quoted(TALVO_APP) +
                            " --device-root " + quoted(device) + " --scenario ";

    talvotest::Run first = talvotest::runProgram(app + quoted(root + "/first-run.txt"), root + "/app-first.log");
    ASSERT_TRUE(first.exitedWith(0)) << first.log;
    EXPECT_NE(first.log.find("TalvoPapers: package 4525 of live unpacked"), std::string::npos) << first.log;
    EXPECT_NE(first.log.find("TalvoPapers: category live: 2 items"), std::string::npos) << first.log;
    std::vector<std::string> log = server.requestLog();
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[0], "GET server-list 1");
    EXPECT_EQ(log[5], "POST categories");
    EXPECT_EQ(log[6], "POST items tag=new time=0");
    EXPECT_EQ(log.back(), "GET file wallpaper/4525/4525.zip");

    // The home screen plays the default package from what the first run
    // unpacked (nothing of the project's packages is copied in).
    // --verbose: the package's start is the scene controller's step, said
    // in the verbose log.
    Background home(homeSettings + quoted(TALVO_SPRINGBOARD) + " --device-root " + quoted(device) +
                        " --packages '' --verbose --real-time --frames 360000",
                    root + "/springboard.log");
    ASSERT_TRUE(home.waitForOutput("scenecontroller: package 4524", 300)) << home.output();

    talvotest::Run second = talvotest::runProgram(app + quoted(root + "/set-wallpaper.txt"), root + "/app-second.log");
    EXPECT_TRUE(second.exitedWith(0)) << second.log;
    EXPECT_NE(second.log.find("requestChangeWallpaper: wallpaper 4525 set; the home screen plays it"),
              std::string::npos)
        << second.log;
    EXPECT_TRUE(home.waitForOutput("scenecontroller: package 4525", 300)) << home.output();
    home.stop();
    EXPECT_NE(talvotest::readAll(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist")
                  .find("<string>4525</string>"),
              std::string::npos);

    // A fresh start plays the chosen package: frame 30 as the golden one.
    talvotest::Run fresh = talvotest::runProgram(homeSettings + quoted(TALVO_SPRINGBOARD) + " --device-root " + quoted(device) +
                                                     " --packages '' --verbose --out " + quoted(root + "/frames") +
                                                     " --from 30 --frames 31",
                                                 root + "/springboard-fresh.log");
    ASSERT_TRUE(fresh.exitedWith(0)) << fresh.log;
    EXPECT_NE(fresh.log.find("scenecontroller: package 4525"), std::string::npos) << fresh.log;
    EXPECT_TRUE(talvotest::pngMatchesGolden(root + "/frames/frame-0030.png",
                                            std::string(TALVO_SOURCE_DIR) + "/tests/plugin/golden/package-4525-dawn.png",
                                            talvotest::Tolerance{4, 200}));
    server.stop();
}

}  // namespace
