#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

// A bound against a host that never ends (the verdict is the log): every
// run of this program shares CTest's 300 s for it, less a margin for the
// program's own end, so that a run that hangs is killed, and its case
// fails with the host's log, while CTest still waits. A run that ends
// normally ends after its frames on any machine.
std::string bounded(const std::string& command) {
    static const auto start = std::chrono::steady_clock::now();
    const long left = 280 - long(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
    return "timeout -k 5 " + std::to_string(left > 10 ? left : 10) + " " + command;
}

}  // namespace

// The home-screen host loads the plug-in bundle with dlopen and plays the
// default package on a fresh device root.
TEST(SpringboardHost, PlaysTheDefaultPackageAndWritesFrames) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("plugin-springboard");
    const hostrun::Run run = hostrun::run(bounded(std::string("'") + TALVO_SPRINGBOARD + "' --verbose --device-root '" +
                                                  root + "/device' --out '" + root + "/frames' --frames 6 --every 5"),
                                          root + "/log.txt");
    const std::string& log = run.log;
    ASSERT_TRUE(run.exitedWith(0)) << log;
    EXPECT_NE(log.find("scenecontroller: package 4524"), std::string::npos) << log;
    EXPECT_NE(log.find("springboard: 6 frame(s) presented"), std::string::npos) << log;
    EXPECT_NE(log.find("---- TalvoWallpaper::destroyContext[end]"), std::string::npos) << log;
    EXPECT_EQ(log.find("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB"), std::string::npos);
    for (const char* f : {"/frames/frame-0000.png", "/frames/frame-0005.png"})
        EXPECT_TRUE(std::ifstream(root + f).good()) << f;
}

#ifndef TALVO_MSG
#define TALVO_MSG ""
#endif

namespace {

// talvo-msg reaches the home screen that plays on the root: its change
// message is answered "Status 1".
void expectReachedByMessage(const std::string& device, const std::string& root, const talvotest::BackgroundRun& host) {
    const talvotest::Run msg = talvotest::runProgram(
        talvotest::shellQuoted(TALVO_MSG) + " --device-root " + device + " --timeout 600 4525", root + "/msg.txt");
    EXPECT_TRUE(msg.exitedWith(0)) << msg.log << "\nthe host:\n" << host.output();
    EXPECT_NE(msg.log.find("Status 1"), std::string::npos) << msg.log;
}

}  // namespace

// One home screen per device root: a second host on the root of one that
// plays is refused, names the other and touches nothing, and the first is
// still reached over its messaging socket after the second ended.
TEST(SpringboardHost, SecondHostOnTheSameRootIsRefused) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    if (!*TALVO_MSG) GTEST_SKIP() << "talvo-msg is not built here";
    const std::string root = talvotest::freshFolder("plugin-springboard-second-host");
    const std::string settings = root + "/first-budgets.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, hostrun::budgetSettings()));
    const std::string device = talvotest::shellQuoted(root + "/device");
    // The first plays until the test stops it.
    talvotest::BackgroundRun first("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " +
                                       talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + device +
                                       " --verbose --real-time --frames 1000000",
                                   root + "/first.txt");
    ASSERT_TRUE(first.waitForOutput("startService[end]", 600)) << "the first host's server never started\n"
                                                               << first.output();
    const hostrun::Run second = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + device +
                                                 " --frames 3",
                                             root + "/second.txt");
    EXPECT_TRUE(second.exitedWith(4)) << second.log;
    EXPECT_NE(second.log.find("springboard: another home screen runs on the device root " + root + "/device: its "
                              "messaging socket " + root + "/device/Library/Talvo/messaging/com.talvo.sock answers"),
              std::string::npos)
        << second.log;
    EXPECT_EQ(second.log.find("packages installed"), std::string::npos) << second.log;
    expectReachedByMessage(device, root, first);
    first.stop();
}

