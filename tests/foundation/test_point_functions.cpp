/*
 * Checks the free ccp functions in two ways: against the matching CCPoint members over a grid of
 * sample points, and against results worked out by hand. Most comparisons are exact, since a
 * wrapper has to give the very same floats; only angles that pass through rounding get a
 * tolerance. The later tests cover functions with rules of their own, such as swapped clamp
 * bounds, zero vectors and parallel lines. No test depends on another having run first.
 */
#include "TestAngles.h"
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "support/CCPointExtension.h"

USING_NS_CC;

namespace {

// Two NaNs count as the same here, which == alone would deny, and so do 0 and -0. The label tells
// failures apart, as many calls share one loop.
void expectSame(const CCPoint& got, const CCPoint& want, const std::string& what) {
    // Bitwise: the wrappers must give exactly the member's result.
    EXPECT_TRUE((got.x == want.x || (std::isnan(got.x) && std::isnan(want.x))) &&
                (got.y == want.y || (std::isnan(got.y) && std::isnan(want.y))))
        << what << ": (" << got.x << "," << got.y << ") vs (" << want.x << "," << want.y << ")";
}
}  // namespace

TEST(PointFunctions, WrappersGiveTheMemberResults) {
    // The zero point is here for the divisions: projecting onto it gives 0/0. The point with 1e-20
    // and 3e10 mixes magnitudes so far apart that a different order of operations could change the
    // rounded result.
    const CCPoint samples[] = {CCPoint(0, 0), CCPoint(1, 0), CCPoint(-3.5f, 2.25f),
                               CCPoint(1e-20f, 3e10f), CCPoint(0.1f, -0.7f)};
    for (const CCPoint& a : samples) {
        for (const CCPoint& b : samples) {
            expectSame(ccpNeg(a), -a, "neg");
            expectSame(ccpAdd(a, b), a + b, "add");
            expectSame(ccpSub(a, b), a - b, "sub");
            expectSame(ccpMult(a, 1.7f), a * 1.7f, "mult");
            expectSame(ccpMidpoint(a, b), (a + b) / 2.0f, "midpoint");
            EXPECT_EQ(ccpDot(a, b), a.dot(b));
            EXPECT_EQ(ccpCross(a, b), a.cross(b));
            expectSame(ccpPerp(a), a.getPerp(), "perp");
            expectSame(ccpRPerp(a), a.getRPerp(), "rperp");
            expectSame(ccpProject(a, b), a.project(b), "project");
            expectSame(ccpRotate(a, b), a.rotate(b), "rotate");
            expectSame(ccpUnrotate(a, b), a.unrotate(b), "unrotate");
            EXPECT_EQ(ccpLengthSQ(a), a.getLengthSq());
            EXPECT_EQ(ccpDistanceSQ(a, b), (a - b).getLengthSq());
            EXPECT_EQ(ccpLength(a), a.getLength());
            EXPECT_EQ(ccpDistance(a, b), (a - b).getLength());
            expectSame(ccpNormalize(a), a.normalize(), "normalize");
            EXPECT_EQ(ccpToAngle(a), a.getAngle());
            expectSame(ccpLerp(a, b, 0.3f), a.lerp(b, 0.3f), "lerp");
            EXPECT_EQ(ccpFuzzyEqual(a, b, 0.5f), a.fuzzyEquals(b, 0.5f));
            // The signed angle pairs with the getAngle that takes a point; ccpToAngle above pairs
            // with the one that takes none.
            EXPECT_EQ(ccpAngleSigned(a, b), a.getAngle(b));
            expectSame(ccpRotateByAngle(a, b, 0.9f), a.rotateByAngle(b, 0.9f), "rotateByAngle");
        }
    }
    expectSame(ccpForAngle(1.25f), CCPoint::forAngle(1.25f), "forAngle");
    expectSame(ccp(1, 2), CCPoint(1, 2), "ccp");
}

