#ifndef TESTS_RESOURCES_FILETESTBASE_H
#define TESTS_RESOURCES_FILETESTBASE_H

#include "DeviceRoots.h"
#include "Foundation/PathPolicy.h"
#include "ProgramRun.h"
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
class FileTestBase : public talvotest::DeviceRootsTest {
protected:
    FileTestBase() : talvotest::DeviceRootsTest("resources") {}
    void SetUp() override {
        talvotest::DeviceRootsTest::SetUp();
        sdk::setReadRoots({root + "/a", root + "/b", root + "/p", root + "/later", root + "/pkg"});
    }
    static void makeDir(const std::string& path) {
        ASSERT_EQ(std::system(("mkdir -p " + talvotest::shellQuoted(path)).c_str()), 0);
    }
    static void writeText(const std::string& path, const std::string& text) { talvotest::writeAll(path, text); }
    static void copyFile(const std::string& from, const std::string& to) {
        talvotest::writeAll(to, talvotest::readAll(from));
    }
};

#endif
