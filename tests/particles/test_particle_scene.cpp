// A script's scene of particles run by talvo-run on the stepped clock:
// every preset in a grid, a definition whose texture is embedded, a batch
// of three systems and a script subclass that recolours its particles.
// Frames after 1 s and 3 s are compared with goldens.

#include <gtest/gtest.h>

#include <string>

#include "Golden.h"
#include "ProgramRun.h"

TEST(ParticleScene, PresetsEmbeddedTextureBatchAndSubclass)
{
    const std::string dir = talvotest::freshFolder("particle-scene");
    const std::string script = std::string(TALVO_TEST_DIR) + "/data/scene/particles.lua";
    const talvotest::Run run = talvotest::runProgram(
        talvotest::shellQuoted(TALVO_RUN_PROGRAM) + " --frames 181 --every 60 --out " + talvotest::shellQuoted(dir) + " " +
            talvotest::shellQuoted(script),
        talvotest::scratchPath("particle-scene.log"));
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    if (run.log.find("no headless GL") != std::string::npos) GTEST_SKIP() << "no headless GL";
    EXPECT_EQ(run.log.find("LUA ERROR"), std::string::npos) << run.log;
    // The subclass's override wrote quads through its base call.
    EXPECT_NE(run.log.find("particles\t60\ttrue\ttrue"), std::string::npos) << run.log;
    // Thousands of blended quads: a few levels of rounding per channel,
    // and up to 0.5 % of the pixels (edges of moving particles) off by more.
    talvotest::Tolerance t;
    t.channel = 8;
    t.pixels = 3000;
    EXPECT_TRUE(talvotest::pngMatchesGolden(dir + "/frame_0060.png", talvotest::goldenPath("scene-1s.png"), t));
    EXPECT_TRUE(talvotest::pngMatchesGolden(dir + "/frame_0180.png", talvotest::goldenPath("scene-3s.png"), t));
}
