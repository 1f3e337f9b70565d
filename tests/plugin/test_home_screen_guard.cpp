#include "EAGL/EAGLContext.h"
#include "ExitCodes/ExitCodes.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>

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
        const hostrun::Run run = hostrun::run(host + " --frames 3", root + "/start" + std::to_string(start) + ".txt");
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
    std::string exec, restart, prevent;
};

UnitLines unitLines() {
    UnitLines u;
    std::istringstream lines(talvotest::readAll(TALVO_SPRINGBOARD_UNIT));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ExecStart=", 0) == 0) u.exec = line.substr(10);
        if (line.rfind("Restart=", 0) == 0) u.restart = line.substr(8);
        if (line.rfind("RestartPreventExitStatus=", 0) == 0) u.prevent = line.substr(25);
    }
    return u;
}

}  // namespace

// The home screen is started again after every end but a refusal a
// restart cannot mend (the programs' exit codes list them): a clean end
// too, which a frame count would bring.
TEST(HomeScreenGuard, TheUserUnitStartsTheHomeScreenAgainAfterEveryEndButARefusal) {
    const UnitLines unit = unitLines();
    ASSERT_FALSE(unit.exec.empty()) << TALVO_SPRINGBOARD_UNIT;
    std::string notMended;
    for (int code : exitcode::kNotMendedByARestart) notMended += (notMended.empty() ? "" : " ") + std::to_string(code);
    EXPECT_EQ(unit.prevent, notMended);
    struct End {
        const char* what;
        int status, signal;
        bool startedAgain;
    };
    const End ends[] = {{"a clean end (exit 0)", exitcode::kDone, 0, true},
                        {"a package that does not play as meant", exitcode::kFailed, 0, true},
                        {"the watchdog's end", exitcode::kStuckCall, 0, true},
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
    const hostrun::Run check = hostrun::run(exec + " --check" + own, root + "/check.txt");
    EXPECT_TRUE(check.exitedWith(0)) << check.log;
    EXPECT_NE(check.log.find("springboard: the run goes on until it is stopped"), std::string::npos)
        << check.log;

    const std::string frames = root + "/frames";
    talvotest::BackgroundRun host(exec + own + " --out " + talvotest::shellQuoted(frames) + " --from 61",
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
