#ifndef TESTS_APP_APPFIXTURE_H
#define TESTS_APP_APPFIXTURE_H

// A fresh device root, bundle folder and catalogue settings per test, and
// a fresh catalogue store inside the device root.
#include <gtest/gtest.h>

#include <string>

namespace apptest {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string root;    // the device root
    std::string bundle;  // the application bundle
};

// The settings a catalogue client needs, with made-up values.
void setCatalogueSettings();
int fileMode(const std::string& path);

}  // namespace apptest

#endif
