#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// The home-screen host loads the plug-in bundle with dlopen and plays the
// default package on a fresh device root.
TEST(SpringboardHost, PlaysTheDefaultPackageAndWritesFrames) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder("plugin-springboard");
    const hostrun::Run run = hostrun::run(std::string("'") + TALVO_SPRINGBOARD + "' --device-root '" + root +
                                              "/device' --out '" + root + "/frames' --frames 6 --every 5",
                                          root + "/log.txt");
    const std::string& log = run.log;
    ASSERT_TRUE(run.exitedWith(0)) << log;
    EXPECT_NE(log.find("scenecontroller: package 4524"), std::string::npos) << log;
    EXPECT_NE(log.find("springboard: 6 frame(s) presented"), std::string::npos) << log;
    EXPECT_NE(log.find("---- TalvoWallpaper::destroyContext[end]"), std::string::npos) << log;
    EXPECT_EQ(log.find("KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB"), std::string::npos);
    for (const char* f : {"/frames/frame-0000.png", "/frames/frame-0005.png"})
        EXPECT_TRUE(std::ifstream(root + f).good()) << f;
}
