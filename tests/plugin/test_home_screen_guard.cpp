#include "EAGL/EAGLContext.h"
#include "ExitCodes/ExitCodes.h"
#include "Foundation/MemoryBound.h"
#include "BusyLoops.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <fcntl.h>
#include <cstdio>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The home-screen host as a person runs it, started again and again on a
// device whose chosen package is hostile, and the user unit that keeps it
// up until it is told to stop.

namespace {

int exitStatus(const hostrun::Run& run) {
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
}

}  // namespace

// The chosen package 7241 ends itself while it starts, before its first
// frame, and leaves a finalizer that writes a file and retains an object
// it has just freed. Its close runs inside its stop, in its own folder,
// with the retain refused: the host shows the default package and ends
// with the exit of a chosen package that does not play (1), not a crash.
// Three starts in a row do the same; the default package is never
// blamed, and nothing is set aside, since nothing went down.
TEST(HomeScreenGuard, ALoopingPackageNeverBringsTheDefaultDown) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-home-screen-looping-package");
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_TRUE(scriptpackage::write(packages, "7241",
                                     "keep = newproxy(true)\n"
                                     "getmetatable(keep).__gc = function()\n"
                                     "  local o = CCObject:new() o:release()\n"
                                     "  local ok = pcall(function() o:retain() end)\n"
                                     "  local f = io.open('closed.txt', 'w') f:write(ok and 'retained' or 'refused') f:close()\n"
                                     "end\n"
                                     "CCDirector:sharedDirector():endToLua()"));
    hostrun::choosePackage(device, "7241");
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        // --verbose: the default's start is the scene controller's step,
        // said in the verbose log.
        const hostrun::Run run =
            hostrun::run(host + " --frames 3 --verbose", root + "/start" + std::to_string(start) + ".txt");
        const bool played = run.log.find("scenecontroller: package 4524") != std::string::npos;
        std::printf("[looping] start %d: exit status %d, %s\n", start, exitStatus(run),
                    played ? "the default 4524 plays" : "the default does not play");
        EXPECT_TRUE(run.exitedWith(1)) << run.log;
        EXPECT_NE(run.log.find("the package the device chose, 7241, does not play as meant"), std::string::npos)
            << run.log;
        EXPECT_TRUE(played) << run.log;
        EXPECT_EQ(run.log.find("set aside"), std::string::npos) << run.log;
        EXPECT_EQ(talvotest::readAll(device + "/Library/Talvo/PackageData/7241/closed.txt"), "refused");
        EXPECT_EQ(talvotest::readAll(device + "/Library/Talvo/PackageData/4524/closed.txt"), "");
    }
}

namespace {

// What systemd does when a service's main process ends, by the unit's
// Restart= and RestartPreventExitStatus= (systemd.service(5)): an end is
// an exit status, or a signal that killed the process. A clean end is
// exit 0 or SIGHUP, SIGINT, SIGTERM, SIGPIPE.
bool systemdStartsAgain(const std::string& restart, const std::string& prevent, int status, int signal) {
    std::istringstream codes(prevent);
    for (std::string code; codes >> code;)
        if (signal == 0 && code == std::to_string(status)) return false;
    const bool clean = signal == 0 ? status == 0
                                   : signal == SIGHUP || signal == SIGINT || signal == SIGTERM || signal == SIGPIPE;
    if (restart == "always") return true;
    if (restart == "on-success") return clean;
    if (restart == "on-failure") return !clean;
    if (restart == "on-abnormal" || restart == "on-abort") return signal != 0 && !clean;
    return false;
}

struct UnitLines {
    std::string exec, restart, prevent, memoryMax;
};

UnitLines unitLines() {
    UnitLines u;
    std::istringstream lines(talvotest::readAll(TALVO_SPRINGBOARD_UNIT));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ExecStart=", 0) == 0) u.exec = line.substr(10);
        if (line.rfind("Restart=", 0) == 0) u.restart = line.substr(8);
        if (line.rfind("RestartPreventExitStatus=", 0) == 0) u.prevent = line.substr(25);
        if (line.rfind("MemoryMax=", 0) == 0) u.memoryMax = line.substr(10);
    }
    return u;
}

}  // namespace