TEST(PointFunctions, ExactResults) {
    // Rotate multiplies the points as complex numbers: (1+2i)(3+4i) = -5+10i. Unrotate uses the
    // conjugate: (1+2i)(3-4i) = 11+2i. In the clamp case the y bounds come as 10 and 0 and are put
    // in order first, so 20 becomes 10. Normalizing zero gives the x axis, not NaN.
    struct Case { const char* what; CCPoint got; CCPoint want; } cases[] = {
        {"midpoint", ccpMidpoint(CCPoint(0, 0), CCPoint(3, 1)), CCPoint(1.5f, 0.5f)},
        {"normalize zero", ccpNormalize(CCPoint(0, 0)), CCPoint(1, 0)},
        {"perp", ccpPerp(CCPoint(2, 3)), CCPoint(-3, 2)},
        {"rperp", ccpRPerp(CCPoint(2, 3)), CCPoint(3, -2)},
        {"fromSize", ccpFromSize(CCSize(4, 5)), CCPoint(4, 5)},
        {"compMult", ccpCompMult(CCPoint(2, 3), CCPoint(4, -5)), CCPoint(8, -15)},
        {"compOp", ccpCompOp(CCPoint(-2.5f, 3.5f), fabsf), CCPoint(2.5f, 3.5f)},
        {"clamp", ccpClamp(CCPoint(-1, 20), CCPoint(0, 10), CCPoint(10, 0)), CCPoint(0, 10)},
        {"rotate", ccpRotate(CCPoint(1, 2), CCPoint(3, 4)), CCPoint(-5, 10)},
        {"unrotate", ccpUnrotate(CCPoint(1, 2), CCPoint(3, 4)), CCPoint(11, 2)},
    };
    for (const auto& c : cases) expectSame(c.got, c.want, c.what);
    EXPECT_EQ(ccpDot(CCPoint(1, 2), CCPoint(3, 4)), 11.0f);
    EXPECT_EQ(ccpCross(CCPoint(1, 2), CCPoint(3, 4)), -2.0f);
    EXPECT_EQ(ccpLength(CCPoint(-3, 4)), 5.0f);
    EXPECT_EQ(ccpDistance(CCPoint(1, 1), CCPoint(4, 5)), 5.0f);
}

TEST(PointFunctions, CompOpCallsXFirst) {
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer. It also outlives a run, hence the clear.
    static std::string order;
    order.clear();
    auto record = [](float v) -> float {
        order += std::to_string((int)v);
        return v;
    };
    ccpCompOp(CCPoint(1, 2), record);
    // C++ leaves the order of evaluating function arguments open, so calling the operation twice
    // inside one constructor call could give "21" on some compilers.
    EXPECT_EQ(order, "12");
}

TEST(PointFunctions, Clampf) {
    // The two bounds may come in either order, and a value equal to a bound is returned as it is.
    struct Case { float value, first, second, want; } cases[] = {
        {5, 10, 0, 5},     // bounds swapped
        {-1, 0, 10, 0},    {10, 0, 10, 10}, {11, 0, 10, 10}, {3, 0, 10, 3},
        {0, 0, 10, 0},     {-20, 10, 0, 0}, {20, 10, 0, 10},
        {NAN, 0, 10, 10},  // NaN gives the upper bound
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clampf(c.value, c.first, c.second), c.want) << c.value << " " << c.first << " " << c.second;
    }
}

TEST(PointFunctions, UnsignedAngle) {
    EXPECT_EQ(ccpAngle(CCPoint(2, 3), CCPoint(2, 3)), 0.0f);
    EXPECT_EQ(ccpAngle(CCPoint(1, 0), CCPoint(5, 0)), 0.0f);
    EXPECT_NEAR(ccpAngle(CCPoint(1, 0), CCPoint(-1, 0)), kPi, 1e-6);
    // The looser tolerance is needed because the arc cosine is steep near -1: an error of 1e-7 in
    // the cosine moves the angle by about 4e-4.
    EXPECT_NEAR(ccpAngle(CCPoint(1, 1), CCPoint(-1, -1)), kPi, 1e-3);
    // A zero vector measures against the x axis.
    EXPECT_NEAR(ccpAngle(CCPoint(0, 0), CCPoint(0, 3)), kPi / 2, 1e-6);
    // Follows from normalizing zero to (1, 0), which points the same way as (3, 0).
    EXPECT_EQ(ccpAngle(CCPoint(0, 0), CCPoint(3, 0)), 0.0f);
}

