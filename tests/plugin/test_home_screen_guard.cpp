#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>

// The home-screen host as a person runs it, started again and again on a
// device whose chosen package is hostile, and the user unit that restarts
// it when it goes down.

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

// The user unit the build writes for the host restarts it when it goes
// down (a crash, the watchdog's end) but not when it refused its options
// or its device root, and runs the host built beside it with options the
// host takes.
TEST(HomeScreenGuard, TheUserUnitRestartsTheHomeScreenOnFailure) {
    const std::string unit = talvotest::readAll(TALVO_SPRINGBOARD_UNIT);
    ASSERT_FALSE(unit.empty()) << TALVO_SPRINGBOARD_UNIT;
    std::istringstream lines(unit);
    std::string line, exec;
    std::string restart, prevent;
    while (std::getline(lines, line)) {
        if (line.rfind("ExecStart=", 0) == 0) exec = line.substr(10);
        if (line.rfind("Restart=", 0) == 0) restart = line.substr(8);
        if (line.rfind("RestartPreventExitStatus=", 0) == 0) prevent = line.substr(25);
    }
    EXPECT_EQ(restart, "on-failure");
    EXPECT_EQ(prevent, "2 3 4 5");
    // Quoted, as systemd and the shell both read it, so that a path with
    // spaces stays one word.
    ASSERT_EQ(exec.rfind("\"" + std::string(TALVO_SPRINGBOARD) + "\" ", 0), 0u) << exec;
    const std::string root = hostrun::freshRoot("plugin-home-screen-unit");
    const hostrun::Run check =
        hostrun::run(exec + " --check --device-root " + talvotest::shellQuoted(root + "/device"), root + "/check.txt");
    EXPECT_TRUE(check.exitedWith(0)) << check.log;
    EXPECT_NE(check.log.find("the options are good"), std::string::npos) << check.log;
}
