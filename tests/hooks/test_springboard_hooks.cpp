// The home-screen host with the hook library loaded from the build's hook
// folder, playing a package whose script prints the touches it receives.
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPropertyList.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

size_t at(const std::string& log, const std::string& text, size_t from) {
    return from == std::string::npos ? std::string::npos : log.find(text, from);
}

// The log from the step's line up to the next scenario step.
std::string stepSpan(const std::string& log, const std::string& step) {
    const size_t begin = log.find("springboard: scenario " + step);
    if (begin == std::string::npos) return "";
    const size_t end = log.find("springboard: scenario ", begin + 1);
    return log.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

TEST(SpringboardHooks, TouchesInTheBandReachTheScriptAndUpdatesStartTheServices) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("hooks-springboard");
    const std::string device = root + "/device";
    ASSERT_TRUE(talvotest::writeAll(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                    "<key>currentWallpaperID</key><string>7001</string>"
                                    "<key>isWallpaperFirstSet</key><false/></dict></plist>\n"));
    const talvotest::Run r = talvotest::runProgram(
        talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device) +
            " --packages " + talvotest::shellQuoted(TALVO_PROBE_PACKAGES) + " --hooks " +
            talvotest::shellQuoted(TALVO_HOOKS_DIR) + " --verbose --frames 24 --scenario " +
            talvotest::shellQuoted(std::string(TALVO_TEST_DIR) + "/data/hooked-touches.scenario"),
        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    const std::string& log = r.log;
    ASSERT_NE(log.find("Substrate: loaded TalvoSBTweak"), std::string::npos) << log;
    ASSERT_NE(log.find("probe: package 7001"), std::string::npos) << log;

    // The scenario's touch steps in order (the y they are made at), with
    // the line the script prints for each, or none.
    struct Case {
        const char* step;
        const char* probe;  // null: no touch reaches the script before the next step
    };
    const Case cases[] = {
        {"touch-began", "probe: touch began"}, {"touch-ended", "probe: touch ended"},  // 200, locked
        {"touch-began", nullptr},              {"touch-moved", nullptr},               // 20, then 200
        {"touch-ended", nullptr},              {"touch-began", nullptr},               // 200; 540
        {"touch-ended", nullptr},              {"touch-began", "probe: touch began"},  // 540; 300
        {"touch-moved", "probe: touch moved"}, {"touch-ended", "probe: touch ended"},  // 10; 10
    };
    size_t from = 0;
    for (const Case& c : cases) {
        const size_t step = at(log, std::string("springboard: scenario ") + c.step, from);
        ASSERT_NE(step, std::string::npos) << c.step << "\n" << log;
        const size_t next = at(log, "springboard: scenario ", step + 1);
        const size_t touch = at(log, "probe: touch", step);
        if (c.probe) {
            EXPECT_EQ(touch, at(log, c.probe, step)) << c.step << "\n" << log.substr(step);
        } else {
            EXPECT_TRUE(touch == std::string::npos || touch > next) << c.step << "\n" << log.substr(step);
        }
        from = step + 1;
    }

    // The home screen made its first full update as it started, which
    // the library lets pass: no services before the unlock; the unlock
    // starts them, and so does every later full update.
    const size_t unlock = log.find("springboard: scenario unlock");
    EXPECT_LT(log.find("springboard: wallpaper updated for locations 3"), log.find("springboard: scenario "));
    EXPECT_EQ(log.rfind("startService[begin]", unlock), std::string::npos);
    EXPECT_NE(stepSpan(log, "unlock").find("startService[end]"), std::string::npos) << stepSpan(log, "unlock");
    size_t update = unlock;
    for (int i = 0; i < 2; ++i) {
        update = at(log, "springboard: scenario update", update + 1);
        ASSERT_NE(update, std::string::npos) << log;
        EXPECT_NE(stepSpan(log.substr(update), "update").find("startService[end]"), std::string::npos)
            << log.substr(update);
    }
    NSValue prefs;
    ASSERT_TRUE(sdk::readPropertyListFile(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist", &prefs));
    EXPECT_TRUE(prefs.dictionaryValue()->at("isWallpaperRunning").boolValue());
    EXPECT_EQ(prefs.dictionaryValue()->at("currentWallpaperID").stringValue(), "7001");
}

// The application's restart request reaches the home screen over the
// messaging socket; the host answers and starts again as the same
// program, under its own name, the hook library loading afresh.
TEST(SpringboardHooks, TheApplicationsRestartRequestRestartsTheHomeScreen) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("hooks-springboard-restart");
    const std::string device = root + "/device";
    const std::string logPath = root + "/log.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(TALVO_SPRINGBOARD, TALVO_SPRINGBOARD, "--device-root", device.c_str(), "--hooks", TALVO_HOOKS_DIR,
              "--real-time", "--frames", "1000000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Waits until the log holds the text count times; the bound only ends
    // a hang (the host carries the sanitizers and the machine may be busy).
    auto waitFor = [&](const std::string& text, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        for (;;) {
            const std::string log = talvotest::readAll(logPath);
            int n = 0;
            for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
            if (n >= count || std::chrono::steady_clock::now() > deadline) return n >= count;
            usleep(20000);
        }
    };
    ASSERT_TRUE(waitFor("Substrate: loaded TalvoSBTweak", 1)) << talvotest::readAll(logPath);
    ASSERT_TRUE(waitFor("springboard: wallpaper updated for locations 3", 1)) << talvotest::readAll(logPath);

    sdk::setDeviceRoot(device);
    NSDictionary reply;
    std::string error;
    const bool answered = CPDistributedMessagingCenter::centerNamed("com.talvo.springboard")
                              ->sendMessageAndReceiveReplyName("RestartHomeScreen", NSDictionary(), 120.0, &reply, &error);
    EXPECT_TRUE(answered) << error;
    EXPECT_EQ(reply["Status"].integerValue(), 1);
    EXPECT_TRUE(waitFor("Substrate: loaded TalvoSBTweak", 2)) << talvotest::readAll(logPath);
    EXPECT_TRUE(waitFor("springboard: wallpaper updated for locations 3", 2)) << talvotest::readAll(logPath);
    // The restarted home screen keeps its name: the kernel's, which ps and
    // pgrep -x read, and its log lines' prefix.
    EXPECT_EQ(talvotest::readAll("/proc/" + std::to_string(pid) + "/comm"), "springboard\n");
    {
        const std::string log = talvotest::readAll(logPath);
        const size_t restarts = log.find("springboard: the home screen restarts, as the application asked");
        const std::string named = " springboard[" + std::to_string(pid) + "] springboard: wallpaper updated for locations 3";
        EXPECT_NE(at(log, named, restarts), std::string::npos) << log.substr(restarts == std::string::npos ? 0 : restarts);
    }
    CPDistributedMessagingCenter::purgeCenters();
    sdk::setDeviceRoot("");

    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = talvotest::readAll(logPath);
    EXPECT_NE(log.find("springboard: the home screen restarts, as the application asked"), std::string::npos) << log;
}

// While the first-set flag is on, the hook opens the application's
// respring URL; the home screen carries it to the application over the
// application's messaging socket (a server answering only its own user),
// never through a shell, and logs what came of it.
TEST(SpringboardHooks, TheRespringURLIsCarriedToTheApplication) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    struct Case {
        const char* name;
        int status;  // the application's answer; -1: no application listening
        const char* line;
    };
    const Case cases[] = {
        {"handled", 1, "springboard: talvopapers://respring carried to the application, handled"},
        {"refused", 0, "springboard: talvopapers://respring carried to the application, refused"},
        {"absent", -1, "springboard: talvopapers://respring not carried: the application did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = talvotest::freshFolder(std::string("hooks-springboard-respring-") + c.name);
        const std::string device = root + "/device";
        ASSERT_TRUE(talvotest::writeAll(device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist",
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                        "<key>currentWallpaperID</key><string>7001</string>"
                                        "<key>isWallpaperFirstSet</key><true/></dict></plist>\n"));
        talvotest::writeAll(root + "/unlock.scenario", "2 unlock\n4 update\n");
        sdk::setDeviceRoot(device);
        std::vector<std::string> urls;
        CPDistributedMessagingCenter* appCenter = CPDistributedMessagingCenter::centerNamed("com.talvo.TalvoPapers-iPhone");
        if (c.status >= 0) {
            appCenter->runServerOnCurrentThread();
            appCenter->registerForMessageNameTargetSelector("OpenURL", [&](const std::string&, const NSDictionary& info) {
                urls.push_back(info.at("url").stringValue());
                NSDictionary reply;
                reply["Status"] = NSValue::numberWithInteger(c.status);
                return reply;
            });
        }
        talvotest::BackgroundRun home(
            talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device) +
                " --packages " + talvotest::shellQuoted(TALVO_PROBE_PACKAGES) + " --hooks " +
                talvotest::shellQuoted(TALVO_HOOKS_DIR) + " --frames 600 --scenario " +
                talvotest::shellQuoted(root + "/unlock.scenario"),
            root + "/log.txt");
        // The application's side answers on this thread's run loop while
        // the host waits for it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (home.output().find(c.line) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.02);
        EXPECT_NE(home.waitForExit(120), -1);
        const std::string log = home.output();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(urls, c.status >= 0 ? std::vector<std::string>{"talvopapers://respring"} : std::vector<std::string>{});
        EXPECT_EQ(log.find("killall"), std::string::npos);
        CPDistributedMessagingCenter::purgeCenters();
        sdk::setDeviceRoot("");
    }
}
