#ifndef TESTS_PLUGIN_PLUGINTESTBASE_H
#define TESTS_PLUGIN_PLUGINTESTBASE_H

#include "FileIO/PathPolicy.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

// A packages root of the test's own (a read root, as a running
// package's folders are; the writable folder lies apart from it) and the
// log lines written while the test runs.
class PluginTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        root = std::string(tmp ? tmp : "/tmp") + "/plugin-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/bundle' '" + root + "/docs/Talvo'").c_str()), 0);
        packages = root + "/docs/Talvo/";
        talvo2d::CCFileUtilsIOS::setApplicationRoots(root + "/bundle/", root + "/data/");
        sdk::setReadRoots({packages});
        talvo2d::CCFileUtils::purgeFileUtils();
        talvo2d::CCPoolManager::sharedPoolManager()->push();
        previous = sdk::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        });
    }
    void TearDown() override {
        sdk::setLogSink(previous);
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
        talvo2d::CCFileUtils::purgeFileUtils();
        talvo2d::CCPoolManager::purgePoolManager();
        talvo2d::CCFileUtilsIOS::setApplicationRoots("", "");
        sdk::setReadRoots({});
    }
    void write(const std::string& relative, const std::string& bytes) {
        const std::string path = packages + relative;
        ASSERT_EQ(std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str()), 0);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    bool logged(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Index of the first line holding text, or -1.
    int lineOf(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.find(text) != std::string::npos) return int(i);
        }
        return -1;
    }
    std::string all() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }

    std::string root, packages;
    std::mutex mutex;
    std::vector<std::string> lines;
    sdk::LogSink previous;
};

#endif
