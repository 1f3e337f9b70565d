/*
 * Draws colour and gradient layers into a 640 by 960 target and checks the pixels read back, the
 * corner values the layers compute and the shader a gradient picks. The fixture passes the target
 * size to its base; a pixel test builds a layer, calls draw() and only then takes the image with
 * gl.read(). The remaining tests read vertices, colours, opacity, blend function or shader program
 * straight from the layer. The corner test takes its expected colours from corners(), which works
 * out the blend weights apart from the layer, so the two results can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CCDirector.h"
#include "RenderTestSupport.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"

using namespace talvo2d;

namespace {

// The fixture, the layers' content size and the pixel loops share these sizes. The band test's
// figure of 48 rows per step comes from 960 rows over 20 steps, so changing the height changes
// what that test measures.
const int kWidth = 640;
const int kHeight = 960;

class LayerRenderTest : public inputtest::RenderPoolTest {
protected:
    LayerRenderTest() : RenderPoolTest(kWidth, kHeight) {}
};

// The corner colour as the layer defines it, worked out here in double
// precision from the same rule: E + (S - E) * t.
struct Corner {
    // Pixel indices, so the far corner is kWidth - 1, kHeight - 1.
    int x, y;
    // Weight of the start colour: 1 gives the pure start colour, 0 the pure end colour.
    double t;
};

// Gives the start colour's weight at the four corner pixels for direction (ux, uy), which need not
// have unit length but must not be zero, since it is divided by its length. For (0, -1)
// uncompressed, the weight is (1.414 - 1) / 2.828 = 0.146 at y = 0 and 0.854 at the top row, so
// neither end reaches its pure colour.
std::vector<Corner> corners(double ux, double uy, bool compressed)
{
    const double c = std::sqrt(2.0);
    double h = std::sqrt(ux * ux + uy * uy);
    ux /= h;
    uy /= h;
    if (compressed) {
        // Stretches the direction until |ux| + |uy| equals c, which makes the extreme corners
        // exactly 0 and 1. For (0, -1), k is 1.414, so the bottom weight becomes 0 and the top
        // weight 1.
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

// Checks the three colour channels at each corner for straight, diagonal and slanted directions.
// All colours are opaque, so alpha takes no part in the expected values.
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
        // Each case starts from a black target, so pixels left by the case before cannot pass for
        // this one's.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        CCLayerGradient* g = CCLayerGradient::create(k.start, k.end, CCPointMake(k.vx, k.vy));
        ASSERT_NE(g, nullptr);
        g->setCompressedInterpolation(k.compressed);
        g->setContentSize(CCSizeMake(kWidth, kHeight));
        g->draw();
        talvotest::Image px = gl.read();
        for (const Corner& c : corners(k.vx, k.vy, k.compressed)) {
            const talvotest::Rgba p = talvotest::atGL(px, c.x, c.y);
            const double s[3] = {k.start.r / 255.0, k.start.g / 255.0, k.start.b / 255.0};
            const double e[3] = {k.end.r / 255.0, k.end.g / 255.0, k.end.b / 255.0};
            for (int ch = 0; ch < 3; ++ch) {
                // The tolerance of one step covers rounding to 8 bits and the half pixel between a
                // pixel's centre and the true corner. Half a row out of 960 moves a 255-step
                // channel by only about 0.13.
                double want = (e[ch] + (s[ch] - e[ch]) * c.t) * 255.0;
                EXPECT_NEAR(p[ch], want, 1.0) << "corner (" << c.x << "," << c.y << ") channel " << ch;
            }
        }
    }
}

// A gentle gradient over the whole screen (20 steps of red over 960 rows)
// shows no bands: rounded alike, each row would be one colour and the
// colour would jump a whole step every 48 rows; dithered, the mean of
// each row follows the gradient.
TEST_F(LayerRenderTest, AGentleGradientShowsNoBands)
{
    // Over black, alpha 130 squeezes the 20 steps of red to about 10, so undithered bands would be
    // wider but would still jump by a whole step.
    for (GLubyte alpha : {GLubyte(255), GLubyte(130)}) {
        SCOPED_TRACE(alpha == 255 ? "opaque" : "translucent");
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        CCLayerGradient* g = CCLayerGradient::create(ccc4(20, 10, 60, alpha), ccc4(40, 20, 80, alpha));
        ASSERT_NE(g, nullptr);
        g->setContentSize(CCSizeMake(kWidth, kHeight));
        g->draw();
        talvotest::Image px = gl.read();
        // A mean is never negative, so -1 marks that there is no row before the first one to
        // compare with.
        double previous = -1, largestJump = 0;
        for (int y = 0; y < kHeight; ++y) {
            double sum = 0;
            // Averaging a row makes fractions of a step visible: 320 pixels of 20 and 320 of 21
            // give 20.5, although no single pixel can hold that value.
            for (int x = 0; x < kWidth; ++x) sum += talvotest::atGL(px, x, y)[0];
            const double mean = sum / kWidth;
            if (previous >= 0) largestJump = std::max(largestJump, std::fabs(mean - previous));
            previous = mean;
        }
        // The smooth change is about 20 / 960 = 0.02 per row and a band edge would be about 1, so
        // 0.5 separates the two clearly.
        EXPECT_LT(largestJump, 0.5);
    }
}

// Only a gradient that would show bands pays for the dither: one whose
// every point has a colour of its own, or of one colour, takes the plain
// shader; a shader set on the layer stays whatever it draws.
TEST_F(LayerRenderTest, OnlyGradientsThatWouldShowBandsAreDithered)
{
    // What counts is the number of colour steps against the number of pixels along the gradient's
    // direction. 255 steps over 200 columns need no dither even with 960 rows, as the rows lie
    // across the direction. One gentle channel is enough to need it: 30 steps of blue over 200
    // rows leave each blue value nearly 7 rows wide, though red and green change on every row.
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    CCGLProgram* plain = cache->programForKey(kCCShader_PositionColor);
    CCGLProgram* dither = cache->programForKey(kCCShader_PositionColorDither);
    const struct {
        const char* name;
        ccColor4B start, end;
        float width, height, vx, vy;
        bool dithered;
    } cases[] = {
        {"20 steps over 960 rows", ccc4(20, 10, 60, 255), ccc4(40, 20, 80, 255), 640, 960, 0, -1, true},
        {"one colour", ccc4(20, 10, 60, 255), ccc4(20, 10, 60, 255), 640, 960, 0, -1, false},
        {"255 steps over 200 rows", ccc4(0, 0, 0, 255), ccc4(255, 255, 255, 255), 640, 200, 0, -1, false},
        {"255 steps over 200 columns, 960 rows", ccc4(0, 0, 0, 255), ccc4(255, 255, 255, 255), 200, 960, 1, 0, false},
        {"one channel of three gentle", ccc4(0, 0, 0, 255), ccc4(255, 255, 30, 255), 640, 200, 0, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCLayerGradient* g = CCLayerGradient::create(c.start, c.end, CCPointMake(c.vx, c.vy));
        ASSERT_NE(g, nullptr);
        g->setContentSize(CCSizeMake(c.width, c.height));
        EXPECT_EQ(g->needsDither(), c.dithered);
        g->draw();
        // The program is compared after draw(), so the check covers the shader in place once the
        // layer has been drawn, and not just the answer from needsDither().
        EXPECT_EQ(g->getShaderProgram(), c.dithered ? dither : plain);
    }
    CCGLProgram* own = cache->programForKey(kCCShader_PositionTextureColor);
    CCLayerGradient* g = CCLayerGradient::create(ccc4(20, 10, 60, 255), ccc4(40, 20, 80, 255));
    // These are the colours of the first case, which does take the dither shader at 640 by 960, so
    // they would give the layer a reason to replace the program set here.
    g->setShaderProgram(own);
    g->draw();
    EXPECT_EQ(g->getShaderProgram(), own);
}

// Samples one point inside the 100 by 50 rectangle and two outside it. The test does no clear of
// its own, so it relies on the target being black beforehand.
TEST_F(LayerRenderTest, ColourLayerFillsItsRectangleOnly)
{
    CCLayerColor* l = CCLayerColor::create(ccc4(255, 0, 0, 128), 100, 50);
    ASSERT_NE(l, nullptr);
    l->draw();
    talvotest::Image px = gl.read();
    // Half-transparent red over black.
    EXPECT_NEAR(talvotest::atGL(px, 10, 10)[0], 128, 1);
    EXPECT_EQ(talvotest::atGL(px, 10, 10)[1], 0);
    // Each outside point is beyond one edge only: x = 150 passes the width while y stays inside,
    // and y = 60 passes the height while x stays inside.
    EXPECT_EQ(talvotest::atGL(px, 150, 10)[0], 0);
    EXPECT_EQ(talvotest::atGL(px, 10, 60)[0], 0);
}

}  // namespace

namespace {

TEST_F(LayerRenderTest, ColourLayerQuadAndBlend)
{
    CCLayerColor* l = CCLayerColor::create(ccc4(255, 0, 0, 128), 100, 50);
    ASSERT_NE(l, nullptr);
    // The corners run bottom left, bottom right, top left, top right. The pointer is kept and read
    // again after changeWidth(), so the layer must update this same array in place.
    const ccVertex2F* v = l->getSquareVertices();
    EXPECT_EQ(v[1].x, 100.0f);
    EXPECT_EQ(v[2].y, 50.0f);
    EXPECT_EQ(v[3].x, 100.0f);
    EXPECT_EQ(v[3].y, 50.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(l->getSquareColors()[i].r, 1.0f);
        // 128 / 255 = 0.50196: colours are held as fractions, while getOpacity() still reports the
        // byte.
        EXPECT_NEAR(l->getSquareColors()[i].a, 0.50196f, 1e-5);
    }
    EXPECT_EQ(l->getOpacity(), 128);
    // Only the two right-hand corners move; the height of 50 has to survive.
    l->changeWidth(30);
    EXPECT_EQ(v[1].x, 30.0f);
    EXPECT_EQ(v[3].x, 30.0f);
    EXPECT_EQ(v[3].y, 50.0f);
    l->setOpacity(10);
    EXPECT_EQ(l->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(l->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    CCLayerColor* plain = CCLayerColor::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getOpacity(), 0);
    EXPECT_EQ(plain->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
}

// The child shows its own opacity scaled by the parent's: 200 * 128 / 255 = 100.4, held as 100.
// Once the parent stops cascading, its 128 must not reach the child, which then shows its full
// 200.
TEST_F(LayerRenderTest, OpacityCascadesThroughRGBALayers)
{
    CCLayerRGBA* parent = CCLayerRGBA::create();
    CCLayerColor* child = CCLayerColor::create(ccc4(0, 0, 0, 200), 10, 10);
    parent->addChild(child);
    child->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    parent->setCascadeOpacityEnabled(false);
    parent->setOpacity(128);
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
}

TEST_F(LayerRenderTest, GradientCornerValues)
{
    CCLayerGradient* g = CCLayerGradient::create();
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 4; ++i) {
        // A gradient made without arguments is opaque black at all four corners.
        EXPECT_FLOAT_EQ(g->getSquareColors()[i].r, 0.0f);
        EXPECT_FLOAT_EQ(g->getSquareColors()[i].a, 1.0f);
    }
    // Opacity 128, start 255, end 0, default compressed vector.
    CCLayerGradient* fade = CCLayerGradient::create(ccc4(255, 255, 255, 255), ccc4(255, 255, 255, 0));
    fade->setOpacity(128);
    // Corners 2 and 3 are the top edge, where the gradient starts: alpha 255 scaled by opacity 128
    // gives 0.50196. Corner 0 is at the end colour, whose alpha of 0 stays 0 under any opacity.
    EXPECT_NEAR(fade->getSquareColors()[2].a, 0.50196f, 1e-5);
    EXPECT_NEAR(fade->getSquareColors()[3].a, 0.50196f, 1e-5);
    EXPECT_NEAR(fade->getSquareColors()[0].a, 0.0f, 1e-6);
    // No direction: one plain colour.
    fade->setVector(CCPointMake(0, 0));
    // Corner 0 had alpha 0 a moment ago; with no direction it takes the start colour's alpha like
    // the top corners.
    EXPECT_NEAR(fade->getSquareColors()[0].a, 0.50196f, 1e-5);
    // A diagonal: corner 0 pure start, corner 3 pure end, 1 and 2 the mean.
    CCLayerGradient* d = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), CCPointMake(1, 1));
    // For (1, 1) the unit direction is (0.707, 0.707), whose parts already add up to 1.414, so
    // corner 0 gets weight 1 and corner 3 weight 0 even without compression.
    d->setCompressedInterpolation(false);
    EXPECT_NEAR(d->getSquareColors()[0].r, 1.0f, 1e-5);
    EXPECT_NEAR(d->getSquareColors()[3].b, 1.0f, 1e-5);
    EXPECT_NEAR(d->getSquareColors()[1].r, 0.5f, 1e-5);
    EXPECT_NEAR(d->getSquareColors()[2].b, 0.5f, 1e-5);
}

}  // namespace
