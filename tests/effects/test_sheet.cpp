// The effects contact sheet (sheet/sheet.lua) run by talvo-run as a
// wallpaper's script runs: the frame after the progress actions ended is
// compared with its golden, and the render texture the script painted over
// twenty frames is saved as out.png into the writable folder, and only
// there.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "Golden.h"
#include "ProgramRun.h"

using namespace talvotest;

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(EffectsSheet, ContactSheetAndSavedCanvas)
{
    const std::string dir = freshFolder("effects-sheet");
    const std::string writable = dir + "/writable";
    const std::string script = talvotest::joined(TALVO_TEST_DIR, "/sheet/sheet.lua");
    // The sheet is built in one script call: sixteen cells, the process's
    // first textures and texts among them, about 150 ms of CPU under the
    // sanitizers, which a loaded machine makes three times that. What this
    // checks is the drawing, so the call's budget is one no machine reaches.
    const std::string settings = dir + "/settings.conf";
    ASSERT_TRUE(writeAll(settings, "lua.call_time_limit_ms = 60000\n"));
    chmod(settings.c_str(), 0600);
    const talvotest::Run r = runProgram("env TALVO_SETTINGS=" + shellQuoted(settings) + " " +
                                            shellQuoted(TALVO_RUN_PROGRAM) + " --frames 41 --every 40 --out " + shellQuoted(dir) +
                                 " --writable " + shellQuoted(writable) + " " + shellQuoted(script),
                             scratchPath("effects-sheet.log"));
    EXPECT_EQ(0, r.status) << r.log;
    if (r.log.find("no headless GL") != std::string::npos) GTEST_SKIP() << "no headless GL";
    EXPECT_EQ(std::string::npos, r.log.find("[LUA ERROR]")) << r.log;
    EXPECT_NE(std::string::npos, r.log.find("[LUA-print] saved out.png: true")) << r.log;
    EXPECT_NE(std::string::npos, r.log.find("talvo-run: 41 frames, 2 written")) << r.log;

    // Saved under the writable folder, nowhere near the script.
    EXPECT_TRUE(exists(writable + "/out.png"));
    EXPECT_FALSE(exists(talvotest::joined(TALVO_TEST_DIR, "/sheet/out.png")));
    EXPECT_FALSE(exists(dir + "/out.png"));

    // Triangle edges of the bent meshes and the captions' antialiased text
    // may land a pixel apart between optimised and unoptimised builds: a
    // channel may differ by 8, and 600 of the 727,040 pixels by more.
    const Tolerance sheet{8, 600, true};
    EXPECT_TRUE(pngMatchesGolden(dir + "/frame_0040.png", goldenPath("sheet-0040.png"), sheet));
    // The painted canvas is dots of one picture at fixed places: 20 of its
    // 12,544 pixels may differ by more than 8.
    const Tolerance canvas{8, 20, true};
    EXPECT_TRUE(pngMatchesGolden(writable + "/out.png", goldenPath("sheet-canvas.png"), canvas));
}

}  // namespace
