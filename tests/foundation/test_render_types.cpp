#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "ccTypes.h"
#include "support/CCVertex.h"
#include "support/ccUtils.h"

USING_NS_CC;

TEST(RenderTypes, LayoutIsPackedInFieldOrder) {
    EXPECT_EQ(offsetof(ccV3F_C4B_T2F, colors), 12u);
    EXPECT_EQ(offsetof(ccV3F_C4B_T2F, texCoords), 16u);
    EXPECT_EQ(offsetof(ccV2F_C4B_T2F, colors), 8u);
    EXPECT_EQ(offsetof(ccV2F_C4B_T2F, texCoords), 12u);
    EXPECT_EQ(offsetof(ccPointSprite, color), 8u);
    EXPECT_EQ(offsetof(ccPointSprite, size), 12u);
    // Corner orders belong to the types.
    EXPECT_EQ(offsetof(ccV3F_C4B_T2F_Quad, tl), 0u);
    EXPECT_EQ(offsetof(ccV3F_C4B_T2F_Quad, bl), 24u);
    EXPECT_EQ(offsetof(ccV3F_C4B_T2F_Quad, tr), 48u);
    EXPECT_EQ(offsetof(ccQuad2, tr), 8u);
    EXPECT_EQ(offsetof(ccQuad3, br), 12u);
    EXPECT_EQ(offsetof(ccT2F_Quad, tl), 16u);
    ccAnimationFrameData frame;
    EXPECT_EQ(frame.size.width, 0.0f);
    EXPECT_EQ(frame.size.height, 0.0f);
}

TEST(RenderTypes, ConstructionAndComparison) {
    const ccColor3B c = ccc3(1, 2, 3);
    EXPECT_TRUE(ccc3BEqual(c, ccc3(1, 2, 3)));
    EXPECT_FALSE(ccc3BEqual(c, ccc3(1, 2, 4)));
    EXPECT_TRUE(ccc3BEqual(ccWHITE, ccc3(255, 255, 255)));
    EXPECT_TRUE(ccc3BEqual(ccBLACK, ccc3(0, 0, 0)));
    const ccColor4B c4 = ccc4(1, 2, 3, 4);
    EXPECT_EQ(c4.a, 4);
    EXPECT_EQ(vertex2(1, 2).y, 2.0f);
    EXPECT_EQ(vertex3(1, 2, 3).z, 3.0f);
    EXPECT_EQ(tex2(0.5f, 0.25f).v, 0.25f);
    EXPECT_TRUE(ccc4FEqual(ccc4f(0, 1, 0.5f, 1), ccc4f(-0.0f, 1, 0.5f, 1)));
    EXPECT_FALSE(ccc4FEqual(ccc4f(0, 1, 0.5f, 1), ccc4f(0, 1, std::nextafter(0.5f, 1.0f), 1)));
    ccBlendFunc blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(blend.src, (GLenum)GL_SRC_ALPHA);
}

TEST(RenderTypes, ColourConversions) {
    const ccColor4B b = ccc4BFromccc4F(ccc4f(1, 0.5f, 0, 0.999f));
    EXPECT_EQ(b.r, 255);
    EXPECT_EQ(b.g, 127);
    EXPECT_EQ(b.b, 0);
    EXPECT_EQ(b.a, 254);
    // Outside 0-1 the byte wraps; NaN and huge values have fixed results.
    const ccColor4B w = ccc4BFromccc4F(ccc4f(2, -1.0f / 255, NAN, 1e30f));
    EXPECT_EQ(w.r, 254);  // 510 & 255
    EXPECT_EQ(w.g, 255);  // -1 & 255
    EXPECT_EQ(w.b, 0);
    EXPECT_EQ(w.a, 255);  // saturated to 2^31 - 1, low byte 255

    const ccColor4F f = ccc4FFromccc4B(ccc4(255, 0, 51, 255));
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    EXPECT_EQ(f.g, 0.0f);
    EXPECT_FLOAT_EQ(f.b, 0.2f);
    EXPECT_FLOAT_EQ(f.a, 1.0f);
    EXPECT_EQ(ccc4FFromccc3B(ccc3(10, 20, 30)).a, 1.0f);
    EXPECT_EQ(ccc4FFromccc3B(ccc3(0, 0, 0)).a, 1.0f);
    EXPECT_EQ(ccc4FFromccc3B(ccc3(51, 0, 0)).r, 51 / 255.f);
}

