#include "MagicWallpaper.h"
#include "EAGL/EAGLContext.h"
#include "Golden.h"
#include "TestGL.h"
#include "ImageIO/SDKPNGWriter.h"
#include "Foundation/NSBundle.h"
#include "Foundation/SDKPaths.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CAEmitterLayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CGImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
struct Cells {
    CAEmitterCell *firework, *trail, *explosion, *preSpark, *glint;
};

Cells cellsOf(MagicWallpaper* w) {
    Cells c{};
    const std::vector<CAEmitterCell*>& top = w->emitterLayer()->emitterCells();
    if (top.size() != 1) return c;
    c.firework = top[0];
    const std::vector<CAEmitterCell*>& sub = c.firework->emitterCells();
    if (sub.size() != 3) return c;
    c.trail = sub[0];
    c.explosion = sub[1];
    c.preSpark = sub[2];
    if (c.preSpark->emitterCells().size() == 1) c.glint = c.preSpark->emitterCells()[0];
    return c;
}

class MagicWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        wallpaper = new MagicWallpaper();
        ASSERT_EQ(wallpaper->initWithFrame(CGRectMake(0, 0, 320, 568)), wallpaper);
        wallpaper->setContentScaleFactor(2);
    }
    void TearDown() override {
        wallpaper->release();
        NSAutoreleasePool::drain();
    }
    MagicWallpaper* wallpaper = nullptr;
};
}  // namespace

TEST_F(MagicWallpaperTest, ClassSideOfTheWallpaperInterface) {
    EXPECT_STREQ(MagicWallpaper::identifier(), "MagicWallpaper");
    EXPECT_TRUE(MagicWallpaper::colorChangesSignificantly());
    const NSArray options = MagicWallpaper::presetWallpaperOptions();
    ASSERT_EQ(options.size(), 1u);
    ASSERT_NE(options[0].dictionaryValue(), nullptr);
    EXPECT_EQ(options[0].dictionaryValue()->size(), 2u);
    EXPECT_EQ(options[0].objectForKey("kSBUIMagicWallpaperThumbnailNameKey").stringValue(), "talvo-wallpaper");
    EXPECT_EQ(options[0].objectForKey("info").stringValue(), "1");
    EXPECT_EQ(wallpaper->view(), wallpaper);
    SBFProceduralWallpaperDelegate delegate;
    wallpaper->setDelegate(&delegate);
    EXPECT_EQ(wallpaper->delegate(), &delegate);
    wallpaper->setWallpaperOptions(NSDictionary{{"anything", NSValue("x")}});
    wallpaper->setWallpaperVariant(1);
    EXPECT_EQ(wallpaper->emitterLayer()->birthRate(), 0.0f);
}

// The view's layer: black, holding the background (the image, rounded
// and masked, at the frame given) and above it the still emitter.
TEST_F(MagicWallpaperTest, LayersAreBuiltInOrderFromTheBundlesImages) {
    CALayer* root = wallpaper->layer();
    EXPECT_TRUE(CGColorEqualToColor(root->backgroundColor(), CGColorMake(0, 0, 0, 1)));
    ASSERT_EQ(root->sublayers().size(), 2u);
    CALayer* background = root->sublayers()[0];
    EXPECT_EQ(root->sublayers()[1], wallpaper->emitterLayer());
    EXPECT_TRUE(CGRectEqualToRect(background->frame(), CGRectMake(0, 0, 320, 568)));
    EXPECT_EQ(background->cornerRadius(), 1);
    EXPECT_TRUE(background->masksToBounds());
    ASSERT_NE(background->contents(), nullptr);
    EXPECT_EQ(background->contents()->width(), 640);
    EXPECT_EQ(background->contents()->height(), 1136);
    CAEmitterLayer* emitter = wallpaper->emitterLayer();
    EXPECT_TRUE(CGPointEqualToPoint(emitter->position(), CGPointMake(200, 200)));
    EXPECT_EQ(emitter->renderMode(), kCAEmitterLayerAdditive);
    EXPECT_EQ(emitter->birthRate(), 0.0f);

    // The bundle of the class is the folder of the code that holds it.
    char exe[4096] = {0};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(NSBundle::bundleForClass(&MagicWallpaper::presetWallpaperOptions)->bundlePath(),
              sdk::parentDirectory(exe));
}