// Two home screens started at the same instant on one root both find
// the messaging sockets silent; one must still end with the refusal
// instead of playing on where nothing reaches it, and the one left plays
// and is reached.
TEST(SpringboardHost, TwoHostsStartedTogetherLeaveOne) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    if (!*TALVO_MSG) GTEST_SKIP() << "talvo-msg is not built here";
    const std::string root = talvotest::freshFolder("plugin-springboard-together");
    const std::string device = talvotest::shellQuoted(root + "/device");
    const std::string host =
        talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + device + " --verbose --real-time --frames 1000000";
    std::unique_ptr<talvotest::BackgroundRun> runs[2] = {
        std::make_unique<talvotest::BackgroundRun>(host, root + "/a.txt"),
        std::make_unique<talvotest::BackgroundRun>(host, root + "/b.txt")};
    // A bound against a host that never ends, not a measure.
    int ended = -1, status = -1;
    for (int pass = 0; ended < 0 && pass < 6000; ++pass)
        for (int i = 0; i < 2 && ended < 0; ++i)
            if ((status = runs[i]->waitForExit(0.05)) != -1) ended = i;
    ASSERT_GE(ended, 0) << "both hosts play on\n" << runs[0]->output() << "\n" << runs[1]->output();
    const std::string refused = runs[ended]->output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << refused;
    EXPECT_NE(refused.find("springboard: another home screen runs on the device root " + root + "/device"),
              std::string::npos)
        << refused;
    talvotest::BackgroundRun& left = *runs[1 - ended];
    ASSERT_TRUE(left.waitForOutput("startService[end]", 600)) << left.output();
    expectReachedByMessage(device, root, left);
    left.stop();
}

namespace {

std::string lastLineOf(const std::string& log) {
    const size_t end = log.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = log.rfind('\n', end);
    return begin == std::string::npos ? log.substr(0, end + 1) : log.substr(begin + 1, end - begin);
}

size_t linesIn(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

// A headless host on the real clock ended by SIGTERM ends as after its
// last frame: the frames it presented are counted, and its last line says
// why it ended, after the whole close's trace lines (--verbose).
TEST(SpringboardHost, EndedBySignalCountsItsFrames) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("plugin-springboard-signal");
    talvotest::BackgroundRun host(talvotest::shellQuoted(TALVO_SPRINGBOARD) +
                                      " --verbose --real-time --frames 1000000 --device-root " +
                                      talvotest::shellQuoted(root + "/device"),
                                  root + "/log.txt");
    // A bound against a host that never gets there, not a measure.
    ASSERT_TRUE(host.waitForOutput("scenecontroller: package 4524", 600)) << host.output();
    host.stop();
    const std::string log = host.output();
    EXPECT_NE(log.find("springboard: SIGTERM received"), std::string::npos) << log;
    EXPECT_NE(log.find(" frame(s) presented"), std::string::npos) << log;
    EXPECT_NE(log.find("---- TalvoWallpaper::destroyContext[end]"), std::string::npos) << log;
    EXPECT_NE(lastLineOf(log).find("springboard: ended by SIGTERM (exit code 143)"), std::string::npos) << log;
}

// A plain run's standard error holds its warnings and its summary, a few
// lines; the engine's trace lines (what it does step by step, hundreds of
// them) are there with --verbose.
TEST(SpringboardHost, TraceLinesOnlyWithVerbose) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("plugin-springboard-trace");
    ASSERT_TRUE(talvotest::writeAll(root + "/budgets.conf", hostrun::budgetSettings()));
    // Read by the host alone, as a settings file should be (else it warns).
    chmod((root + "/budgets.conf").c_str(), 0600);
    for (const bool verbose : {false, true}) {
        const std::string err = root + (verbose ? "/verbose-err.txt" : "/plain-err.txt");
        // Standard error alone; the scripts' prints go to standard output.
        const talvotest::Run run = talvotest::runProgram(
            "{ env TALVO_SETTINGS=" + talvotest::shellQuoted(root + "/budgets.conf") + " " +
                bounded(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                        talvotest::shellQuoted(root + "/device") + " --frames 3" + (verbose ? " --verbose" : "")) +
                " 2> " + talvotest::shellQuoted(err) + "; }",
            root + "/out.txt");
        ASSERT_TRUE(run.exitedWith(0)) << run.log << talvotest::readAll(err);
        const std::string lines = talvotest::readAll(err);
        std::cout << "[figures] " << (verbose ? "--verbose" : "plain") << " run: " << linesIn(lines)
                  << " line(s) on standard error\n";
        EXPECT_NE(lastLineOf(lines).find("springboard: 3 frame(s) presented"), std::string::npos) << lines;
        if (!verbose) {
            EXPECT_LE(linesIn(lines), 10u) << lines;
            EXPECT_EQ(lines.find("Talvo2d: CCDirector syncEnd(begin)"), std::string::npos) << lines;
        } else {
            EXPECT_GT(linesIn(lines), 100u) << lines;
            for (const char* trace : {"Talvo2d: CCDirector syncEnd(begin)", "Talvo2d: stopServer[end]",
                                      "Talvo2d: [DYNAMIC FPS] updateFPS in CCDirector"})
                EXPECT_NE(lines.find(trace), std::string::npos) << trace;
        }
    }
}

