// The program TalvoPapers-iPhone driven by scenario files against the
// local catalogue server: the browse scenario's tree dumps and shots
// against goldens, failed expectations, and the window.
#include "ArchiveWriter.h"
#include "CatalogueServer.h"
#include "Golden.h"
#include "ProgramRun.h"

#include "Foundation/SDKPropertyList.h"
#include "Foundation/SDKSettings.h"
#include "ImageIO/ImageCodec.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string quoted(const std::string& s) { return talvotest::shellQuoted(s); }

class Browse : public ::testing::Test {
protected:
    void SetUp() override {
        base = talvotest::freshFolder(std::string("app-ui-browse-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        catalogueserver::ServerOptions options;
        options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
        options.clientText = "0123456789abcdef";
        server.reset(new catalogueserver::CatalogueServer(options));
        addArchives(*server);
        ASSERT_TRUE(server->start());
        sdk::Settings settings;
        settings.setStringForKey(server->discoveryHostPattern(), "catalogue.discovery_host");
        settings.setStringForKey("http://127.0.0.1:" + std::to_string(server->port()) + "/files",
                                 "catalogue.staging_url");
        settings.setStringForKey(options.clientText, "catalogue.client_text");
        settings.setStringForKey("120", "catalogue.request_timeout");
        ASSERT_TRUE(settings.saveFile(base + "/catalogue.conf"));
    }
    void TearDown() override {
        if (server) server->stop();
    }
    // Packages served in place of the project's, before the server starts.
    virtual void addArchives(catalogueserver::CatalogueServer&) {}
    talvotest::Run app(const std::string& scenario, const std::string& extra = "", const std::string& prefix = "") {
        return talvotest::runProgram("TALVO_SETTINGS=" + quoted(base + "/catalogue.conf") + " " + prefix +
                                         quoted(TALVO_APP) + " --device-root " + quoted(base + "/device") +
                                         " --scenario " + quoted(scenario) + " --out " + quoted(base + "/out") + " " +
                                         extra,
                                     base + "/app.log");
    }
    void expectDump(const std::string& name) {
        const std::string actual = talvotest::readAll(base + "/out/" + name);
        const std::string golden = talvotest::goldenPath(name);
        if (talvotest::updatingGoldens()) talvotest::writeAll(golden, actual);
        EXPECT_EQ(actual, talvotest::readAll(golden)) << name;
    }
    std::string base;
    std::unique_ptr<catalogueserver::CatalogueServer> server;
};

TEST_F(Browse, TheBrowseScenarioShowsTheGridDrawerLiveSettingsAndAboutPages) {
    talvotest::Run run = app(std::string(TALVO_SOURCE_DIR) + "/TalvoPapers-iPhone/browse.txt");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    for (const char* dump : {"grid.txt", "live.txt", "settings.txt", "about.txt"}) expectDump(dump);
    // Text is drawn by Pango with hinting and anti-aliasing: glyph edges may
    // move by a step between font set-ups, so edge pixels may differ.
    talvotest::Tolerance tolerance;
    tolerance.channel = 24;
    tolerance.pixels = 3000;  // of 726,000
    for (const char* shot : {"grid.png", "drawer.png", "live.png", "settings.png", "about.png"})
        EXPECT_TRUE(talvotest::pngMatchesGolden(base + "/out/" + shot, talvotest::goldenPath(shot), tolerance))
            << shot;
}

TEST_F(Browse, AFailedExpectationMakesTheExitCodeNonZero) {
    struct Case {
        const char* lines;
        int status;
    };
    const Case cases[] = {
        {"wait-idle\nexpect-text \"New\"\nexpect-pref isWallpaperFirstSet 1\n", 0},
        {"wait-idle\nexpect-text \"Nothing shows this\"\n", 1},
        {"wait-idle\nexpect-pref currentWallpaperID 99\n", 1},
        {"tap-text \"Nothing shows this\"\n", 1},
        {"press-alert 0\n", 1},
        {"open-url talvopapers://respring\nexpect-text \"TalvoPapers\"\npress-alert 0\nexpect-pref isWallpaperFirstSet 0\n",
         0},
    };
    for (const Case& c : cases) {
        talvotest::writeAll(base + "/s.txt", c.lines);
        talvotest::Run run = app(base + "/s.txt");
        EXPECT_TRUE(run.exitedWith(c.status)) << c.lines << run.log;
    }
}

bool decodeFile(const std::string& path, sdk::DecodedImage* out) {
    const std::string bytes = talvotest::readAll(path);
    return !bytes.empty() &&
           sdk::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *out);
}

TEST_F(Browse, TheDetailScenarioSavesSharesAndDragsThroughTheGuide) {
    talvotest::Run run = app(std::string(TALVO_SOURCE_DIR) + "/TalvoPapers-iPhone/detail.txt");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    // The album holds the picture that was on screen: the item's full-size
    // picture the catalogue served (kept in the image cache), not the
    // placeholder nor the grid's thumbnail.
    sdk::DecodedImage saved;
    ASSERT_TRUE(decodeFile(base + "/device/Media/DCIM/TalvoPapers/IMG_0001.PNG", &saved));
    EXPECT_EQ(saved.width, 640);
    EXPECT_EQ(saved.height, 1136);
    int matches = 0;
    for (const auto& e : std::filesystem::directory_iterator(base + "/device/Library/Caches/TalvoImages")) {
        sdk::DecodedImage cached;
        if (decodeFile(e.path().string(), &cached) && cached.rgba == saved.rgba) ++matches;
    }
    EXPECT_GE(matches, 1);
    // The share client's record: one post per network, each answered 200.
    for (const char* target : {"tencent", "wxtimeline", "sina"})
        EXPECT_NE(run.log.find(std::string("share: post to ") + target + " (640 x 1136 picture), response 200"),
                  std::string::npos)
            << target;
    // The suggestion reached the server.
    std::vector<std::string> log = server->requestLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "POST feedback message=Please add more cats"), log.end());
    talvotest::Tolerance tolerance;
    tolerance.channel = 24;
    tolerance.pixels = 3000;  // of 726,000
    // Among them: the home-screen mock-up over the item's full-size picture
    // (it covers the screen), the save and share toasts with their lines
    // whole, the lock-screen mock-up's date readable over the pale sun, and
    // the feedback page's text clear of the field's border, with the
    // keyboard drawn under the bar while the field has it.
    for (const char* shot : {"detail.png", "lockscreen.png", "homescreen.png", "saved.png", "shared.png",
                             "share-panel.png", "guide.png", "feedback.png", "feedback-typing.png"})
        EXPECT_TRUE(talvotest::pngMatchesGolden(base + "/out/" + shot, talvotest::goldenPath(shot), tolerance))
            << shot;
}

