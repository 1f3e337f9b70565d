#ifndef TESTS_PLUGIN_PLUGINTESTBASE_H
#define TESTS_PLUGIN_PLUGINTESTBASE_H

#include "DeviceRoots.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>
#include <string>

// A packages root of the test's own (inside the engine's writable
// folder, where package paths may resolve) and the log lines written
// while the test runs.
class PluginTestBase : public talvotest::DeviceRootsTest {
protected:
    PluginTestBase() : talvotest::DeviceRootsTest("plugin") {}
    void SetUp() override {
        talvotest::DeviceRootsTest::SetUp();
        packages = docs + "Talvo/";
        ASSERT_EQ(std::system(("mkdir -p " + talvotest::shellQuoted(packages)).c_str()), 0);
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
};

#endif