// The home screen is started again after every end but a refusal a
// restart cannot mend (the programs' exit codes list them): a clean end
// too, which a frame count would bring, and the end at its memory bound.
// The unit holds it to the figure of that bound's default.
TEST(HomeScreenGuard, TheUserUnitStartsTheHomeScreenAgainAfterEveryEndButARefusal) {
    const UnitLines unit = unitLines();
    ASSERT_FALSE(unit.exec.empty()) << TALVO_SPRINGBOARD_UNIT;
    std::string notMended;
    for (int code : exitcode::kNotMendedByARestart) notMended += (notMended.empty() ? "" : " ") + std::to_string(code);
    EXPECT_EQ(unit.prevent, notMended);
    // The unit holds the home screen to the bound it holds itself to.
    EXPECT_EQ(unit.memoryMax, std::to_string(sdk::kHomeScreenMemoryLimit));
    struct End {
        const char* what;
        int status, signal;
        bool startedAgain;
    };
    const End ends[] = {{"a clean end (exit 0)", exitcode::kDone, 0, true},
                        {"a package that does not play as meant", exitcode::kFailed, 0, true},
                        {"the watchdog's end", exitcode::kStuckCall, 0, true},
                        {"the memory bound's end", exitcode::kMemoryBound, 0, true},
                        {"a crash (SIGSEGV)", 0, SIGSEGV, true},
                        {"an abort (SIGABRT)", 0, SIGABRT, true},
                        {"ended by SIGTERM as the host says it (exit 143)", 128 + SIGTERM, 0, true},
                        {"bad options or settings", exitcode::kBadArguments, 0, false},
                        {"no GL", exitcode::kNoGL, 0, false},
                        {"another home screen on the device root", exitcode::kAnotherHost, 0, false},
                        {"a device root that cannot be used", exitcode::kDeviceRoot, 0, false}};
    for (const End& end : ends) {
        const bool again = systemdStartsAgain(unit.restart, unit.prevent, end.status, end.signal);
        std::printf("[unit] %s: %s\n", end.what, again ? "started again" : "not started again");
        EXPECT_EQ(again, end.startedAgain) << end.what << " (Restart=" << unit.restart << ")";
    }
}

// The unit's own command, run on a device root of the test's own (and
// writing its frames from the 61st on, past a run's default count, to see
// how far it went): its check says it goes on until stopped, it plays
// past any count a run would end at by itself, and only the stop's
// signal ends it, as after its last frame.
TEST(HomeScreenGuard, TheUserUnitsCommandRunsUntilItIsStopped) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string exec = unitLines().exec;
    // Quoted, as systemd and the shell both read it, so that a path with
    // spaces stays one word.
    ASSERT_EQ(exec.rfind("\"" + std::string(TALVO_SPRINGBOARD) + "\" ", 0), 0u) << exec;
    const std::string root = hostrun::freshRoot("plugin-home-screen-unit");
    const std::string own = " --device-root " + talvotest::shellQuoted(root + "/device");
    // No window pops up on a developer's desktop: the frames go to files.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    const hostrun::Run check = hostrun::run(noDisplay + exec + " --check" + own, root + "/check.txt");
    EXPECT_TRUE(check.exitedWith(0)) << check.log;
    EXPECT_NE(check.log.find("springboard: the run goes on until it is stopped"), std::string::npos)
        << check.log;

    const std::string frames = root + "/frames";
    talvotest::BackgroundRun host(noDisplay + exec + own + " --out " + talvotest::shellQuoted(frames) + " --from 61",
                                  root + "/run.txt");
    // A bound against a host that never gets there, not a measure.
    bool past = false;
    for (int i = 0; i < 6000 && !past; ++i) {
        past = !talvotest::readAll(frames + "/frame-0062.png").empty();
        if (!past && host.waitForExit(0.1) != -1) break;
    }
    ASSERT_TRUE(past) << "the home screen ended or stalled before its 63rd frame\n" << host.output();
    host.stop();
    const std::string log = host.output();
    EXPECT_NE(log.find("frame(s) written to " + frames), std::string::npos) << log;
    const size_t last = log.find_last_not_of('\n');
    const std::string lastLine = log.substr(log.rfind('\n', last) + 1);
    EXPECT_NE(lastLine.find("springboard: ended by SIGTERM (exit code 143)"), std::string::npos) << log;
    std::printf("[unit] the unit's command, stopped after its 63rd frame: %s\n", lastLine.c_str());
}

