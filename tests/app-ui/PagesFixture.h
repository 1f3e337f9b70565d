#ifndef TESTS_APP_UI_PAGESFIXTURE_H
#define TESTS_APP_UI_PAGESFIXTURE_H

// The application launched in process against the local catalogue
// server, on the stepped clock, with the bundle's images and strings.
#include "CatalogueServer.h"
#include "TalvoAppDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIWindow;

namespace uitest {

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the delegate's launch and waits for its requests.
    void launch();
    // Runs the main run loop until the session and the animations are
    // quiet; false past the deadline (a bound against hangs, not a measure).
    bool settle(double deadlineSeconds = 300);
    // Lets seconds of the stepped clock pass, firing what falls due.
    void advance(double seconds);
    UIWindow* window() const;
    std::string dump() const;
    // Lines of the window's dump that start (after their indent) with text.
    size_t count(const std::string& text) const;
    std::vector<std::string> takeLog();

    std::string root;    // the device root
    std::string bundle;  // the application bundle
    std::unique_ptr<catalogueserver::CatalogueServer> server;
    talvopapers::TalvoAppDelegate* delegate = nullptr;
};

}  // namespace uitest

#endif
