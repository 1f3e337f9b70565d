#ifndef TESTS_RUNTIME_RUNTIMETESTSUPPORT_H
#define TESTS_RUNTIME_RUNTIMETESTSUPPORT_H

#include <string>
#include <vector>

#include "platform/ios/CCApplication.h"

// The application object every director needs to start its display link.
class TestApplication : public talvo2d::CCApplication
{
public:
    bool launched = true;
    bool applicationDidFinishLaunching() override { return launched; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The process-wide test application (made once by the test main).
TestApplication* testApplication();

// Engine log lines written since the last call.
std::vector<std::string> takeLogLines();

#endif
