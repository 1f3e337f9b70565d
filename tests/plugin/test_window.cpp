#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The home-screen host with --window on a virtual X display: it opens a
// window, shows the frames there in real time and ends after the frames
// asked for. What the window shows is read back from the window itself and
// compared with the same frame drawn headless.
TEST(SpringboardWindow, ShowsTheWallpaperInAWindow) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the window is not tried";
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-window");
    const int kFrames = 8;
    const std::string host = std::string("'") + TALVO_SPRINGBOARD + "'";
    // --verbose: the package's start is the scene controller's step, said
    // in the verbose log.
    const hostrun::Run windowed =
        hostrun::run("xvfb-run -a -s '-screen 0 1280x1280x24' " + host + " --device-root '" + root +
                         "/device' --verbose --window --frames " + std::to_string(kFrames) + " --window-shot '" + root +
                         "/window.png'",
                     root + "/window-log.txt");
    ASSERT_TRUE(windowed.exitedWith(0)) << windowed.log;
    EXPECT_NE(windowed.log.find("springboard: window 320x568 opened on the x11 video driver"), std::string::npos)
        << windowed.log;
    EXPECT_NE(windowed.log.find("springboard: " + std::to_string(kFrames) + " frame(s) presented"), std::string::npos)
        << windowed.log;
    EXPECT_NE(windowed.log.find("scenecontroller: package 4524"), std::string::npos);

    const hostrun::Run headless = hostrun::run(host + " --device-root '" + root + "/headless' --out '" + root +
                                                   "/frames' --from " + std::to_string(kFrames - 1) + " --frames " +
                                                   std::to_string(kFrames),
                                               root + "/headless-log.txt");
    ASSERT_TRUE(headless.exitedWith(0)) << headless.log;

    int w = 0, h = 0, fw = 0, fh = 0;
    std::vector<uint8_t> shot, frame;
    ASSERT_TRUE(sdk::readRGBAPNG(root + "/window.png", &w, &h, &shot)) << windowed.log;
    char name[32];
    std::snprintf(name, sizeof name, "/frames/frame-%04d.png", kFrames - 1);
    ASSERT_TRUE(sdk::readRGBAPNG(root + name, &fw, &fh, &frame));
    // The window is the screen in points, the frame in pixels.
    ASSERT_TRUE(w > 0 && h > 0 && fw % w == 0 && fh % h == 0 && fw / w == fh / h) << w << "x" << h << " " << fw << "x" << fh;
    const int k = fw / w;

    // Not blank: dark hills, a bright moon and a spread of colours.
    int bright = 0, dark = 0;
    double sum = 0, sum2 = 0;
    for (size_t i = 0; i + 3 < shot.size(); i += 4) {
        const double luma = (shot[i] * 3 + shot[i + 1] * 6 + shot[i + 2]) / 10.0;
        bright += luma > 200;
        dark += luma < 40;
        sum += luma;
        sum2 += luma * luma;
    }
    const double n = double(w) * h;
    EXPECT_GT(bright, 200);
    EXPECT_GT(dark, 1000);
    EXPECT_GT(std::sqrt(sum2 / n - (sum / n) * (sum / n)), 10.0);

    // Like the headless frame, scaled to the window: the animation runs on
    // the real clock in the window, so moving parts may stand a little apart.
    double diff = 0;
    int close = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int acc = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) acc += frame[(size_t(y * k + dy) * fw + size_t(x * k + dx)) * 4 + c];
                const int d = std::abs(int(shot[(size_t(y) * w + x) * 4 + c]) - acc / (k * k));
                diff += d;
                if (d > worst) worst = d;
            }
            close += worst <= 48;
        }
    }
    EXPECT_LT(diff / (n * 3), 12.0);
    EXPECT_GT(close, int(n * 0.95));
}

// The home screen that shows in a window where the session has a display
// and is dark without one: on a virtual X display it opens its window and
// presents its frames there.
TEST(SpringboardWindow, WindowOrDarkOpensAWindowWhereThereIsADisplay) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the window is not tried";
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-window-or-dark");
    const hostrun::Run run = hostrun::run("xvfb-run -a -s '-screen 0 1280x1280x24' '" + std::string(TALVO_SPRINGBOARD) +
                                              "' --device-root '" + root + "/device' --window-or-dark --frames 4",
                                          root + "/log.txt");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_NE(run.log.find("springboard: window 320x568 opened on the x11 video driver"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("springboard: 4 frame(s) presented"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("the screen is dark"), std::string::npos) << run.log;
}