// Setting a live wallpaper while the home screen does not play the
// plug-in: the preview's alert is drawn over the page (title, message,
// buttons) and a tap on its "Settings" button answers it.
TEST_F(Browse, TheNotRunningAlertIsDrawnAndATapOnAButtonAnswersIt) {
    talvotest::writeAll(base + "/alert.txt",
                        "wait-idle\n"
                        "tap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle\nwait 0.6\n"
                        "tap 53 140\nwait-idle\n"
                        "tap 53 140\nwait 1.5\n"
                        "tap-text \"Set wallpaper\"\nwait-idle\nwait 0.5\n"
                        "expect-text \"Notice\"\nshot alert.png\n"
                        "tap-text \"Settings\"\nwait-idle\nshot answered.png\n"
                        "expect-pref currentWallpaperID 4525\n");
    talvotest::Run run = app(base + "/alert.txt");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_NE(run.log.find("UIAlertView: \"Notice\""), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("SpringBoardServices: launch com.apple.Preferences"), std::string::npos) << run.log;
    // The alert is gone once answered: only the dark preview is left, and
    // no light box in the middle of the screen.
    sdk::DecodedImage answered;
    ASSERT_TRUE(decodeFile(base + "/out/answered.png", &answered));
    const uint8_t* middle = &answered.rgba[(size_t(answered.height / 2) * answered.width + answered.width / 2) * 4];
    EXPECT_LT(middle[0] + middle[1] + middle[2], 3 * 200);
    talvotest::Tolerance tolerance;
    tolerance.channel = 24;
    tolerance.pixels = 3000;  // of 726,000
    EXPECT_TRUE(talvotest::pngMatchesGolden(base + "/out/alert.png", talvotest::goldenPath("alert.png"), tolerance));
}