namespace {

// A run of the host on a fresh device root and what its log must hold.
// A case whose log is to show that a package started runs with --verbose:
// a start is the scene controller's step, which the verbose log says.
struct HostCase {
    const char* name;
    const char* chosen;          // the id the application stored; "" for none
    const char* args;            // {root} stands for the case's own folder
    const char* scenario;        // written to {root}/steps.scenario; "" for none
    const char* deviceSettings;  // the device's settings file; "" for none
    int exitCode;
    std::vector<const char*> shown;  // texts the log holds
    const char* once;                // a text the log holds exactly once, or null
    // Files put into the device's packages root before the run: a
    // package of the device's own, beside the project's.
    std::vector<std::pair<const char*, const char*>> packageFiles = {};
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

std::string replacedRoot(std::string text, const std::string& root) {
    for (size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at + root.size()))
        text.replace(at, 6, root);
    return text;
}

size_t occurrences(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
}

class SpringboardRun : public ::testing::TestWithParam<HostCase> {};

}  // namespace

TEST_P(SpringboardRun, EndsAsDocumented) {
    const HostCase& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder(std::string("plugin-springboard-") + c.name);
    if (*c.chosen) hostrun::choosePackage(root + "/device", c.chosen);
    if (*c.scenario) {
        ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario", c.scenario));
    }
    if (*c.deviceSettings) {
        ASSERT_TRUE(talvotest::writeAll(root + "/device/Library/Talvo/settings.conf", c.deviceSettings));
    }
    ASSERT_TRUE(talvotest::writeAll(root + "/empty/.keep", ""));
    for (const auto& f : c.packageFiles)
        ASSERT_TRUE(talvotest::writeAll(root + "/device/Documents/Talvo/" + f.first, f.second)) << f.first;
    const std::string command = bounded(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                        talvotest::shellQuoted(root + "/device") + " " +
                                        replacedRoot(c.args, talvotest::shellQuoted(root)));
    const hostrun::Run run = hostrun::run(command, root + "/log.txt");
    EXPECT_TRUE(run.exitedWith(c.exitCode)) << command << "\n" << run.log;
    for (const char* text : c.shown)
        EXPECT_NE(run.log.find(replacedRoot(text, root)), std::string::npos) << text << "\n" << run.log;
    if (c.once) {
        EXPECT_EQ(occurrences(run.log, c.once), 1u) << c.once << "\n" << run.log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpringboardRun,
    ::testing::Values(
        // A message step in real time runs once, even though the display
        // link fires again while the step waits for its reply.
        HostCase{"RealTimeMessageRunsOnce", "", "--verbose --real-time --frames 60 --scenario {root}/steps.scenario",
                 "1 message 4527\n", "", 0, {"springboard: scenario message 4527"}, "handleClientCommand[end]"},
        // The chosen package is not installed: named with its file, the
        // default plays in its place, and the run ends with 1.
        HostCase{"ChosenPackageMissing", "99999", "--frames 3 --verbose", "", "", 1,
                 {"runWallpaperWithID: package 99999 is not installed: "
                  "{root}/device/Documents/Talvo/software/wallpaper/wallpaper_item_99999_zh_CN.xml is missing",
                  "showWallpaperWithID: package 99999 is missing; showing 4524", "scenecontroller: package 4524",
                  "springboard: the package the device chose, 99999, is not installed "
                  "({root}/device/Documents/Talvo/software/wallpaper/wallpaper_item_99999_zh_CN.xml is missing): "
                  "exit code 1"},
                 nullptr},
        HostCase{"NoPackageInstalled", "", "--frames 3 --packages {root}/empty", "", "", 1,
                 {"runWallpaperWithID: package 4524 is not installed: "
                  "{root}/device/Documents/Talvo/software/wallpaper/wallpaper_item_4524_zh_CN.xml is missing",
                  "showWallpaperWithID: package 4524 is missing; nothing plays"},
                 nullptr},
        // A message for a package that is not there leaves the playing one;
        // the run did not show what the message asked for.
        HostCase{"MessageForMissingPackage", "", "--frames 6 --verbose --scenario {root}/steps.scenario", "2 message 99999\n", "", 1,
                 {"showWallpaperWithID: package 99999 is missing; package 4524 plays on",
                  "springboard: message for 99999 answered, Status 0",
                  "springboard: package 99999, which the scenario's message asks for, is not installed "
                  "({root}/device/Documents/Talvo/software/wallpaper/wallpaper_item_99999_zh_CN.xml is missing): "
                  "exit code 1"},
                 "scenecontroller: package 4524"},
        // A package that cannot play as meant is named, with the file and
        // what is wrong, among the host's last lines; when the device chose
        // it the run ends as for a package not installed.
        HostCase{"ChosenConfigurationNotWellFormed", "777", "--frames 3 --verbose", "", "", 1,
                 {"showWallpaperWithID: package 777 is missing; showing 4524", "scenecontroller: package 4524",
                  "springboard: the package the device chose, 777, does not play as meant: its configuration "
                  "{root}/device/Documents/Talvo/software/wallpaper/wallpaper_item_777_zh_CN.xml is not well-formed "
                  "XML (line 2, XML_ERROR_MISMATCHED_ELEMENT): exit code 1"},
                 nullptr,
                 {{"software/wallpaper/wallpaper_item_777_zh_CN.xml",
                   "<beans><bean name=\"wallpaper_source\">\n<property name=\"id\" value=\"777\">\n</bean></beans>\n"}}},
        HostCase{"ChosenPackageFilesMissing", "778", "--frames 3 --verbose", "", "", 1,
                 {"scenecontroller: package 778",
                  "springboard: the package the device chose, 778, does not play as meant: its picture "
                  "{root}/device/Documents/Talvo/778/sky.qjb is missing (its configuration names 778/sky.png.png): "
                  "exit code 1",
                  "springboard: the package the device chose, 778, does not play as meant: its script "
                  "{root}/device/Documents/Talvo/778/go.qjm is missing (its configuration names 778/go.lua.lua): "
                  "exit code 1"},
                 nullptr,
                 {{"software/wallpaper/wallpaper_item_778_zh_CN.xml",
                   "<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"778\"/>"
                   "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\">"
                   "<property name=\"type\" value=\"dynamic\"/><property name=\"image\"><bean>"
                   "<property name=\"path\" value=\"778/sky.png.png\"/></bean></property>"
                   "<property name=\"script_file\"><bean><property name=\"path\" value=\"778/go.lua.lua\"/></bean>"
                   "</property></bean></list></property></bean></beans>\n"}}},
        // Switched to by a message, it is named too; the playing package
        // goes on and the run ends with exit code 1, as for a package not
        // installed.
        HostCase{"MessageForBrokenPackage", "", "--frames 6 --verbose --scenario {root}/steps.scenario", "2 message 779\n", "", 1,
                 {"showWallpaperWithID: package 779 is missing; package 4524 plays on",
                  "springboard: message for 779 answered, Status 0",
                  "springboard: package 779 does not play as meant: its configuration "
                  "{root}/device/Documents/Talvo/software/wallpaper/wallpaper_item_779_zh_CN.xml is not a wallpaper's",
                  "; the scenario's message asks for it: exit code 1"},
                 "scenecontroller: package 4524",
                 {{"software/wallpaper/wallpaper_item_779_zh_CN.xml", "<beans><bean name=\"sky\"/></beans>\n"}}},
        // Every package plays through the shared scene controller; a packages
        // root without one says so of the package asked for.
        HostCase{"SceneControllerMissing", "", "--frames 3 --packages {root}/empty --scenario {root}/steps.scenario",
                 "1 message 780\n", "", 1,
                 {"springboard: message for 780 answered, Status 0",
                  "springboard: package 780 does not play as meant: the shared scene controller "
                  "{root}/device/Documents/Talvo/script/scenecontroller.qjm is missing"},
                 nullptr,
                 {{"software/wallpaper/wallpaper_item_780_zh_CN.xml", "<beans><bean name=\"wallpaper_source\"/></beans>\n"}}},
        // The player's settings are checked as the host reads them.
        HostCase{"BadPlayerSettingNamed", "", "--frames 3", "", "swfplayer.call_depth_limit = deep\n", 0,
                 {"settings.conf:1: swfplayer.call_depth_limit wants a whole number from 1 to 10000; skipped"}, nullptr}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });
