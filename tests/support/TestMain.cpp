// The main of every test program that needs no stub application: the
// test framework's own, with the part of the cases this run is asked
// for (TestParts.h).
#include "TestParts.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!talvotest::takeTestPart()) return 1;
    return RUN_ALL_TESTS();
}