// Every cell value, the platform's default where none is set.
TEST_F(MagicWallpaperTest, CellTreeHoldsTheTablesValues) {
    const Cells c = cellsOf(wallpaper);
    ASSERT_TRUE(c.firework && c.trail && c.explosion && c.preSpark && c.glint);
    EXPECT_TRUE(c.trail->emitterCells().empty());
    EXPECT_TRUE(c.explosion->emitterCells().empty());
    EXPECT_TRUE(c.glint->emitterCells().empty());
    const CAEmitterCell* order[] = {c.firework, c.trail, c.explosion, c.preSpark, c.glint};
    struct Row {
        const char* value;
        std::function<double(const CAEmitterCell*)> get;
        double firework, trail, explosion, preSpark, glint;
    };
    const double pi = M_PI;
    const Row rows[] = {
        {"birth rate", [](const CAEmitterCell* x) { return x->birthRate(); }, 1, 45, 9000, 80, 10},
        {"lifetime", [](const CAEmitterCell* x) { return x->lifetime(); }, 1, 1.5, 1, 1.5, 0.05},
        {"velocity", [](const CAEmitterCell* x) { return x->velocity(); }, 400, 100, 100, 70, 0},
        {"velocity range", [](const CAEmitterCell* x) { return x->velocityRange(); }, 200, 0, 0, 0, 0},
        {"y acceleration", [](const CAEmitterCell* x) { return x->yAcceleration(); }, -50, 350, 50, -27.5, -250},
        {"emission longitude", [](const CAEmitterCell* x) { return x->emissionLongitude(); }, -pi / 2, 2 * pi, 0, 0, 0},
        {"emission latitude", [](const CAEmitterCell* x) { return x->emissionLatitude(); }, 0, 0, 0, 0, 0},
        {"emission range", [](const CAEmitterCell* x) { return x->emissionRange(); }, pi / 4, pi / 7, 2 * pi, 2 * pi, 0},
        {"scale", [](const CAEmitterCell* x) { return x->scale(); }, 1, 0.4, 0.6, 1, 0.4},
        {"scale range", [](const CAEmitterCell* x) { return x->scaleRange(); }, 0, 0.1, 0, 0, 0},
        {"scale speed", [](const CAEmitterCell* x) { return x->scaleSpeed(); }, 0, -0.1, -0.5, 0, 0},
        {"alpha speed", [](const CAEmitterCell* x) { return x->alphaSpeed(); }, 0, -0.7, -0.2, 0, 0},
        {"spin", [](const CAEmitterCell* x) { return x->spin(); }, 0, 0, 2, 0, 0},
        {"begin time", [](const CAEmitterCell* x) { return x->beginTime(); }, 0, 0.01, 0.95, 0.85, 0.7},
        {"duration", [](const CAEmitterCell* x) { return x->duration(); }, 0, 0.7, 0.1, 0, 0},
        {"red", [](const CAEmitterCell* x) { return x->color().red; }, 1, 1, 1, 1, 1},
        {"green", [](const CAEmitterCell* x) { return x->color().green; }, 1, 1, 1, 1, 1},
        {"blue", [](const CAEmitterCell* x) { return x->color().blue; }, 0, 1, 1, 1, 1},
        {"alpha", [](const CAEmitterCell* x) { return x->color().alpha; }, 1, 1, 1, 1, 1},
        {"red range", [](const CAEmitterCell* x) { return x->redRange(); }, 0.5, 0, 0, 0, 0},
        {"green range", [](const CAEmitterCell* x) { return x->greenRange(); }, 0.5, 0, 0, 0, 0},
        {"blue range", [](const CAEmitterCell* x) { return x->blueRange(); }, 0.5, 0, 0, 0, 0},
        {"red speed", [](const CAEmitterCell* x) { return x->redSpeed(); }, 0, 0, 0, 100, 0},
        {"green speed", [](const CAEmitterCell* x) { return x->greenSpeed(); }, 0, 0, 0, 100, 0},
        {"blue speed", [](const CAEmitterCell* x) { return x->blueSpeed(); }, 0, 0, 0, 100, 0},
        {"has an image", [](const CAEmitterCell* x) { return x->contents() ? 1.0 : 0.0; }, 0, 1, 1, 0, 1},
    };
    const char* names[] = {"firework", "trail", "explosion", "preSpark", "glint"};
    for (const Row& r : rows) {
        const double want[] = {r.firework, r.trail, r.explosion, r.preSpark, r.glint};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(r.get(order[i]), want[i], 1e-6 * std::max(1.0, std::fabs(want[i])))
                << r.value << " of " << names[i];
    }
    EXPECT_EQ(c.firework->name(), "firework");
    EXPECT_EQ(c.trail->name(), "");
    EXPECT_EQ(c.explosion->name(), "explosion");
    EXPECT_EQ(c.preSpark->name(), "preSpark");
    EXPECT_EQ(c.glint->name(), "");
    // One spark image for every cell that shows one.
    EXPECT_EQ(c.trail->contents(), c.explosion->contents());
    EXPECT_EQ(c.glint->contents(), c.explosion->contents());
    EXPECT_EQ(c.explosion->contents()->width(), 32);
}