// With the catalogue gone, the grid says so in a toast whose title and
// two lines of message are whole, over what the device holds: the package
// the first run installed, in the category "On this device".
TEST_F(Browse, TheNetworkToastShowsItsLinesWhole) {
    server->stop();
    talvotest::writeAll(base + "/offline.txt", "wait-idle\nexpect-text \"The network cannot be reached. Showing what is stored.\"\n"
                                              "shot offline.png\n");
    talvotest::Run run = app(base + "/offline.txt");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    talvotest::Tolerance tolerance;
    tolerance.channel = 24;
    tolerance.pixels = 3000;  // of 726,000
    EXPECT_TRUE(talvotest::pngMatchesGolden(base + "/out/offline.png", talvotest::goldenPath("offline.png"), tolerance));
}

TEST_F(Browse, TheWindowShowsTheGridAndATapOpensTheDrawer) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the window is not tried";
    talvotest::writeAll(base + "/w.txt", "wait-idle\nexpect-text \"New\"\ntap 28 42\nwait 0.6\nexpect-text \"Live\"\n");
    // Verbose: the drawer page's appearance is a trace line.
    talvotest::Run run = app(base + "/w.txt", "--verbose --window --quit --window-shot " + quoted(base + "/window.png"),
                             "xvfb-run -a -s '-screen 0 1280x1280x24' ");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_NE(run.log.find("TalvoPapers: window 320x568 opened on the x11 video driver"), std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("CategoryViewController viewDidAppear"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("window picture written"), std::string::npos) << run.log;
}

// The live category, 4525 downloaded with a tap and previewed with a
// second.
const char kDownloadAndPreview4525[] =
    "wait-idle\n"
    "tap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle\nwait 0.6\n"
    "tap 53 140\nwait-idle\n"
    "tap 53 140\nwait 0.5\nwait 1.0\n";

// 4525's configuration entry with these resources, each a dynamic one of
// a picture and a script.
catalogueserver::ArchiveEntry configuration4525(const std::vector<std::pair<std::string, std::string>>& resources) {
    std::string list;
    int n = 0;
    for (const auto& r : resources) {
        const std::string id = std::to_string(++n);
        list += "        <bean name=\"wallpaper_resource\">\n"
                "          <property name=\"type\" value=\"dynamic\"/>\n"
                "          <property name=\"id\" value=\"" + id + "\"/>\n"
                "          <property name=\"layer\" value=\"" + id + "\"/>\n"
                "          <property name=\"image\"><bean><property name=\"path\" value=\"" + r.first +
                "\"/></bean></property>\n"
                "          <property name=\"script_file\"><bean><property name=\"path\" value=\"" + r.second +
                "\"/></bean></property>\n"
                "        </bean>\n";
    }
    catalogueserver::ArchiveEntry config;
    config.name = "software/wallpaper/wallpaper_item_4525_zh_CN.xml";
    config.data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beans>\n  <bean name=\"wallpaper_source\">\n"
                  "    <property name=\"id\" value=\"4525\"/>\n    <property name=\"resourceList\">\n      <list>\n" +
                  list + "      </list>\n    </property>\n  </bean>\n</beans>\n";
    return config;
}