TEST(RenderTypes, NextPOT) {
    struct Case { unsigned long in, out; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {1025, 2048}, {4096, 4096}, {4097, 8192},
        {0x80000000ul, 0x80000000ul}, {0x80000001ul, 0x100000000ul}, {0x100000000ul, 0x100000000ul},
    };
    for (const auto& c : cases) EXPECT_EQ(ccNextPOT(c.in), c.out) << c.in;
}

TEST(RenderTypes, VertexLineIntersect) {
    float T = -3;
    EXPECT_TRUE(ccVertexLineIntersect(0, 0, 2, 0, 1, -1, 1, 1, &T));
    EXPECT_FLOAT_EQ(T, 0.5f);
    T = -3;
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 2, 0, 0, 1, 2, 1, &T));  // parallel
    EXPECT_EQ(T, -3);
    EXPECT_FALSE(ccVertexLineIntersect(1, 1, 1, 1, 0, 1, 2, 1, &T));  // A equals B
    EXPECT_EQ(T, -3);
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 2, 0, 3, 3, 3, 3, &T));  // C equals D
    EXPECT_EQ(T, -3);
}

namespace {
void expectVertex(const ccVertex2F& v, float x, float y, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}
}  // namespace

TEST(RenderTypes, LineToPolygonStraight) {
    CCPoint one[] = {CCPoint(5, 5)};
    ccVertex2F untouched[2] = {{7, 7}, {7, 7}};
    ccVertexLineToPolygon(one, 2, untouched, 0, 1);
    EXPECT_EQ(untouched[0].x, 7);
    EXPECT_EQ(untouched[1].y, 7);

    CCPoint two[] = {CCPoint(0, 0), CCPoint(10, 0)};
    ccVertex2F v[4];
    ccVertexLineToPolygon(two, 2, v, 0, 2);
    expectVertex(v[0], 0, -1, 0);
    expectVertex(v[1], 0, 1, 0);
    expectVertex(v[2], 10, -1, 0);
    expectVertex(v[3], 10, 1, 0);

    CCPoint three[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(20, 0)};
    ccVertex2F s[6];
    ccVertexLineToPolygon(three, 4, s, 0, 3);
    // Middle pair on the perpendicular through the middle point, two away.
    EXPECT_NEAR(s[2].x, 10, 1e-5);
    EXPECT_NEAR(s[3].x, 10, 1e-5);
    EXPECT_NEAR(std::fabs(s[2].y), 2, 1e-5);
    EXPECT_NEAR(s[2].y, -s[3].y, 1e-5);
}

TEST(RenderTypes, LineToPolygonTurns) {
    // A right-angle turn (between 70 and 170 degrees): offset along the
    // bisector of the two segments.
    CCPoint corner[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(10, 10)};
    ccVertex2F v[6];
    ccVertexLineToPolygon(corner, 2, v, 0, 3);
    const float h = std::sqrt(0.5f);
    const float dx = v[2].x - 10, dy = v[2].y;
    EXPECT_NEAR(std::fabs(dx), h, 1e-5);
    EXPECT_NEAR(std::fabs(dy), h, 1e-5);
    EXPECT_NEAR(dx, -dy, 1e-5);  // along (-1, 1) or (1, -1)

    // A hairpin (below 70 degrees): perpendicular to the bisector.
    CCPoint hairpin[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(0, 1)};
    ccVertex2F w[6];
    ccVertexLineToPolygon(hairpin, 2, w, 0, 3);
    const CCPoint a = CCPoint(-10, 0).normalize();
    const CCPoint b = CCPoint(-10, 1).normalize();
    const CCPoint bis = ((a + b) / 2).normalize();
    const CCPoint off(w[2].x - 10, w[2].y);
    EXPECT_NEAR(off.getLength(), 1.0f, 1e-5);
    EXPECT_NEAR(off.dot(bis), 0.0f, 1e-5);
}

TEST(RenderTypes, LineToPolygonUntwistsAndHonoursOffset) {
    // Points processed from offset 1 onward: only vertices 2.. are written,
    // and the untwisting starts at the previous pair.
    CCPoint pts[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(20, 0)};
    ccVertex2F v[6];
    v[0] = vertex2(0, 1);  // deliberately the twisted order for the first pair
    v[1] = vertex2(0, -1);
    ccVertexLineToPolygon(pts, 2, v, 1, 2);
    expectVertex(v[0], 0, 1, 0);
    expectVertex(v[1], 0, -1, 0);
    // The pair at the middle point already follows the first pair; the last
    // pair (parallel edges, no crossing) is swapped.
    expectVertex(v[2], 10, 1);
    expectVertex(v[3], 10, -1);
    expectVertex(v[4], 20, 1);
    expectVertex(v[5], 20, -1);
}
