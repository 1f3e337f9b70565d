#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The wallpaper chosen in the settings file decides which package plays;
// no id leaves the default one.
struct PackageCase {
    const char* id;
    const char* chosen;  // written into the settings file, or nullptr
    const char* golden;
    const char* scriptLine;
};

void PrintTo(const PackageCase& c, std::ostream* os) { *os << "package " << c.id; }

const int kFrame = 30;

class PackageFrames : public ::testing::TestWithParam<PackageCase> {};

}  // namespace

// The home-screen host plays a package; a frame after half a second of
// animation is compared with the golden picture beside this test.
TEST_P(PackageFrames, FrameMatchesTheGoldenPicture) {
    const PackageCase& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string root = std::string(tmp ? tmp : "/tmp") + "/plugin-package-" + c.id;
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "/device/Library/Preferences'").c_str()), 0);
    if (c.chosen) {
        std::ofstream settings(root + "/device/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist");
        settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 << "<key>currentWallpaperID</key><string>" << c.chosen << "</string></dict></plist>\n";
    }
    // --verbose: the scene controller's and type scripts' steps are said
    // in the verbose log; a package's own print on standard output.
    const hostrun::Run r = hostrun::run(std::string("'") + TALVO_SPRINGBOARD + "' --verbose --device-root '" + root +
                                            "/device' --out '" + root + "/frames' --frames " +
                                            std::to_string(kFrame + 1) + " --every " + std::to_string(kFrame),
                                        root + "/log.txt");
    const std::string& log = r.log;
    ASSERT_TRUE(r.exitedWith(0)) << log;
    EXPECT_NE(log.find(std::string("scenecontroller: package ") + c.id), std::string::npos) << log;
    EXPECT_NE(log.find(c.scriptLine), std::string::npos) << log;
    EXPECT_EQ(log.find("failed:"), std::string::npos) << log;
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;

    char name[32];
    std::snprintf(name, sizeof name, "/frames/frame-%04d.png", kFrame);
    int w = 0, h = 0;
    std::vector<uint8_t> frame;
    ASSERT_TRUE(sdk::readRGBAPNG(root + name, &w, &h, &frame)) << root + name;

    EXPECT_TRUE(hostrun::matchesGolden(root + name, c.golden));

    // Not a blank screen: every package's picture has bright parts and
    // dark ones.
    int bright = 0, dark = 0;
    for (size_t i = 0; i + 3 < frame.size(); i += 4) {
        const int luma = (frame[i] * 3 + frame[i + 1] * 6 + frame[i + 2]) / 10;
        bright += luma > 200;
        dark += luma < 70;
    }
    EXPECT_GT(bright, 1000);
    EXPECT_GT(dark, 1000);
    // Written opaque, as the screen shows it, whatever the scene's blending
    // left in the surface's alpha.
    size_t seeThrough = 0;
    for (size_t i = 3; i < frame.size(); i += 4) seeThrough += frame[i] != 255;
    EXPECT_EQ(seeThrough, 0u);
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageFrames,
                         ::testing::Values(PackageCase{"4524", nullptr, "package-4524-night",
                                                       "background: resource 1 shows"},
                                           PackageCase{"4525", "4525", "package-4525-dawn",
                                                       "background: resource 1 shows"},
                                           // Laid out under res/4528/ as the package format allows.
                                           PackageCase{"4528", "4528", "package-4528-noon",
                                                       "noon: sun shown, cloud shown, hills shown"},
                                           // The example of the package authors' page, its files as the
                                           // page shows them.
                                           PackageCase{"4530", "4530", "package-4530-bubbles",
                                                       "bubbles: 12 bubbles rise from 320, 150"}),
                         [](const ::testing::TestParamInfo<PackageCase>& info) {
                             return std::string("Package") + info.param.id;
                         });
