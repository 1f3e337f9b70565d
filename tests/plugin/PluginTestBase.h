#ifndef TESTS_PLUGIN_PLUGINTESTBASE_H
#define TESTS_PLUGIN_PLUGINTESTBASE_H

#include "DeviceRoots.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "ScriptCpuMeter.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

// The movie scripts' stepped clock (its header wants the object first).
#include "script/swfplayer_object.h"
#include "../swf/stepped_script_clock.h"

// A packages root of the test's own (inside the engine's writable
// folder, where package paths may resolve) and the log lines written
// while the test runs.
//
// The packages a test plays have their scripts' time counted by looks at
// meters the test moves, a millisecond a look (a look every few thousand
// instructions or actions), never by the machine: a script that never
// ends goes over its budget after as many looks as its limit has
// milliseconds, while the real packages' starts and frames, however long
// this build's texture loads take on a busy machine, never do. The
// budgets themselves are the settings' (a test may set its own).
class PluginTestBase : public talvotest::DeviceRootsTest {
protected:
    PluginTestBase() : talvotest::DeviceRootsTest("plugin") {}
    void SetUp() override {
        talvotest::DeviceRootsTest::SetUp();
        packages = docs + "Talvo/";
        ASSERT_EQ(std::system(("mkdir -p " + talvotest::shellQuoted(packages)).c_str()), 0);
        meter.reset(new talvotest::ScriptCpuMeter(0.001));
        movieClock.reset(new swftest::stepped_script_clock(1.0));
    }
    void TearDown() override {
        movieClock.reset();
        meter.reset();
        talvotest::DeviceRootsTest::TearDown();
    }
    void write(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(talvotest::writeAll(packages + relative, bytes)) << relative;
    }
    bool logged(const std::string& text) const { return log.contains(text); }
    // Index of the first line holding text, or -1.
    int lineOf(const std::string& text) const { return log.lineOf(text); }
    std::string all() const { return log.all(); }

    std::string packages;
    talvotest::LogCapture log;
    // The Lua scripts' meter (advance() spends time at once) and the movie
    // scripts' clock.
    std::unique_ptr<talvotest::ScriptCpuMeter> meter;
    std::unique_ptr<swftest::stepped_script_clock> movieClock;
};

#endif
