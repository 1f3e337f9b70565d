#include "EAGL/EAGLContext.h"
#include "Golden.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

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
    r.root = talvotest::freshFolder("camera-springboard-" + name);
    talvotest::writeAll(r.root + "/scenario.txt", scenario);
    std::string options = extra;
    for (size_t at; (at = options.find("@ROOT@")) != std::string::npos;) options.replace(at, 6, r.root);
    const talvotest::Run run = talvotest::runProgram(
        std::string("'") + TALVO_SPRINGBOARD + "' --class CameraWallpaper --device-root '" + r.root +
            "/device' --camera '" + camera + "' --scenario '" + r.root + "/scenario.txt' " + options,
        r.root + "/log.txt");
    r.status = run.status;
    r.log = run.log;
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
// the screen's shape (the middle of the square picture). The code's
// "Open link" alert is drawn over it as alerts are drawn (the screen
// dimmed, the box with its title, link and buttons) until it is answered;
// then the picture alone is on screen again.
TEST(CameraSpringboard, PreviewIsCompositedOnScreenUnderItsAlertUntilAnswered) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    struct Case {
        const char* name;
        const char* scenario;
        const char* golden;
    };
    const Case cases[] = {
        {"alert", "", "camera-qr-http-alert.png"},
        {"answered", "1 press-alert 0\n", "camera-qr-http.png"},
    };
    for (const Case& c : cases) {
        const HostRun r = runHost(std::string("frames-") + c.name, std::string(TALVO_CAMERA_FIXTURES) + "/qr-http.png",
                                  c.scenario, "--frames 3 --every 2 --out '@ROOT@/out'");
        ASSERT_TRUE(WIFEXITED(r.status)) << c.name << r.log;
        ASSERT_EQ(WEXITSTATUS(r.status), 0) << c.name << r.log;
        EXPECT_TRUE(has(r.log, "UIAlertView: \"Open link\" \"http://example.com/talvo\" [Cancel, Open]")) << r.log;
        talvotest::Image frame;
        ASSERT_TRUE(talvotest::readPng(r.root + "/out/frame-0002.png", &frame)) << c.name << r.log;
        // Tolerance: 4 levels per colour channel (filtering may differ in
        // rounding between GL drivers), on at most 1% of the pixels; the
        // alert's text is drawn by Pango, whose glyph edges may move by a
        // step between font set-ups (24 levels on 3,000 pixels elsewhere).
        talvotest::Tolerance tolerance;
        tolerance.channel = 4;
        tolerance.pixels = frame.pixels.size() / 4 / 100;
        tolerance.alpha = false;
        if (std::string(c.name) == "alert") tolerance.channel = 24;
        EXPECT_TRUE(talvotest::matchesGolden(frame, talvotest::goldenPath(c.golden), tolerance)) << c.name;
    }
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
