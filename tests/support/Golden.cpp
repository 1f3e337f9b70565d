/*
 * Judges a picture against a golden PNG, or writes it as the golden when updating. matchesGolden()
 * checks for a missing file, then the size, then the pixels, and each of these failures leads to
 * the actual picture being written to the scratch folder. pngMatchesGolden() loads a picture from
 * a file and hands it on.
 */
#include "Golden.h"

#include "ProgramRun.h"

#include <cstdlib>

namespace talvotest {

bool updatingGoldens() {
    const char* update = std::getenv("TALVO_UPDATE_GOLDEN");
    // Only the exact value 1 counts; unset, empty or "true" leaves the goldens alone.
    return update && std::string(update) == "1";
}

size_t differingPixels(const Image& a, const Image& b, const Tolerance& tolerance) {
    const int channels = tolerance.alpha ? 4 : 3;
    size_t bad = 0;
    // Steps four bytes a pixel and stops at the end of the shorter picture, so pixels beyond it
    // are not counted; matchesGolden() rules out unequal sizes first.
    for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        for (int c = 0; c < channels; ++c) {
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > tolerance.channel) {
                ++bad;
                // A pixel off in both red and green still counts once.
                break;
            }
        }
    }
    return bad;
}

namespace {

// NAME.actual.png for golden/NAME.png.
std::string actualPathFor(const std::string& goldenPath) {
    // golden/menu.png becomes menu.png, then menu, then menu.actual.png. Without a slash rfind()
    // gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    std::string name = goldenPath.substr(goldenPath.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return scratchPath(name + ".actual.png");
}

}  // namespace

::testing::AssertionResult matchesGolden(const Image& actual, const std::string& goldenPath,
                                         const Tolerance& tolerance) {
    // Decided before the golden is read, so that updating can also create one that does not exist
    // yet.
    if (updatingGoldens()) {
        if (!writePng(goldenPath, actual)) return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "golden written: " << goldenPath;
    }
    const std::string actualPath = actualPathFor(goldenPath);
    Image golden;
    if (!readPng(goldenPath, &golden)) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << "no golden " << goldenPath << "; actual in " << actualPath;
    }
    if (golden.width != actual.width || golden.height != actual.height) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << "golden " << goldenPath << " is " << golden.width << "x"
                                             << golden.height << ", actual " << actual.width << "x" << actual.height
                                             << "; actual in " << actualPath;
    }
    const size_t bad = differingPixels(actual, golden, tolerance);
    // Equality passes: with pixels = 5, five differing pixels match and six fail.
    if (bad > tolerance.pixels) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << bad << " pixels differ by more than " << tolerance.channel
                                             << " from " << goldenPath << " (" << tolerance.pixels
                                             << " allowed); actual in " << actualPath;
    }
    return ::testing::AssertionSuccess() << bad << " pixels differ";
}

::testing::AssertionResult pngMatchesGolden(const std::string& framePath, const std::string& goldenPath,
                                            const Tolerance& tolerance) {
    Image frame;
    if (!readPng(framePath, &frame)) return ::testing::AssertionFailure() << "no picture " << framePath;
    return matchesGolden(frame, goldenPath, tolerance);
}

}  // namespace talvotest
