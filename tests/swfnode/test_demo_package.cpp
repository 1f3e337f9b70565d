// The home-screen host plays the SWF demo package 4527: the scripted tap
// on the movie's button reaches the movie as its mouse, the movie calls
// the Lua side ("tap"), the package's handler answers a colour and the
// movie applies it to its swatch and traces it (the steps are trace
// lines: the run is verbose).
#include <gtest/gtest.h>

#include <string>

#include "TestGL.h"
#include "ProgramRun.h"

TEST(SwfDemoPackage, TheTapOnTheButtonReachesTheLuaHandlerAndItsAnswerTheMovie)
{
    const std::string dir = talvotest::freshFolder("swf-demo-package");
    const talvotest::Run run = talvotest::runProgram(
        talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(dir + "/device") +
            " --verbose --frames 40 --out " + talvotest::shellQuoted(dir + "/frames") + " --scenario " + talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/data/demo.scenario")),
        dir + "/log.txt");
    if (run.exitedWith(3)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    const std::string& log = run.log;
    ASSERT_NE(std::string::npos, log.find("swf: the movie plays")) << log;
    // The press on the button (the movie has an active target there), the
    // movie's call after it, the Lua handler's answer and the movie's trace
    // of it.
    const size_t press = log.find("::luaTouchBegan (459.85, 220.15) isClicked:1");
    const size_t call = log.find("AS Call Lua begin key: tap", press == std::string::npos ? 0 : press);
    const size_t answer = log.find("swf: the movie calls tap, count 1, the answer is green");
    const size_t traced = log.find("[trace] tap 1 answered green", call == std::string::npos ? 0 : call);
    ASSERT_NE(std::string::npos, press) << log;
    ASSERT_NE(std::string::npos, call) << log;
    ASSERT_NE(std::string::npos, answer) << log;
    ASSERT_NE(std::string::npos, traced) << log;
    EXPECT_EQ(std::string::npos, log.find("script error")) << log;

    // The swatch (its middle at (320, 899) in the 640 x 1136 frames) is
    // red before the tap and the answered green after it.
    talvotest::Image before, after;
    ASSERT_TRUE(talvotest::readPng(dir + "/frames/frame-0002.png", &before));
    ASSERT_TRUE(talvotest::readPng(dir + "/frames/frame-0039.png", &after));
    const talvotest::Rgba red = before.at(320, 899), green = after.at(320, 899);
    EXPECT_TRUE(red.r > 200 && red.g < 80 && red.b < 80) << int(red.r) << "," << int(red.g) << "," << int(red.b);
    EXPECT_TRUE(green.g > 160 && green.r < 80 && green.b < 100)
        << int(green.r) << "," << int(green.g) << "," << int(green.b);
}