TEST_F(MagicWallpaperTest, LayoutPutsTheEmitterAtTheBottomCentre) {
    wallpaper->setBounds(CGRectMake(0, 0, 320, 568));
    wallpaper->layoutSubviews();
    EXPECT_TRUE(CGPointEqualToPoint(wallpaper->emitterLayer()->position(), CGPointMake(160, 568)));
    wallpaper->setFrame(CGRectMake(0, 0, 768, 1024));
    wallpaper->layoutSubviews();
    EXPECT_TRUE(CGPointEqualToPoint(wallpaper->emitterLayer()->position(), CGPointMake(384, 1024)));
}

TEST_F(MagicWallpaperTest, AnimatingSwitchesTheLayersBirthRate) {
    wallpaper->setAnimating(true);
    EXPECT_EQ(wallpaper->emitterLayer()->birthRate(), 1.0f);
    wallpaper->setAnimating(false);
    EXPECT_EQ(wallpaper->emitterLayer()->birthRate(), 0.0f);
    wallpaper->setAnimating(false);
    EXPECT_EQ(wallpaper->emitterLayer()->birthRate(), 0.0f);
}

namespace {
// The wallpaper composited at the default device's 640 × 1136 pixels.
class MagicWallpaperFrames : public MagicWallpaperTest {
protected:
    static constexpr int kW = 640, kH = 1136;
    void SetUp() override {
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        MagicWallpaperTest::SetUp();
        wallpaper->layoutSubviews();
        ASSERT_TRUE(target.open(kW, kH, &why)) << why;
        renderer = CARenderer::rendererWithEAGLContext(target.context());
        renderer->retain();
        renderer->setLayer(wallpaper->layer());
        ASSERT_TRUE(sdk::readRGBAPNG(std::string(TALVO_RESOURCES_DIR) + "/magic_bg.png", &bw, &bh, &background));
        ASSERT_EQ(bw, kW);
        ASSERT_EQ(bh, kH);
    }
    void TearDown() override {
        if (target.isOpen()) {
            renderer->release();
            target.close();
        }
        if (wallpaper) MagicWallpaperTest::TearDown();
    }
    // Frames at every refresh from the last time drawn up to t seconds;
    // returns the last.
    std::vector<uint8_t> frameAt(double t) {
        for (; next <= t + 1e-9; next += 1.0 / 60) {
            renderer->beginFrameAtTime(next);
            renderer->render();
            renderer->endFrame();
        }
        return target.read().pixels;
    }
    // Pixels in the rectangle whose colour sum rose by more than 60 over
    // the background.
    int brightened(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = (size_t(y) * kW + x) * 4;
                const int now = px[i] + px[i + 1] + px[i + 2];
                const int was = background[i] + background[i + 1] + background[i + 2];
                n += now - was > 60;
            }
        return n;
    }
    // The largest patch of touching pixels whose red and green are both
    // at full brightness: where additive sparks have merged into one
    // flat shape instead of reading as sparks.
    int largestSaturatedPatch(const std::vector<uint8_t>& px) const {
        std::vector<uint8_t> seen(size_t(kW) * kH, 0);
        auto saturated = [&](size_t i) { return px[i * 4] >= 250 && px[i * 4 + 1] >= 250; };
        std::vector<size_t> stack;
        int best = 0;
        for (size_t start = 0; start < seen.size(); ++start) {
            if (seen[start] || !saturated(start)) continue;
            int n = 0;
            seen[start] = 1;
            stack.push_back(start);
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                ++n;
                const int x = int(i % kW), y = int(i / kW);
                const size_t next[4] = {x > 0 ? i - 1 : i, x + 1 < kW ? i + 1 : i, y > 0 ? i - kW : i,
                                        y + 1 < kH ? i + kW : i};
                for (size_t j : next)
                    if (!seen[j] && saturated(j)) {
                        seen[j] = 1;
                        stack.push_back(j);
                    }
            }
            best = std::max(best, n);
        }
        return best;
    }
    talvotest::OffscreenTarget target;
    CARenderer* renderer = nullptr;
    double next = 0;
    int bw = 0, bh = 0;
    std::vector<uint8_t> background;
};
}  // namespace

