// The tests' shared helpers: golden comparison and its tolerance, the
// data-driven cases, log capture and the offscreen GL target.
#include "Cases.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSLog.h"
#include "Golden.h"
#include "LogCapture.h"
#include "TestGL.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

talvotest::Image grey(int width, int height, uint8_t level) {
    talvotest::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, level);
    return image;
}

// Sets TALVO_UPDATE_GOLDEN for the life of the object.
struct UpdatingGoldens {
    UpdatingGoldens() { setenv("TALVO_UPDATE_GOLDEN", "1", 1); }
    ~UpdatingGoldens() { unsetenv("TALVO_UPDATE_GOLDEN"); }
};

}  // namespace

// A pixel matches while every compared channel is within the stated
// difference; the comparison passes while no more than the stated
// number of pixels do not. Each failure leaves the actual picture in the
// scratch folder.
TEST(Golden, ToleranceCountsPixelsBeyondTheChannelDifference) {
    const std::string dir = talvotest::freshFolder("support-golden");
    const std::string golden = dir + "/tiny.png";
    const std::string actualPath = talvotest::scratchPath("tiny.actual.png");
    {
        UpdatingGoldens update;
        ASSERT_TRUE(talvotest::matchesGolden(grey(4, 2, 100), golden, talvotest::Tolerance{}));
    }
    ASSERT_TRUE(exists(golden));

    struct Case {
        const char* what;
        int channel;       // which channel of pixel (1, 0) changes
        int by;            // by how much
        talvotest::Tolerance tolerance;
        bool matches;
    };
    const Case cases[] = {
        {"identical", 0, 0, {0, 0, true}, true},
        {"within the channel difference", 1, 3, {3, 0, true}, true},
        {"one level beyond it", 1, 4, {3, 0, true}, false},
        {"beyond it on an allowed pixel", 1, 4, {3, 1, true}, true},
        {"alpha off, alpha ignored", 3, 50, {0, 0, false}, true},
        {"alpha compared", 3, 50, {0, 0, true}, false},
    };
    for (const Case& c : cases) {
        std::remove(actualPath.c_str());
        talvotest::Image actual = grey(4, 2, 100);
        actual.pixels[4 + c.channel] = uint8_t(100 + c.by);
        const ::testing::AssertionResult r = talvotest::matchesGolden(actual, golden, c.tolerance);
        EXPECT_EQ(bool(r), c.matches) << c.what << ": " << r.message();
        EXPECT_EQ(exists(actualPath), !c.matches) << c.what;
        if (!c.matches) {
            talvotest::Image written;
            ASSERT_TRUE(talvotest::readPng(actualPath, &written)) << c.what;
            EXPECT_EQ(written.pixels, actual.pixels) << c.what;
            EXPECT_NE(std::string(r.message()).find(actualPath), std::string::npos) << r.message();
        }
    }
    // A golden of another size, or none, fails and leaves the actual too.
    std::remove(actualPath.c_str());
    EXPECT_FALSE(talvotest::matchesGolden(grey(2, 4, 100), golden, talvotest::Tolerance{255, 100}));
    EXPECT_TRUE(exists(actualPath));
    std::remove(actualPath.c_str());
    EXPECT_FALSE(talvotest::matchesGolden(grey(4, 2, 100), dir + "/missing.png", talvotest::Tolerance{}));
    EXPECT_TRUE(exists(talvotest::scratchPath("missing.actual.png")));
}

// One folder per case holding its input; folders without it are not
// cases. Text that differs from the expected file is written beside the
// test output; updating rewrites the expected file.
TEST(Cases, FoldersWithTheirInputAreCasesAndDifferencesAreKept) {
    const std::string root = talvotest::freshFolder("support-cases");
    talvotest::writeAll(root + "/b-two/scene.lua", "two");
    talvotest::writeAll(root + "/a-one/scene.lua", "one");
    talvotest::writeAll(root + "/a-one/expected.txt", "hello\n");
    talvotest::writeAll(root + "/notes/readme.txt", "no input here");
    const std::vector<talvotest::Case> cases = talvotest::caseFolders(root, "scene.lua");
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].name, "a_one");
    EXPECT_EQ(cases[0].input, root + "/a-one/scene.lua");
    EXPECT_EQ(cases[0].expected, root + "/a-one/expected.txt");
    EXPECT_EQ(cases[1].file("out.png"), root + "/b-two/out.png");

    talvotest::writeAll(root + "/flat/x.lua", "");
    talvotest::writeAll(root + "/flat/x.expected", "");
    const std::vector<talvotest::Case> flat = talvotest::caseFiles(root + "/flat", ".lua");
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].expected, root + "/flat/x.expected");

    EXPECT_TRUE(talvotest::matchesExpectedText("hello\n", cases[0].expected, "support-case-a"));
    EXPECT_FALSE(talvotest::matchesExpectedText("bye\n", cases[0].expected, "support-case-a"));
    EXPECT_EQ(talvotest::readAll(talvotest::scratchPath("support-case-a.actual")), "bye\n");
    {
        UpdatingGoldens update;
        EXPECT_TRUE(talvotest::matchesExpectedText("new\n", cases[1].expected, "support-case-b"));
    }
    EXPECT_EQ(talvotest::readAll(cases[1].expected), "new\n");

    // Expected lines of a log: each found after the one before.
    talvotest::writeAll(root + "/lines.txt", "# the order matters\nlock\n\nunlock\n");
    EXPECT_TRUE(talvotest::logHoldsLinesInOrder("a lock\nb\nc unlock\n", root + "/lines.txt", "support-lines"));
    EXPECT_FALSE(talvotest::logHoldsLinesInOrder("c unlock\na lock\n", root + "/lines.txt", "support-lines"));
    EXPECT_EQ(talvotest::readAll(talvotest::scratchPath("support-lines.log")), "c unlock\na lock\n");
}

// The capture sees what is logged while it lives and then hands the log
// back to the capture that had it.
TEST(LogCapture, NestsAndRestoresThePreviousSink) {
    talvotest::LogCapture outer;
    {
        talvotest::LogCapture inner;
        NSLog("inner %d", 1);
        NSLog("inner %d", 2);
        EXPECT_EQ(inner.count("inner"), 2);
        EXPECT_EQ(inner.lineOf("inner 2"), 1);
        EXPECT_EQ(inner.take().size(), 2u);
        EXPECT_TRUE(inner.lines.empty());
    }
    NSLog("outer");
    EXPECT_FALSE(outer.contains("inner"));
    EXPECT_TRUE(outer.contains("outer"));
}

// The target reads back what was drawn top row first; opening it again
// at another size keeps its context.
TEST(OffscreenTarget, ReadsBackAndKeepsItsContextAcrossSizes) {
    talvotest::OffscreenTarget target;
    std::string why;
    if (!target.open(8, 4, &why)) GTEST_SKIP() << "no headless GL: " << why;
    EAGLContext* context = target.context();
    target.clear({255, 0, 0, 255});
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 1);  // the bottom row in GL's order
    target.clear({0, 0, 255, 255});
    glDisable(GL_SCISSOR_TEST);
    const talvotest::Image image = target.read();
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(image.at(0, 0), (talvotest::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.at(7, 3), (talvotest::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(target.pixelAt(3, 0), (talvotest::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(talvotest::atGL(image, 3, 0), target.pixelAt(3, 0));
    ASSERT_TRUE(target.open(16, 16, &why)) << why;
    EXPECT_EQ(target.context(), context);
    EXPECT_EQ(target.read().pixels.size(), 16u * 16 * 4);
    target.close();
    EXPECT_FALSE(target.isOpen());
}
