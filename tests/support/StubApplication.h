#ifndef TESTS_SUPPORT_STUBAPPLICATION_H
#define TESTS_SUPPORT_STUBAPPLICATION_H

// The application object a director needs before nodes enter the stage
// and its display link starts. Tests that link talvo_test_app_main get
// one for the whole run from the test main.

#include "platform/ios/CCApplication.h"

class TestApplication : public talvo2d::CCApplication {
public:
    bool launched = true;
    bool applicationDidFinishLaunching() override { return launched; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The process-wide test application (made by the test main).
TestApplication* testApplication();

#endif