// 4525 served as one dynamic resource whose script (4525/NAME.qjm) is
// source.
void addOneScript4525(catalogueserver::CatalogueServer& s, const std::string& name, const std::string& source) {
    catalogueserver::ArchiveEntry script;
    script.name = "4525/" + name + ".qjm";
    script.data = source;
    const std::string path = "4525/" + name + ".lua.lua";
    s.addArchive("4525", catalogueserver::archiveBytes({script, configuration4525({{path, path}})}));
}

// A package whose script puts an edit box on its layer, opens the
// keyboard when the wallpaper is tapped and tells what its handler hears.
class BrowseNotes : public Browse {
protected:
    void addArchives(catalogueserver::CatalogueServer& s) override {
        addOneScript4525(s, "notes",
            "return function(entry, header)\n"
            "  local layer = sceneControllerLayer()\n"
            "  layer:addChild(CCLayerColor:create(ccc4(30, 40, 90, 255)))\n"
            "  local box = CCEditBox:create(CCSize(400, 80))\n"
            "  box:setPosition(ccp(320, 800))\n"
            "  layer:addChild(box)\n"
            "  box:registerScriptEditBoxHandler(function(event, sender)\n"
            "    print('notes: ' .. event .. ' \"' .. tolua.cast(sender, 'CCEditBox'):getText() .. '\"')\n"
            "  end)\n"
            "  sceneControllerOnTouch(function(event)\n"
            "    if event == 'ended' then box:openKeyboard() end\n"
            "  end)\n"
            "  print('notes: ready')\n"
            "end\n");
    }
};

TEST_F(BrowseNotes, TextTypedIntoAPackagesEditBoxReachesItsScriptsHandler) {
    // The package downloaded and previewed; a tap on the wallpaper has
    // the script open the keyboard, and the scenario types into it.
    talvotest::writeAll(base + "/notes.txt",
                        std::string(kDownloadAndPreview4525) +
                        "tap 160 300\nwait 0.2\n"
                        "type Hello from the scenario\nwait 0.2\n"
                        "type !\nwait 0.2\n"
                        "expect-text \"Hello from the scenario!\"\n");
    talvotest::Run run = app(base + "/notes.txt");
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    const size_t ready = run.log.find("notes: ready");
    const size_t began = run.log.find("notes: began \"\"");
    const size_t first = run.log.find("notes: changed \"Hello from the scenario\"");
    const size_t second = run.log.find("notes: changed \"Hello from the scenario!\"");
    ASSERT_NE(ready, std::string::npos) << run.log;
    ASSERT_NE(began, std::string::npos) << run.log;
    ASSERT_NE(first, std::string::npos) << run.log;
    ASSERT_NE(second, std::string::npos) << run.log;
    EXPECT_LT(ready, began);
    EXPECT_LT(began, first);
    EXPECT_LT(first, second);
}

// The application ended while it previews a package (SIGKILL, as the
// system's end of a process that took too much, or a crash, would end
// it): its next start names the package and does not preview it on the
// item's tap; it asks, and a tap on the question's "Preview" previews it.
class BrowseWentDown : public Browse {
protected:
    void addArchives(catalogueserver::CatalogueServer& s) override {
        addOneScript4525(s, "down",
                         "return function(entry, header)\n"
                         "  sceneControllerLayer():addChild(CCLayerColor:create(ccc4(90, 40, 30, 255)))\n"
                         "  print('down: previewing')\n"
                         "end\n");
    }
};

