#ifndef TESTS_SUPPORT_DEVICEROOTS_H
#define TESTS_SUPPORT_DEVICEROOTS_H

// A fixture whose engine file utilities see a bundle folder and a
// writable (documents) folder of the test's own, both empty at the start,
// inside the scratch folder: root/bundle/ and root/docs/.

#include <gtest/gtest.h>

#include <string>

namespace talvo2d {
class CCFileUtils;
}

namespace talvotest {

class DeviceRootsTest : public ::testing::Test {
protected:
    // prefix names the test's folder (prefix-Suite-Test).
    explicit DeviceRootsTest(std::string prefix = "roots") : m_sPrefix(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    std::string root, bundle, docs;
    talvo2d::CCFileUtils* fu = nullptr;

private:
    std::string m_sPrefix;
};

}  // namespace talvotest

#endif
