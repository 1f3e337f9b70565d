/*
 * Runs the selected cases with one application object that is made before the first case and
 * deleted after the last.
 */
#include "StubApplication.h"
#include "TestParts.h"

#include <gtest/gtest.h>

static TestApplication* s_app = nullptr;

TestApplication* testApplication() { return s_app; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!talvotest::takeTestPart()) return 1;
    s_app = new TestApplication();
    const int result = RUN_ALL_TESTS();
    delete s_app;
    s_app = nullptr;
    return result;
}