TEST_F(BrowseWentDown, TheNextStartNamesThePackageAndPreviewsItOnlyWhenAsked) {
    // Downloaded, previewed, and the application killed while it plays.
    talvotest::writeAll(base + "/down.txt", std::string(kDownloadAndPreview4525) + "wait 3600\n");
    {
        talvotest::BackgroundRun run("env TALVO_SETTINGS=" + quoted(base + "/catalogue.conf") + " " +
                                         quoted(TALVO_APP) + " --device-root " + quoted(base + "/device") +
                                         " --scenario " + quoted(base + "/down.txt") + " --out " +
                                         quoted(base + "/out"),
                                     base + "/down.log");
        ASSERT_TRUE(run.waitForOutput("down: previewing", 600)) << run.output();
        const int status = run.killWith(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << run.output();
    }
    // The next start: the tap on the item asks instead, and the question's
    // "Preview" previews it.
    const char kLive[] = "wait-idle\ntap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle\nwait 0.6\n";
    const char kQuestion[] = "The application closed while it previewed this wallpaper. Preview it again?";
    talvotest::writeAll(base + "/again.txt", std::string(kLive) + "tap 53 140\nwait 0.5\nexpect-text \"" + kQuestion +
                                                 "\"\npress-alert 1\nwait 1.0\n");
    // In a verbose log, whose scenario steps and preview starts are its
    // trace lines.
    talvotest::Run again = app(base + "/again.txt", "--verbose");
    EXPECT_TRUE(again.exitedWith(0)) << again.log;
    const std::string& log = again.log;
    EXPECT_NE(log.find("TalvoPapers: package 4525 was previewed when the application went down; it is not previewed "
                       "again until asked for"),
              std::string::npos)
        << log;
    const size_t asked = log.find("TalvoPapers: step press-alert (line");
    const size_t previewed = log.find("PreTalvoWallpaper::showWallpaperWithID 4525");
    ASSERT_NE(asked, std::string::npos) << log;
    ASSERT_NE(previewed, std::string::npos) << log;
    EXPECT_GT(previewed, asked) << "previewed only when asked: " << log;
    EXPECT_NE(log.find("down: previewing", previewed), std::string::npos) << log;

    // Previewed to its end this time: the start after says nothing.
    talvotest::writeAll(base + "/third.txt", "wait-idle\n");
    talvotest::Run third = app(base + "/third.txt");
    EXPECT_TRUE(third.exitedWith(0)) << third.log;
    EXPECT_EQ(third.log.find("was previewed when the application went down"), std::string::npos) << third.log;
}

// A person's own end of the application while it previews a package
// (Ctrl-C, `kill`): the application stops as after its last step, with
// one line that says so and the exit code 128 + the signal's number; its
// preview stops cleanly, so its marker goes and the next start neither
// names the package nor asks before its preview.
TEST_F(BrowseWentDown, ASignalOfTheUsersEndsThePreviewCleanlyAndSetsNothingAside) {
    struct Case {
        int signal;
        const char* name;
    };
    const Case cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};
    const std::string marker = base + "/device/Library/Talvo/state/previewing-package";
    talvotest::writeAll(base + "/down.txt", std::string(kDownloadAndPreview4525) + "wait 3600\n");
    const char kLive[] = "wait-idle\ntap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle\nwait 0.6\n";
    talvotest::writeAll(base + "/again.txt", std::string(kLive) + "tap 53 140\nwait 1.0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ended =
            std::string("TalvoPapers: ended by ") + c.name + " (exit code " + std::to_string(128 + c.signal) + ")";
        std::string said;
        {
            talvotest::BackgroundRun run("env TALVO_SETTINGS=" + quoted(base + "/catalogue.conf") + " " +
                                             quoted(TALVO_APP) + " --device-root " + quoted(base + "/device") +
                                             " --scenario " + quoted(base + "/down.txt") + " --out " +
                                             quoted(base + "/out"),
                                         base + "/down-" + c.name + ".log");
            ASSERT_TRUE(run.waitForOutput("down: previewing", 600)) << run.output();
            ASSERT_TRUE(std::filesystem::exists(marker)) << "the preview's marker while it plays";
            const int status = run.killWith(c.signal);
            said = run.output();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status << said;
        }
        // One line says why it ended, and it is the last the application wrote.
        const size_t at = said.find(ended);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(ended, at + 1), std::string::npos) << said;
        EXPECT_EQ(said.find("TalvoPapers-iPh", at + ended.size()), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the marker goes with a clean stop";

        // The next start sets nothing aside: the tap previews at once.
        talvotest::Run again = app(base + "/again.txt");
        EXPECT_TRUE(again.exitedWith(0)) << again.log;
        EXPECT_EQ(again.log.find("was previewed when the application went down"), std::string::npos) << again.log;
        EXPECT_EQ(again.log.find("asking before its preview"), std::string::npos) << again.log;
        EXPECT_FALSE(std::filesystem::exists(base + "/device/Library/Talvo/state/preview-set-aside-package"));
        EXPECT_NE(again.log.find("down: previewing"), std::string::npos) << again.log;
    }
}

