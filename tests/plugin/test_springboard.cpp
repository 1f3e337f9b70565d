#include "EAGL/EAGLContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

// The home-screen host loads the plug-in bundle with dlopen and plays the
// default package on a fresh device root.
TEST(SpringboardHost, PlaysTheDefaultPackageAndWritesFrames) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string root = std::string(tmp ? tmp : "/tmp") + "/plugin-springboard";
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
    const std::string cmd = std::string("'") + TALVO_SPRINGBOARD + "' --device-root '" + root + "/device' --out '" + root +
                            "/frames' --frames 6 --every 5 > '" + root + "/log.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(root + "/log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << log;
    ASSERT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("scenecontroller: package 4524"), std::string::npos) << log;
    EXPECT_NE(log.find("springboard: 6 frame(s) presented"), std::string::npos) << log;
    EXPECT_NE(log.find("---- TalvoWallpaper::destroyContext[end]"), std::string::npos) << log;
    EXPECT_EQ(log.find("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB"), std::string::npos);
    for (const char* f : {"/frames/frame-0000.png", "/frames/frame-0005.png"})
        EXPECT_TRUE(std::ifstream(root + f).good()) << f;
}