// Tolerance: each channel within 2 of the background image, which is
// drawn one image pixel per screen pixel; the corners that the 1-point
// corner radius rounds off (2 × 2 pixels each) are left out.
TEST_F(MagicWallpaperFrames, NeverAnimatedShowsOnlyTheBackground) {
    for (double t : {0.0, 1.0, 3.0}) {
        const std::vector<uint8_t> px = frameAt(t);
        int bad = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if ((x < 2 || x >= kW - 2) && (y < 2 || y >= kH - 2)) continue;
                const size_t i = (size_t(y) * kW + x) * 4;
                for (int k = 0; k < 3; ++k) bad += std::abs(int(px[i + k]) - int(background[i + k])) > 2;
            }
        EXPECT_EQ(bad, 0) << "at " << t << " s";
    }
    EXPECT_TRUE(wallpaper->emitterLayer()->particles().empty());
    EXPECT_EQ(renderer->particlesDrawn(), 0u);
}

TEST_F(MagicWallpaperFrames, StoppedBeforeAnyBirthStaysStill) {
    wallpaper->setAnimating(true);
    wallpaper->setAnimating(false);
    frameAt(3.0);
    EXPECT_TRUE(wallpaper->emitterLayer()->particles().empty());
}

// Rockets rise from the bottom centre and burst: the middle of the screen
// above the emitter brightens, the far corners stay as they were.
TEST_F(MagicWallpaperFrames, AnimatingBrightensAboveTheBottomCentre) {
    wallpaper->setAnimating(true);
    int middle = 0, corners = 0;
    for (double t : {2.0, 2.5, 3.0, 4.0}) {
        const std::vector<uint8_t> px = frameAt(t);
        middle += brightened(px, kW / 4, kH / 8, kW * 3 / 4, kH - 40);
        corners += brightened(px, 0, 0, 60, 60) + brightened(px, kW - 60, 0, kW, 60) +
                   brightened(px, 0, kH - 60, 60, kH) + brightened(px, kW - 60, kH - 60, kW, kH);
    }
    EXPECT_GT(wallpaper->emitterLayer()->particles().size(), 100u);
    // Sparks are small discs: a few thousand pixels over the four frames.
    EXPECT_GT(middle, 2000);
    EXPECT_LT(corners * 50, middle);
}

// A burst is hundreds of additive sparks born at one spot within a few
// frames, so it starts as a bright flash; it must open into sparks soon
// after, not linger as one flat shape. From 0.3 s after the first burst's
// first spark, no saturated patch exceeds 1,000 pixels (a disc about 18
// points across), and at no time before 2.5 s, the second burst included,
// does one exceed 6,000.
TEST_F(MagicWallpaperFrames, ABurstOpensIntoSparksSoonAfterItsFlash) {
    const CAEmitterCell* explosion = cellsOf(wallpaper).explosion;
    ASSERT_NE(explosion, nullptr);
    wallpaper->setAnimating(true);
    double burst = -1;
    int peak = 0, lateWorst = 0;
    for (double t = 0; t <= 2.5; t += 1.0 / 60) {
        const int patch = largestSaturatedPatch(frameAt(t));
        peak = std::max(peak, patch);
        if (burst < 0)
            for (const sdk::EmitterParticle& p : wallpaper->emitterLayer()->particles())
                if (p.cell == explosion) burst = t;
        if (burst >= 0 && t >= burst + 0.3 && t < burst + 0.9) lateWorst = std::max(lateWorst, patch);
    }
    ASSERT_GT(burst, 0) << "no burst before 2.5 s";
    EXPECT_LT(lateWorst, 1000) << "the first burst still a flat shape 0.3 s after it began";
    EXPECT_LT(peak, 6000);
}

// Tolerance: a pixel differs when a channel is off by more than 12; up to
// 0.5% of the pixels may (the software rasteriser's rounding of many
// overlapping additive quads).
TEST_F(MagicWallpaperFrames, FireworksFrameMatchesTheGoldenPicture) {
    wallpaper->setAnimating(true);
    const std::vector<uint8_t> frame = frameAt(2.5);
    talvotest::Image image;
    image.width = kW;
    image.height = kH;
    image.pixels = frame;
    talvotest::Tolerance tolerance;
    tolerance.channel = 12;
    tolerance.pixels = kW * kH / 200;
    EXPECT_TRUE(talvotest::matchesGolden(image, talvotest::goldenPath("fireworks-2.5s.png"), tolerance));
}