#ifdef TALVO_MSG
// The unit's command in a session without a display: the phone's home
// screen, unlocked and with its screen dark. It answers the change-wallpaper
// message with no step before it, starts the package asked for, and draws
// nothing for it: the one frame it may present is its surface's first
// layout.
TEST(HomeScreenGuard, TheUserUnitsHomeScreenIsDarkWithoutADisplayAndAnswersMessages) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string exec = unitLines().exec;
    ASSERT_FALSE(exec.empty()) << TALVO_SPRINGBOARD_UNIT;
    const std::string root = hostrun::freshRoot("plugin-home-screen-unit-dark");
    const std::string device = talvotest::shellQuoted(root + "/device");
    talvotest::BackgroundRun host("env -u DISPLAY -u WAYLAND_DISPLAY " + exec + " --device-root " + device,
                                  root + "/run.txt");
    ASSERT_TRUE(host.waitForOutput("springboard: no window, so the screen is dark", 300)) << host.output();
    const hostrun::Run message = hostrun::run(talvotest::shellQuoted(TALVO_MSG) + " --device-root " + device + " 4525",
                                              root + "/message.txt");
    EXPECT_TRUE(message.exitedWith(0)) << message.log;
    // Answered once the package has started.
    EXPECT_NE(message.log.find("Status 1"), std::string::npos) << message.log;
    host.stop();
    const std::string log = host.output();
    EXPECT_NE(log.find("Substrate: loaded TalvoSBTweak"), std::string::npos) << log;
    EXPECT_NE(log.find("springboard: ended by SIGTERM"), std::string::npos) << log;
    std::smatch presented;
    ASSERT_TRUE(std::regex_search(log, presented, std::regex("springboard: ([0-9]+) frame\\(s\\) presented"))) << log;
    EXPECT_LE(std::stoi(presented[1]), 1) << presented[0];
}
#endif
namespace {

// The process's CPUs while it lives, then those it had before.
class PinnedTo {
public:
    explicit PinnedTo(int cpu) {
        m_ok = sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        m_ok = m_ok && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedTo() {
        if (m_ok) sched_setaffinity(0, sizeof m_before, &m_before);
    }
    bool ok() const { return m_ok; }

private:
    cpu_set_t m_before;
    bool m_ok = false;
};

}  // namespace

// A good package on a loaded machine: its start spends 0.25 s of CPU while
// 15 busy processes share the home screen's one CPU, so that it takes
// seconds of wall time, nearly all of them waiting to run, past the frame
// watch's bound (at its least, 2 s, proportionate to a start of 2.5 s on
// two CPUs that 30 busy processes share, under the 30 s bound). That time
// is not a main thread blocked: the package plays, the host ends as a run
// that went well, and its next start plays the package again, nothing set
// aside. The load begins once the start has (it would only slow the host's
// own start otherwise).
TEST(HomeScreenGuard, ALoadedMachineSetsNoGoodPackageAside) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    int cpu = -1;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &mine)) cpu = i;
    ASSERT_GE(cpu, 0);
    const std::string root = hostrun::freshRoot("plugin-home-screen-loaded");
    const std::string device = root + "/device";
    ASSERT_TRUE(scriptpackage::write(device + "/Documents/Talvo/", "7262",
                                     "local began = io.open('began', 'w') began:write('1') began:close()\n"
                                     "local from = os.clock() while os.clock() - from < 0.25 do end\n"
                                     "local ended = io.open('ended', 'w') ended:write('1') ended:close()\n"
                                     "sceneControllerLayer():addChild(CCLayerColor:create(ccc4(20, 90, 160, 255)))"));
    hostrun::choosePackage(device, "7262");
    const std::string settings = root + "/loaded.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, std::string(hostrun::budgetSettings()) + "talvo.frame_loop_limit_ms = 2000\n"));
    chmod(settings.c_str(), 0600);
    const std::string host = "env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " +
                             talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device) +
                             " --frames 3";

    busyloops::BusyLoops burners(15, cpu);
    ASSERT_EQ(burners.count(), 15u);
    std::unique_ptr<talvotest::BackgroundRun> run;
    {
        PinnedTo pinned(cpu);
        ASSERT_TRUE(pinned.ok());
        run.reset(new talvotest::BackgroundRun(host, root + "/loaded.txt"));
    }
    // The start's files say where it is (its log lines leave with the
    // frame's). A bound against a host that never gets there, not a
    // measure; a host that ended meanwhile leaves its status.
    int status = -1;
    auto written = [&](const char* name) {
        const std::string path = device + "/Library/Talvo/PackageData/7262/" + name;
        for (int i = 0; i < 6000 && status == -1; ++i) {
            if (talvotest::readAll(path) == "1") return true;
            status = run->waitForExit(0.01);
        }
        return false;
    };
    ASSERT_TRUE(written("began")) << run->output();
    burners.go();
    const auto began = std::chrono::steady_clock::now();
    const bool ended = written("ended");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    burners.stop();
    if (status == -1) status = run->waitForExit(300);
    const std::string log = run->output();
    std::printf("[load] a start of 0.25 s of CPU beside 15 busy processes on CPU %d: over %.1f s after it began; exit status %d\n", cpu,
                seconds, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    EXPECT_TRUE(ended) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exitcode::kDone) << log;
    EXPECT_EQ(log.find("[FRAME WATCH]"), std::string::npos) << log;

    // The next start runs the package's start again, to its end.
    for (const char* name : {"began", "ended"})
        ASSERT_EQ(::unlink((device + "/Library/Talvo/PackageData/7262/" + name).c_str()), 0) << name;
    const hostrun::Run again = hostrun::run(host, root + "/again.txt");
    EXPECT_TRUE(again.exitedWith(exitcode::kDone)) << again.log;
    EXPECT_EQ(again.log.find("set aside"), std::string::npos) << again.log;
    EXPECT_EQ(talvotest::readAll(device + "/Library/Talvo/PackageData/7262/ended"), "1") << again.log;
}
