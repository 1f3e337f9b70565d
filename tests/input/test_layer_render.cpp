/*
 * Draws gradient and plain colour layers into an offscreen 640 by 960 GL surface and compares
 * pixels read back with colours worked out on the CPU. The fixture opens the surface before the
 * shader cache is first used and takes things down in the opposite order. Without a headless GL
 * the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CCDirector.h"
#include "GLTestSupport.h"
#include "InputTestSupport.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "shaders/CCShaderCache.h"

using namespace talvo2d;

namespace {

const int kWidth = 640;
const int kHeight = 960;

class LayerRenderTest : public inputtest::PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        std::string why;
        if (!gl.open(kWidth, kHeight, &why)) {
            // The skip returns from SetUp, so the shader cache is not touched without a context;
            // TearDown still runs.
            GTEST_SKIP() << "no headless GL: " << why;
        }
        CCShaderCache::sharedShaderCache();
    }
    void TearDown() override
    {
        // Pooled objects go first, while the shader cache and the context they may need still
        // exist.
        inputtest::drainPool();
        CCShaderCache::purgeSharedShaderCache();
        gl.close();
        PoolTest::TearDown();
    }
    inputtest::OffscreenGL gl;
};

// The corner colour as the layer defines it, worked out here in double
// precision from the same rule: E + (S - E) * t.
struct Corner {
    int x, y;
    // Weight of the start colour: 1 gives the start colour, 0 the end colour.
    double t;
};

// The vector must not be zero, as it is divided by its length. Compression scales it until |ux| +
// |uy| is the square root of 2, so t spans exactly 0 to 1 over the corners. For (0, -1) that gives
// t = 0 at y = 0 and 1 at the last row; uncompressed, about 0.146 and 0.854.
std::vector<Corner> corners(double ux, double uy, bool compressed)
{
    const double c = std::sqrt(2.0);
    double h = std::sqrt(ux * ux + uy * uy);
    ux /= h;
    uy /= h;
    if (compressed) {
        double k = (1.0 / (std::fabs(ux) + std::fabs(uy))) * c;
        ux *= k;
        uy *= k;
    }
    return {
        {0, 0, (c + ux + uy) / (2 * c)},
        {kWidth - 1, 0, (c - ux + uy) / (2 * c)},
        {0, kHeight - 1, (c + ux - uy) / (2 * c)},
        {kWidth - 1, kHeight - 1, (c - ux - uy) / (2 * c)},
    };
}

TEST_F(LayerRenderTest, GradientCornersMatchTheirComputedColours)
{
    struct Case {
        const char* name;
        ccColor4B start, end;
        float vx, vy;
        bool compressed;
    };
    const Case cases[] = {
        {"red to blue, down, compressed", ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), 0, -1, true},
        {"red to blue, down, plain", ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), 0, -1, false},
        {"green to white, diagonal", ccc4(0, 200, 0, 255), ccc4(255, 255, 255, 255), 1, 1, false},
        {"grey to orange, sideways, compressed", ccc4(40, 40, 40, 255), ccc4(255, 128, 0, 255), -3, 0.5f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        CCLayerGradient* g = CCLayerGradient::create(k.start, k.end, CCPointMake(k.vx, k.vy));
        ASSERT_NE(g, nullptr);
        g->setCompressedInterpolation(k.compressed);
        g->setContentSize(CCSizeMake(kWidth, kHeight));
        g->draw();
        std::vector<uint8_t> px = gl.read();
        for (const Corner& c : corners(k.vx, k.vy, k.compressed)) {
            const uint8_t* p = gl.at(px, c.x, c.y);
            const double s[3] = {k.start.r / 255.0, k.start.g / 255.0, k.start.b / 255.0};
            const double e[3] = {k.end.r / 255.0, k.end.g / 255.0, k.end.b / 255.0};
            for (int ch = 0; ch < 3; ++ch) {
                double want = (e[ch] + (s[ch] - e[ch]) * c.t) * 255.0;
                // One level of tolerance covers 8-bit rounding and the pixel centre lying half a
                // pixel inside the corner, about 0.2 of a level across the width.
                EXPECT_NEAR(p[ch], want, 1.0) << "corner (" << c.x << "," << c.y << ") channel " << ch;
            }
        }
    }
}

TEST_F(LayerRenderTest, ColourLayerFillsItsRectangleOnly)
{
    CCLayerColor* l = CCLayerColor::create(ccc4(255, 0, 0, 128), 100, 50);
    ASSERT_NE(l, nullptr);
    l->draw();
    std::vector<uint8_t> px = gl.read();
    // Half-transparent red over black.
    EXPECT_NEAR(gl.at(px, 10, 10)[0], 128, 1);
    EXPECT_EQ(gl.at(px, 10, 10)[1], 0);
    // These two points lie just outside the 100 by 50 layer, one past its width and one past its
    // height.
    EXPECT_EQ(gl.at(px, 150, 10)[0], 0);
    EXPECT_EQ(gl.at(px, 10, 60)[0], 0);
}

}  // namespace
