#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The home-screen host creates the fireworks wallpaper from the bundle,
// composites its layers every refresh and writes the frames: the first
// is the still background (the wallpaper is animated once it is made,
// and the first rocket is born a second later); later frames have
// fireworks over it.
TEST(FireworksSpringboard, HostCompositesTheWallpaperAndWritesFrames) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("fireworks-springboard");
    const talvotest::Run run = talvotest::runProgram(std::string("'") + TALVO_SPRINGBOARD +
                                                         "' --class MagicWallpaper --device-root '" + root +
                                                         "/device' --out '" + root + "/frames' --frames 151 --every 75",
                                                     root + "/log.txt");
    const std::string& log = run.log;
    ASSERT_TRUE(run.exitedWith(0)) << log;
    EXPECT_NE(log.find("springboard: 151 frame(s) presented"), std::string::npos) << log;
    EXPECT_NE(log.find("springboard: 3 frame(s) written"), std::string::npos) << log;
    EXPECT_EQ(log.find("MagicWallpaper: no"), std::string::npos) << log;

    std::vector<long> sums;
    for (const char* f : {"/frames/frame-0000.png", "/frames/frame-0150.png"}) {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        ASSERT_TRUE(sdk::readRGBAPNG(root + f, &w, &h, &px)) << f;
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 1136);
        long sum = 0;
        for (size_t i = 0; i < px.size(); i += 4) sum += px[i] + px[i + 1] + px[i + 2];
        sums.push_back(sum);
    }
    EXPECT_GT(sums[0], 0) << "the background, not a black frame";
    EXPECT_GT(sums[1], sums[0]) << "fireworks brighten the picture";
}
