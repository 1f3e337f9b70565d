#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "LuaTestDirs.h"

// Runs the talvo-run program and returns what it printed.
static std::string runTool(const std::string& args, int* status)
{
    const talvotest::Run run =
        talvotest::runProgram(talvotest::shellQuoted(TALVO_RUN_PROGRAM) + " " + args, talvotest::scratchPath("talvo-run.log"));
    *status = run.status;
    return run.log;
}

TEST(TalvoRun, ScriptErrorsInCallbacksAreLoggedAndFramesGoOn)
{
    int status = 0;
    const std::string writable = luaTestDir("talvo-run-writable");
    const std::string out = runTool("--no-gl --frames 8 --writable " + talvotest::shellQuoted(writable) + " " +
                                            talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/talvo-run/failing_callback.lua")),
                                        &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("failing_callback.lua:6: tick 3 failed")) << out;
    EXPECT_NE(std::string::npos, out.find("failing_callback.lua:6: tick 6 failed")) << out;
    EXPECT_NE(std::string::npos, out.find("Talvo2d: [LUA ERROR] ")) << out;
    EXPECT_NE(std::string::npos, out.find("[LUA-print] tick\t7")) << out;
    EXPECT_NE(std::string::npos, out.find("talvo-run: 8 frames, 0 written")) << out;
}

// Without a surface there is no GL to compile shaders in: the first node
// that asks for the shader programs gets one line saying so, not a
// compile failure for every shader.
TEST(TalvoRun, WithoutASurfaceShadersAreNotCompiled)
{
    int status = 0;
    const std::string out = runTool("--no-gl --frames 2 " + talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/talvo-run/sprite_without_gl.lua")), &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("[LUA-print] sprite made")) << out;
    EXPECT_NE(std::string::npos, out.find("no GL context: the default shader programs are not built")) << out;
    EXPECT_EQ(std::string::npos, out.find("Failed to compile")) << out;
}

// A frame over the frame's CPU budget (a small one here) stops the
// script, as a script over its own budget is stopped, and ends the run:
// its scene would spend the budget again at every frame.
TEST(TalvoRun, AFrameOverItsBudgetStopsTheScriptAndTheRun)
{
    const std::string dir = luaTestDir("talvo-run-frame-budget");
    const std::string settings = dir + "/settings.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, "talvo.frame_cpu_limit_ms = 200\n"));
    chmod(settings.c_str(), 0600);
    const talvotest::Run run = talvotest::runProgram(
        "env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + talvotest::shellQuoted(TALVO_RUN_PROGRAM) +
            " --frames 30 " + talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/talvo-run/shared_sprite.lua")),
        dir + "/talvo-run.log");
    if (run.log.find("no headless GL") != std::string::npos) GTEST_SKIP() << "no headless GL";
    EXPECT_TRUE(run.exitedWith(1)) << run.log;
    EXPECT_NE(std::string::npos,
              run.log.find("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 200 ms"))
        << run.log;
    EXPECT_NE(std::string::npos, run.log.find("the script was stopped and no more frames are drawn")) << run.log;
    EXPECT_EQ(std::string::npos, run.log.find("talvo-run: 30 frames")) << run.log;
}

TEST(TalvoRun, WritesFramesAsPNG)
{
    const std::string dir = luaTestDir("talvo-run-frames");
    int status = 0;
    const std::string out = runTool("--frames 4 --every 2 --out " + talvotest::shellQuoted(dir) + " " +
                                            talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/talvo-run/failing_callback.lua")),
                                        &status);
    EXPECT_EQ(0, status) << out;
    if (out.find("no headless GL") != std::string::npos) GTEST_SKIP() << "no headless GL";
    struct stat st;
    EXPECT_EQ(0, stat((dir + "/frame_0000.png").c_str(), &st));
    EXPECT_EQ(0, stat((dir + "/frame_0002.png").c_str(), &st));
    EXPECT_NE(0, stat((dir + "/frame_0001.png").c_str(), &st));
}

// Given a package's script, which answers its set-up function and makes
// nothing itself, the run says what it was given and what it runs, and
// fails rather than write black frames.
TEST(TalvoRun, RefusesAPackagesScript)
{
    int status = 0;
    const std::string out =
        runTool("--no-gl --frames 4 " + talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/talvo-run/package_setup.lua")),
                &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(std::string::npos,
              out.find("package_setup.lua returns a function: it is a wallpaper package's script, whose set-up "
                       "function the package's scene controller calls with its resource; talvo-run runs a script "
                       "that makes its scene itself"))
        << out;
    EXPECT_NE(std::string::npos, out.find("tools/run-wallpaper")) << out;
    EXPECT_EQ(std::string::npos, out.find("talvo-run: 4 frames")) << out;
}

TEST(TalvoRun, RefusesBadArguments)
{
    int status = 0;
    const std::string out = runTool("--frames", &status);
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos, out.find("usage: talvo-run"));
}
