#include "EAGL/EAGLContext.h"
#include "EAGL/SDKPNGWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct HostRun {
    int status = -1;
    std::string log;
    std::string root;
};

// Runs the home-screen host with the camera wallpaper and a scenario;
// "@ROOT@" in the extra options stands for the run's folder.
HostRun runHost(const std::string& name, const std::string& camera, const std::string& scenario,
            const std::string& extra) {
    HostRun r;
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    r.root = std::string(tmp ? tmp : "/tmp") + "/camera-springboard-" + name;
    EXPECT_EQ(std::system(("rm -rf '" + r.root + "' && mkdir -p '" + r.root + "'").c_str()), 0);
    std::ofstream(r.root + "/scenario.txt") << scenario;
    std::string options = extra;
    for (size_t at; (at = options.find("@ROOT@")) != std::string::npos;) options.replace(at, 6, r.root);
    const std::string cmd = std::string("'") + TALVO_SPRINGBOARD + "' --class CameraWallpaper --device-root '" +
                            r.root + "/device' --camera '" + camera + "' --scenario '" + r.root +
                            "/scenario.txt' " + options + " > '" + r.root + "/log.txt' 2>&1";
    r.status = std::system(cmd.c_str());
    std::ifstream in(r.root + "/log.txt");
    r.log.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return r;
}

bool has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

}  // namespace

// The host hands the wallpaper its preset options ("qr" on): the code
// in the picture is read, its alert shown, and answering "Open" opens
// the link. An interruption stops the camera; its end starts it again.
TEST(CameraSpringboard, CodeInThePictureIsOfferedAndOpened) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const HostRun r = runHost("open", std::string(TALVO_CAMERA_FIXTURES) + "/qr-http.png",
                          "30 press-alert 1\n40 interrupt\n50 end-interruption\n", "--frames 90");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.log;
    ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.log;
    EXPECT_TRUE(has(r.log, "UIAlertView: \"Open link\" \"http://example.com/talvo\" [Cancel, Open]")) << r.log;
    EXPECT_TRUE(has(r.log, "UIApplication: openURL http://example.com/talvo")) << r.log;
    EXPECT_TRUE(has(r.log, "AVCaptureSession: interrupted")) << r.log;
    EXPECT_TRUE(has(r.log, "AVCaptureSession: interruption ended")) << r.log;
    EXPECT_TRUE(has(r.log, "springboard: 90 frame(s) presented")) << r.log;
}

// The picture reaches the screen through the layer compositor, cut to
// the screen's shape (the middle of the square picture).
TEST(CameraSpringboard, PreviewIsCompositedOnScreen) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const HostRun r = runHost("frames", std::string(TALVO_CAMERA_FIXTURES) + "/qr-http.png", "",
                          "--frames 3 --every 2 --out '@ROOT@/out'");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.log;
    ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.log;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(sdk::readRGBAPNG(r.root + "/out/frame-0002.png", &w, &h, &px)) << r.log;
    int gw = 0, gh = 0;
    std::vector<uint8_t> golden;
    const std::string goldenPath = std::string(TALVO_TEST_DIR) + "/golden/camera-qr-http.png";
    ASSERT_TRUE(sdk::readRGBAPNG(goldenPath, &gw, &gh, &golden));
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);
    // Tolerance: 4 levels per channel (filtering may differ in rounding
    // between GL drivers), on at most 1% of the pixels.
    size_t off = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(px[i + c]) - int(golden[i + c])) > 4) {
                ++off;
                break;
            }
    const size_t pixels = px.size() / 4;
    EXPECT_LE(off * 100, pixels) << off << " of " << pixels << " pixels differ; the actual frame is "
                                 << r.root << "/out/frame-0002.png";
}

// Without a camera the wallpaper runs without a picture and nothing fails.
TEST(CameraSpringboard, NoCameraRunsEmpty) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const HostRun r = runHost("none", "none", "10 interrupt\n20 end-interruption\n30 press-alert 0\n", "--frames 40");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.log;
    ASSERT_EQ(WEXITSTATUS(r.status), 0) << r.log;
    EXPECT_TRUE(has(r.log, "CameraWallpaper: no camera; the wallpaper runs without a picture")) << r.log;
    EXPECT_TRUE(has(r.log, "springboard: no alert on screen")) << r.log;
    EXPECT_FALSE(has(r.log, "UIAlertView:")) << r.log;
    EXPECT_TRUE(has(r.log, "springboard: 40 frame(s) presented")) << r.log;
}