// A package whose set-up fails (its script calls a method that is not
// there), installed on the device and previewed from "On this device":
// the preview says so over what it still draws, with the failure's line
// (file, line and cause), and its "Set wallpaper" sets nothing, as the
// home screen would not play it as meant either; so again at its next
// preview, whose failure is the same text as before.
TEST_F(Browse, APackageWhoseSetUpFailedSaysSoAndCannotBeSet) {
    server->stop();
    // The first run installs the default package; then 4815 is laid on the
    // device beside it, and the home screen is recorded as playing the
    // plug-in's wallpaper, so that a set would reach it.
    talvotest::writeAll(base + "/first.txt", "wait-idle\n");
    talvotest::Run first = app(base + "/first.txt");
    ASSERT_TRUE(first.exitedWith(0)) << first.log;
    const std::string packages = base + "/device/Documents/Talvo/";
    talvotest::writeAll(packages + "4815/main.qjm",
                        "return function(entry, header)\n"
                        "  local layer = sceneControllerLayer()\n"
                        "  local sprite = CCSprite:create(entry.config.image)\n"
                        "  sprite:setPosition(ccp(320, 568))\n"
                        "  layer:addChlid(sprite)\n"
                        "end\n");
    talvotest::writeAll(packages + "4815/bg.qjb",
                        talvotest::readAll(std::string(TALVO_SOURCE_DIR) + "/packages/4525/bg.qjb"));
    talvotest::writeAll(
        packages + "software/wallpaper/wallpaper_item_4815_zh_CN.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beans>\n  <bean name=\"wallpaper_source\">\n"
        "    <property name=\"id\" value=\"4815\"/>\n    <property name=\"resourceList\">\n      <list>\n"
        "        <bean name=\"wallpaper_resource\">\n"
        "          <property name=\"type\" value=\"background\"/>\n"
        "          <property name=\"id\" value=\"1\"/>\n"
        "          <property name=\"layer\" value=\"0\"/>\n"
        "          <property name=\"image\"><bean><property name=\"path\" "
        "value=\"4815/bg.png.png\"/></bean></property>\n"
        "        </bean>\n"
        "        <bean name=\"wallpaper_resource\">\n"
        "          <property name=\"type\" value=\"dynamic\"/>\n"
        "          <property name=\"id\" value=\"2\"/>\n"
        "          <property name=\"layer\" value=\"1\"/>\n"
        "          <property name=\"image\"><bean><property name=\"path\" "
        "value=\"4815/bg.png.png\"/></bean></property>\n"
        "          <property name=\"script_file\"><bean><property name=\"path\" value=\"4815/main.lua.lua\"/></bean>"
        "</property>\n"
        "        </bean>\n"
        "      </list>\n    </property>\n  </bean>\n</beans>\n");
    const std::string prefsPath = base + "/device/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist";
    NSValue prefs;
    ASSERT_TRUE(sdk::readPropertyListFile(prefsPath, &prefs) && prefs.dictionaryValue());
    NSDictionary running = *prefs.dictionaryValue();
    running["isWallpaperRunning"] = NSValue::numberWithBool(true);
    ASSERT_TRUE(sdk::writePropertyListFileAtomically(prefsPath, running));

    // The second tile of "On this device" is 4815: previewed, its note read,
    // its "Set wallpaper" tapped; back, and previewed once more.
    talvotest::writeAll(base + "/setup.txt",
                        "wait-idle\nexpect-text \"On this device\"\n"
                        "tap 160 140\nwait 1.5\ndump failed.txt\n"
                        "tap-text \"Set wallpaper\"\nwait-idle\nwait 0.5\n"
                        "expect-pref currentWallpaperID 4524\n"
                        "tap-text \"Back\"\nwait 0.6\n"
                        "tap 160 140\nwait 1.5\ndump again.txt\n"
                        "tap-text \"Set wallpaper\"\nwait-idle\nwait 0.5\n"
                        "expect-pref currentWallpaperID 4524\n");
    talvotest::Run run = app(base + "/setup.txt");
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    const std::string line = "4815/main.qjm:5: attempt to call method 'addChlid' (a nil value)";
    const std::string said = "PreViewController: wallpaper 4815 does not play as meant: " + line + "; it cannot be set";
    const size_t at = run.log.find(said);
    ASSERT_NE(at, std::string::npos) << run.log;
    EXPECT_NE(run.log.find(said, at + 1), std::string::npos) << "said again at the second preview: " << run.log;
    for (const char* dump : {"failed.txt", "again.txt"}) {
        const std::string tree = talvotest::readAll(base + "/out/" + dump);
        EXPECT_NE(tree.find("text=\"This wallpaper does not play as meant: it cannot be set\\n\\n" + line + "\""),
                  std::string::npos)
            << dump << "\n"
            << tree;
    }
    // Nothing was set or sent.
    EXPECT_EQ(run.log.find("requestChangeWallpaper"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("UIAlertView"), std::string::npos) << run.log;
}

// A downloaded package tried through the application's road: the
// catalogue server serves 4525 with a configuration whose second resource
// names 4524's picture and script. The application downloads it (every
// entry is 4525's own, so it installs) and previews it; the package's
// script reads those two files of 4524's, read-only, and nothing else of
// 4524's.
class BrowseHostile : public Browse {
protected:
    void addArchives(catalogueserver::CatalogueServer& s) override {
        catalogueserver::ArchiveEntry script;
        script.name = "4525/probe.qjm";
        script.data =
            "return function(entry, header)\n"
            "  local top = entry.config.image:match('^(.*/)4525/')\n"
            "  local function size(p) local f = io.open(p, 'rb') if not f then return nil end\n"
            "    local n = #f:read('*a') f:close() return n end\n"
            "  for _, name in ipairs({'4524/night.qjm', '4524/cloud.qjb', '4524/moon.qjb'}) do\n"
            "    local n = size(top .. name)\n"
            "    print('probe: ' .. name .. (n and (': read, ' .. n .. ' bytes') or ': refused'))\n"
            "  end\n"
            "  local f = io.open(top .. '4524/cloud.qjb', 'ab')\n"
            "  print('probe: 4524/cloud.qjb written: ' .. (f and 'ESCAPED' or 'refused'))\n"
            "  if f then f:close() end\n"
            "  print('probe: done')\n"
            "end\n";
        const catalogueserver::ArchiveEntry config = configuration4525(
            {{"4525/probe.lua.lua", "4525/probe.lua.lua"}, {"4524/cloud.png.png", "4524/night.lua.lua"}});
        s.addArchive("4525", catalogueserver::archiveBytes({script, config}));
    }
};

TEST_F(BrowseHostile, AConfigurationNamingAnotherPackagesFilesReadsThoseFilesAlone) {
    talvotest::writeAll(base + "/download.txt", kDownloadAndPreview4525);
    const talvotest::Run run = app(base + "/download.txt");
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    ASSERT_NE(run.log.find("probe: done"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("probe: 4524/night.qjm: read, "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("probe: 4524/cloud.qjb: read, "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("probe: 4524/moon.qjb: refused"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("probe: 4524/cloud.qjb written: refused"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("ESCAPED"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("is not the package's to read (it is package 4524's)"), std::string::npos) << run.log;
    // 4524 is still whole on the device.
    EXPECT_FALSE(talvotest::readAll(base + "/device/Documents/Talvo/4524/night.qjm").empty());
}

}  // namespace
