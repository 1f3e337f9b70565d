#ifndef TESTS_PLUGIN_HOSTRUN_H
#define TESTS_PLUGIN_HOSTRUN_H

// Running the home-screen host from a test, and comparing its frames with
// the golden pictures beside the tests.
#include "Golden.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace hostrun {

using Run = talvotest::Run;
using talvotest::readAll;

// The frames are drawn by llvmpipe on the stepped clock, so a run gives the
// same pixels each time; a few units per channel allow for rounding
// between build flavours, and a handful of pixels for edge sampling.
inline talvotest::Tolerance frameTolerance() { return talvotest::Tolerance{4, 200}; }

// A fresh, empty folder of the test's own.
inline std::string freshRoot(const std::string& name) { return talvotest::freshFolder(name); }

// The script budgets of the hosts a test runs, as settings-file lines.
// A host counts its scripts' time on the machine's CPU clock, and one
// texture load of this build on a busy machine may take more than a
// package's usual call budget: the tests' packages get budgets far
// beyond what any of their starts, calls or frames needs on any machine.
// (No test run this way is about the budgets.)
inline const char* budgetSettings() {
    return "lua.call_time_limit_ms = 20000\n"
           "lua.setup_time_limit_ms = 200000\n"
           "lua.frame_time_limit_ms = 40000\n"
           "swfplayer.frame_time_limit_ms = 40000\n";
}

// Runs a command line with its output going to logPath, with
// budgetSettings() as the settings file named by TALVO_SETTINGS (written
// beside the log). A command that names a settings file of its own
// overrides it, and then keeps the budgets elsewhere (the device's file).
inline Run run(const std::string& command, const std::string& logPath) {
    const std::string settings = logPath.substr(0, logPath.rfind('/') + 1) + "host-budgets.conf";
    EXPECT_TRUE(talvotest::writeAll(settings, budgetSettings())) << settings;
    // Read by the host alone, as a settings file should be.
    chmod(settings.c_str(), 0600);
    return talvotest::runProgram("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + command, logPath);
}

// Makes the device's shared preferences choose the package id.
inline void choosePackage(const std::string& deviceRoot, const std::string& id) {
    EXPECT_EQ(std::system(("mkdir -p '" + deviceRoot + "/Library/Preferences'").c_str()), 0);
    std::ofstream settings(deviceRoot + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist");
    settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             << "<key>currentWallpaperID</key><string>" << id << "</string></dict></plist>\n";
}

// Compares a frame with golden/NAME.png beside the tests.
inline ::testing::AssertionResult matchesGolden(const std::string& framePath, const std::string& name) {
    return talvotest::pngMatchesGolden(framePath, talvotest::goldenPath(name + ".png"), frameTolerance());
}

// Position of the first occurrence of text at or after from, or npos.
inline size_t at(const std::string& log, const std::string& text, size_t from) {
    return from == std::string::npos ? std::string::npos : log.find(text, from);
}

// The number N in the first "TEXT (N frame(s) presented)" of the log, or -1.
inline int framesAt(const std::string& log, const std::string& text) {
    const size_t p = log.find(text + " (");
    if (p == std::string::npos) return -1;
    return std::atoi(log.c_str() + p + text.size() + 2);
}

}  // namespace hostrun

#endif
