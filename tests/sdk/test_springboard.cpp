// The home-screen host's skeleton run: it must leave a PNG a person can open.
#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

TEST(Springboard, WritesTheClearedFrameAsPNG) {
    std::string dir = std::string(std::getenv("TALVO_TEST_TMP") ? std::getenv("TALVO_TEST_TMP") : "/tmp") +
                      "/springboard-frames";
    // The folder is removed first, so that a frame left by an earlier run cannot satisfy the read
    // below.
    std::string cmd = "rm -rf '" + dir + "' && '" + SPRINGBOARD_BIN + "' --out '" + dir + "' --frames 2 2>/dev/null";
    int status = std::system(cmd.c_str());
    // The wait status holds the exit code in its second byte: 3 << 8 is exit code 3, and the 2 <<
    // 8 expected for a frame count of "x" is exit code 2.
    if (status == 3 << 8) GTEST_SKIP() << "no headless OpenGL ES 2 here";
    ASSERT_EQ(status, 0);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(sdk::readRGBAPNG(dir + "/frame-0001.png", &w, &h, &px));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 1136);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(std::system((std::string("'") + SPRINGBOARD_BIN + "' --frames x 2>/dev/null").c_str()), 2 << 8);
}
