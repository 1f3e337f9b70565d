#ifndef TESTS_RESOURCES_FILETESTBASE_H
#define TESTS_RESOURCES_FILETESTBASE_H

#include "FileIO/PathPolicy.h"
#include "TestSupport.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh file-utilities instance over a bundle folder and a writable
// folder of the test's own, both emptied first. The folders the tests use
// as search paths ("a", "b", "p", "later", "pkg") are read roots as a
// package's folders would be; "outside" is not.
class FileTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        root = std::string(tmp ? tmp : "/tmp") + "/resources-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string cmd = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        bundle = root + "/bundle/";
        docs = root + "/docs/";
        makeDir(bundle);
        makeDir(docs);
        talvo2d::CCFileUtilsIOS::setApplicationRoots(bundle, docs);
        sdk::setReadRoots({root + "/a", root + "/b", root + "/p", root + "/later", root + "/pkg"});
        talvo2d::CCFileUtils::purgeFileUtils();
        fu = talvo2d::CCFileUtils::sharedFileUtils();
        talvo2d::CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override {
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
        talvo2d::CCFileUtils::purgeFileUtils();
        talvo2d::CCPoolManager::purgePoolManager();
        talvo2d::CCFileUtilsIOS::setApplicationRoots("", "");
        sdk::setReadRoots({});
    }
    static void makeDir(const std::string& path) {
        std::string cmd = "mkdir -p '" + path + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static void writeText(const std::string& path, const std::string& text) {
        size_t slash = path.rfind('/');
        if (slash != std::string::npos) makeDir(path.substr(0, slash));
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static void copyFile(const std::string& from, const std::string& to) {
        std::vector<unsigned char> bytes = testsupport::readFile(from);
        writeText(to, std::string(bytes.begin(), bytes.end()));
    }

    std::string root, bundle, docs;
    talvo2d::CCFileUtils* fu = nullptr;
};

#endif
