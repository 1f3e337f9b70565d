#include <gtest/gtest.h>

#include "platform/ios/CCApplication.h"

namespace {

// The application object a director needs before nodes enter the stage.
class InputTestApplication : public talvo2d::CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    InputTestApplication* app = new InputTestApplication();
    int result = RUN_ALL_TESTS();
    delete app;
    return result;
}
