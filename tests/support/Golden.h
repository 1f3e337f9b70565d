#ifndef TESTS_SUPPORT_GOLDEN_H
#define TESTS_SUPPORT_GOLDEN_H

// Comparing a picture with a golden PNG kept beside the tests.
//
// A pixel differs when one of its compared channels is off by more than
// `channel`; the comparison passes while at most `pixels` pixels differ.
// Every caller states its tolerance and why. A failure (or a missing or
// differently sized golden) writes the actual picture into the test
// scratch folder ($TALVO_TEST_TMP) as NAME.actual.png and says where.
// With TALVO_UPDATE_GOLDEN=1 the picture is written as the golden instead
// (after a deliberate change to what is drawn).

#include "TestGL.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace talvotest {

struct Tolerance {
    int channel = 0;       // largest difference of one channel that still matches
    size_t pixels = 0;     // pixels that may differ by more
    bool alpha = true;     // whether alpha is compared
};

// Pixels of a that differ from b by more than the tolerance's channel
// difference (pictures of one size).
size_t differingPixels(const Image& a, const Image& b, const Tolerance& tolerance);

::testing::AssertionResult matchesGolden(const Image& actual, const std::string& goldenPath,
                                         const Tolerance& tolerance);

// The same for a picture a program wrote as a PNG file.
::testing::AssertionResult pngMatchesGolden(const std::string& framePath, const std::string& goldenPath,
                                            const Tolerance& tolerance);

// Whether TALVO_UPDATE_GOLDEN=1 asks for expected results to be rewritten.
bool updatingGoldens();

}  // namespace talvotest

#ifdef TALVO_TEST_DIR
namespace talvotest {
// golden/NAME in the calling test's own folder.
inline std::string goldenPath(const std::string& name) { return std::string(TALVO_TEST_DIR) + "/golden/" + name; }
}  // namespace talvotest
#endif

#endif
