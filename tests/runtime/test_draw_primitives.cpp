/*
 * Draws with the immediate-mode primitives into a 256 by 256 target and judges the result in two
 * ways: by how far the global draw counter moved and by the pixels read back. One test compares a
 * whole scene with a stored picture, one passes counts and pointers that must leave no trace, and
 * one follows the colour that carries over from call to call. Colour and point size outlive a
 * call, so the fixture sets both before each test and frees the primitives' state after it.
 */
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "RenderTestSupport.h"
#include "actions/CCPointArray.h"
#include "ccMacros.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "shaders/CCShaderCache.h"

using namespace talvo2d;

namespace {

class DrawPrimitivesTest : public inputtest::RenderPoolTest {
protected:
    DrawPrimitivesTest() : RenderPoolTest(256, 256) {}
    void SetUp() override
    {
        RenderPoolTest::SetUp();
        ccDrawColor4B(255, 255, 255, 255);
        ccPointSize(1);
    }
    void TearDown() override
    {
        // Comes before the base class tears down, so the primitives let go of their state while
        // the render fixture still exists.
        ccDrawFree();
        RenderPoolTest::TearDown();
    }
};

TEST_F(DrawPrimitivesTest, EveryPrimitiveDrawsIntoTheGolden)
{
    // The counter is global, so only the difference from this starting value counts: 4 draws for
    // the outlined rectangle and 13 for the other calls make 17.
    unsigned int draws = g_uNumberOfDraws;

    ccDrawColor4B(255, 0, 0, 255);
    ccPointSize(4);
    ccDrawPoint(CCPointMake(10, 10));
    CCPoint pts[] = {CCPointMake(20, 10), CCPointMake(30, 10), CCPointMake(40, 10)};
    ccDrawPoints(pts, 3);

    ccDrawColor4B(0, 255, 0, 255);
    ccDrawLine(CCPointMake(10, 30), CCPointMake(120, 60));
    ccDrawRect(CCPointMake(140, 10), CCPointMake(240, 60));
    ccDrawSolidRect(CCPointMake(150, 20), CCPointMake(180, 40), ccc4f(0, 0, 1, 1));

    ccDrawColor4F(1, 1, 0, 1);
    CCPoint poly[] = {CCPointMake(10, 80), CCPointMake(60, 80), CCPointMake(35, 120)};
    ccDrawPoly(poly, 3, true);
    CCPoint open[] = {CCPointMake(70, 80), CCPointMake(120, 80), CCPointMake(95, 120)};
    ccDrawPoly(open, 3, false);
    CCPoint solid[] = {CCPointMake(140, 80), CCPointMake(200, 80), CCPointMake(200, 120), CCPointMake(140, 120)};
    ccDrawSolidPoly(solid, 4, ccc4f(1, 0, 1, 1));

    ccDrawColor4B(0, 255, 255, 255);
    ccDrawCircle(CCPointMake(40, 170), 25, 0, 24, true);
    ccDrawCircle(CCPointMake(110, 170), 25, 0.5f, 12, false, 1.5f, 0.6f);

    ccDrawColor4B(255, 128, 0, 255);
    ccDrawQuadBezier(CCPointMake(150, 140), CCPointMake(190, 220), CCPointMake(240, 140), 16);
    ccDrawCubicBezier(CCPointMake(10, 200), CCPointMake(40, 250), CCPointMake(80, 190), CCPointMake(120, 245), 24);

    CCPointArray* spline = CCPointArray::create(4);
    spline->addControlPoint(CCPointMake(140, 230));
    spline->addControlPoint(CCPointMake(170, 250));
    spline->addControlPoint(CCPointMake(200, 225));
    spline->addControlPoint(CCPointMake(245, 250));
    ccDrawColor4B(255, 255, 255, 255);
    ccDrawCardinalSpline(spline, 0.2f, 30);
    ccDrawColor4B(128, 128, 255, 255);
    ccDrawCatmullRom(spline, 30);

    // ccDrawRect counts four draws, every other primitive one.
    EXPECT_EQ(g_uNumberOfDraws - draws, 17u);
    // Tolerance: 8 levels per channel on up to 40 pixels (line and point
    // rasterisation differs in rounding at the edges between GL drivers).
    EXPECT_TRUE(talvotest::matchesGolden(gl.read(), talvotest::goldenPath("primitives.png"), talvotest::Tolerance{8, 40}));
}

TEST_F(DrawPrimitivesTest, EmptyOrOversizedCountsDrawNothing)
{
    unsigned int draws = g_uNumberOfDraws;
    CCPoint pts[] = {CCPointMake(1, 1)};
    ccDrawPoints(pts, 0);
    ccDrawPoints(nullptr, 5);
    ccDrawPoly(pts, 0, true);
    ccDrawSolidPoly(pts, 0, ccc4f(1, 1, 1, 1));
    ccDrawCircle(CCPointMake(50, 50), 10, 0, 0, true);
    ccDrawQuadBezier(CCPointMake(0, 0), CCPointMake(1, 1), CCPointMake(2, 2), 0);
    ccDrawCubicBezier(CCPointMake(0, 0), CCPointMake(1, 1), CCPointMake(2, 2), CCPointMake(3, 3), 0);
    // The largest 32-bit count: adding a single vertex to it would wrap round to 0, so this case
    // stands for counts whose buffer size cannot be worked out.
    ccDrawCircle(CCPointMake(50, 50), 10, 0, 0xFFFFFFFFu, true);
    ccDrawCardinalSpline(nullptr, 0.5f, 10);
    CCPointArray* empty = CCPointArray::create(1);
    ccDrawCatmullRom(empty, 10);
    EXPECT_EQ(g_uNumberOfDraws, draws);
    talvotest::Image px = gl.read();
    // Steps four bytes per pixel and checks red alone. That is enough here, because the fixture's
    // colour and the polygon's fill are both white, so a stray draw would leave red above 0.
    for (size_t i = 0; i < px.pixels.size(); i += 4) {
        ASSERT_EQ(px.pixels[i], 0);
    }
}

TEST_F(DrawPrimitivesTest, SolidPolyKeepsTheCurrentColourAndFreeLooksUpAgain)
{
    ccDrawColor4B(255, 128, 0, 255);
    ccDrawSolidRect(CCPointMake(0, 0), CCPointMake(10, 10), ccc4f(0, 0, 1, 1));
    // A height of 5.5 is the centre of pixel row 5, so the line falls squarely into the row read
    // below.
    ccDrawLine(CCPointMake(20, 5.5f), CCPointMake(60, 5.5f));
    talvotest::Image px = gl.read();
    EXPECT_EQ(talvotest::atGL(px, 5, 5)[2], 255);
    EXPECT_EQ(talvotest::atGL(px, 40, 5)[0], 255);
    EXPECT_NEAR(talvotest::atGL(px, 40, 5)[1], 128, 1);
    ccDrawFree();
    // Nothing was drawn on row 50 before, so red 255 there has to come from a line drawn after the
    // free.
    ccDrawLine(CCPointMake(20, 50.5f), CCPointMake(60, 50.5f));
    px = gl.read();
    EXPECT_EQ(talvotest::atGL(px, 40, 50)[0], 255);
}

}  // namespace