TEST(PointFunctions, LineIntersect) {
    // Marker values that show whether a refused call wrote to its outputs.
    float S = -7, T = -9;
    // A equal to B: false, S and T untouched.
    EXPECT_FALSE(ccpLineIntersect(CCPoint(1, 1), CCPoint(1, 1), CCPoint(0, 0), CCPoint(1, 0), &S, &T));
    EXPECT_EQ(S, -7);
    EXPECT_EQ(T, -9);
    EXPECT_FALSE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, 2), CCPoint(2, 2), &S, &T));
    EXPECT_EQ(S, -7);

    // S is the fraction of the way from A to B, T from C to D. The diagonals cross halfway: (0,0)
    // + 0.5 * (2,2) = (1,1).
    EXPECT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(2, 2), CCPoint(0, 2), CCPoint(2, 0), &S, &T));
    EXPECT_EQ(S, 0.5f);
    EXPECT_EQ(T, 0.5f);
    expectSame(ccpIntersectPoint(CCPoint(0, 0), CCPoint(2, 2), CCPoint(0, 2), CCPoint(2, 0)), CCPoint(1, 1),
               "intersect point");

    // Parallel, distinct.
    EXPECT_FALSE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1), &S, &T));
    // The zero point also stands for "no intersection". A caller who must tell that from a
    // crossing at the origin needs ccpLineIntersect.
    expectSame(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1)), CCPointZero,
               "parallel");
    EXPECT_FALSE(ccpSegmentIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1)));

    // Coincident lines: true, S and T the raw numerators.
    EXPECT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, 0), CCPoint(3, 0), &S, &T));
    // C - A is (2, 0), parallel to both directions, so both cross products are 0. These zeros do
    // not mark a meeting point.
    EXPECT_EQ(S, 0.0f);
    EXPECT_EQ(T, 0.0f);
}

TEST(PointFunctions, SegmentIntersectEndPointsInclusive) {
    // A hit needs both S and T within 0 to 1. In the last case S is 0.5 but T is -0.5, as the
    // second segment starts above the first.
    struct Case { CCPoint a, b, c, d; bool hit; } cases[] = {
        {CCPoint(0, 0), CCPoint(2, 2), CCPoint(0, 2), CCPoint(2, 0), true},
        {CCPoint(0, 0), CCPoint(1, 0), CCPoint(1, 0), CCPoint(1, 5), true},   // S = 1, T = 0
        {CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, -1), CCPoint(0, 1), true},  // S = 0
        {CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, -1), CCPoint(2, 1), false}, // S = 2
        {CCPoint(0, 0), CCPoint(1, 0), CCPoint(0.5f, 1), CCPoint(0.5f, 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ccpSegmentIntersect(c.a, c.b, c.c, c.d), c.hit);
}

TEST(PointFunctions, UnsignedAngleOfEqualVectorsIsZeroEvenWhenTheDotRoundsAboveOne) {
    // normalize((2, 3)) dotted with itself rounds to 1.0000001.
    const CCPoint n = ccpNormalize(CCPoint(2, 3));
    // Guards the premise: if the dot product did not exceed 1, the checks below would prove
    // nothing about that case.
    ASSERT_GT(ccpDot(n, n), 1.0f);
    EXPECT_EQ(ccpAngle(CCPoint(2, 3), CCPoint(2, 3)), 0.0f);
    // Here the dot product falls just below -1, where a bare arc cosine would give NaN.
    const float opposite = ccpAngle(CCPoint(2, 3), CCPoint(-2, -3));
    EXPECT_FALSE(std::isnan(opposite));
    EXPECT_NEAR(opposite, kPi, 1e-3);
}
