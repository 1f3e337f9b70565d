/*
 * Compares the point, size and rectangle operations with results worked out by hand. Exact
 * comparison is used where floats can hold the result, and a tolerance where rounding or
 * trigonometry comes in. Repetitive checks are tables of cases run in a loop. Division by zero
 * depends on a process-wide flavour, so the variant that stops the program runs inside death
 * tests.
 */
#include "TestAngles.h"
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <type_traits>

#include "FlavourLogCapture.h"
#include "cocoa/CCGeometry.h"

USING_NS_CC;

namespace {
const float kEps = 1.1920928955078125e-07f;  // 2^-23
}  // namespace

TEST(Geometry, ValuesArePlainAndZeroConstantsAreZero) {
    static_assert(std::is_trivially_copyable<CCPoint>::value, "copied as bytes");
    static_assert(std::is_trivially_copyable<CCRect>::value, "copied as bytes");
    // Two 4-byte floats make 8, and a rectangle of one point and one size makes 16. A virtual
    // method or an extra field would stop the build here.
    static_assert(sizeof(CCPoint) == 8 && sizeof(CCSize) == 8 && sizeof(CCRect) == 16, "layout");
    EXPECT_EQ(CCPointZero.x, 0.0f);
    EXPECT_EQ(CCPointZero.y, 0.0f);
    EXPECT_EQ(CCSizeZero.width, 0.0f);
    EXPECT_EQ(CCSizeZero.height, 0.0f);
    EXPECT_TRUE(CCRectZero.equals(CCRect(0, 0, 0, 0)));
    EXPECT_EQ(kEps, FLT_EPSILON);
}

TEST(Geometry, PointSizeConversionsAndAssignment) {
    // Width goes with x and height with y, in construction and in assignment, both ways.
    CCPoint p(CCSize(3, 4));
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 4.0f);
    CCSize s(CCPoint(5, 6));
    EXPECT_EQ(s.width, 5.0f);
    EXPECT_EQ(s.height, 6.0f);
    p = CCSize(7, 8);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 8.0f);
    s = CCPoint(9, 10);
    EXPECT_EQ(s.width, 9.0f);
    EXPECT_EQ(s.height, 10.0f);
    CCRect r(1, 2, -3, -4);  // never normalised
    EXPECT_EQ(r.size.width, -3.0f);
    EXPECT_EQ(r.size.height, -4.0f);
}

TEST(Geometry, PointArithmeticExact) {
    // These values are sums of powers of two, so sums, products and halves of them carry no
    // rounding error.
    const CCPoint a(1.5f, -2.0f), b(0.25f, 4.0f);
    // getPerp() maps (x, y) to (-y, x) and getRPerp() to (y, -x). rotate() multiplies as complex
    // numbers, so (1, 2) by (3, 4) is (-5, 10); unrotate() uses the conjugate and gives (11, 2). A
    // zero vector normalizes to (1, 0), not to NaN. Projecting (2, 0) onto (1, 1) scales it by 2 /
    // 2 = 1.
    struct Case { CCPoint got; float x, y; } cases[] = {
        {a + b, 1.75f, 2.0f},   {a - b, 1.25f, -6.0f},  {-a, -1.5f, 2.0f},
        {a * 2.0f, 3.0f, -4.0f}, {a / 2.0f, 0.75f, -1.0f}, {a.getPerp(), 2.0f, 1.5f},
        {a.getRPerp(), -2.0f, -1.5f},
        {CCPoint(1, 2).rotate(CCPoint(3, 4)), 1 * 3 - 2 * 4, 1 * 4 + 2 * 3},
        {CCPoint(1, 2).unrotate(CCPoint(3, 4)), 1 * 3 + 2 * 4, 2 * 3 - 1 * 4},
        {CCPoint(3, 4).normalize(), 0.6f, 0.8f},
        {CCPoint(0, 0).normalize(), 1.0f, 0.0f},
        {CCPoint(0, 0).lerp(CCPoint(10, 20), 0.25f), 2.5f, 5.0f},
        {CCPoint(2, 0).project(CCPoint(1, 1)), 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        // Allows a few units in the last place, which 0.6 and 0.8 need because floats cannot hold
        // them exactly.
        EXPECT_FLOAT_EQ(c.got.x, c.x);
        EXPECT_FLOAT_EQ(c.got.y, c.y);
    }
    EXPECT_EQ(CCPoint(3, 4).getLength(), 5.0f);
    EXPECT_EQ(CCPoint(3, 4).getLengthSq(), 25.0f);
    EXPECT_EQ(CCPoint(4, 6).getDistance(CCPoint(1, 2)), 5.0f);
    EXPECT_EQ(CCPoint(4, 6).getDistanceSq(CCPoint(1, 2)), 25.0f);
    // 0.375 - 8 = -7.625, and the cross product below is 6 + 0.5 = 6.5.
    EXPECT_EQ(a.dot(b), 1.5f * 0.25f + -2.0f * 4.0f);
    EXPECT_EQ(a.cross(b), 1.5f * 4.0f - -2.0f * 0.25f);
    EXPECT_EQ(CCPoint(0, 1).getAngle(), atan2f(1, 0));
}

TEST(Geometry, EqualsIsStrictAtEpsilon) {
    const CCPoint p(1.0f, 1.0f);
    // The difference has to be below epsilon; exactly epsilon already counts as different.
    EXPECT_FALSE(p.equals(CCPoint(1.0f + kEps, 1.0f)));
    EXPECT_TRUE(p.equals(CCPoint(1.0f + kEps / 2, 1.0f)));  // rounds onto 1 or just above
    EXPECT_FALSE(CCPoint(0, 0).equals(CCPoint(0, kEps)));
    // Near zero half an epsilon is a float of its own, so this pair really differs and still
    // counts as equal.
    EXPECT_TRUE(CCPoint(0, 0).equals(CCPoint(0, kEps / 2)));
    EXPECT_FALSE(CCSize(0, 0).equals(CCSize(kEps, 0)));
    EXPECT_TRUE(CCSize(0, 0).equals(CCSize(0, kEps / 2)));
    // Floats just above 4 are 2^-21 apart, so an added 2^-23 is lost before the comparison. The
    // tolerance is absolute, and for larger values it comes down to exact equality.
    EXPECT_TRUE(CCRect(1, 2, 3, 4).equals(CCRect(1, 2, 3, 4 + kEps)));  // rounds to 4
    EXPECT_FALSE(CCRect(0, 0, 0, 0).equals(CCRect(0, 0, 0, kEps)));
}

TEST(Geometry, FuzzyEqualsBoundsInclusive) {
    const CCPoint p(1.0f, 2.0f);
    EXPECT_TRUE(p.fuzzyEquals(CCPoint(1.0f, 2.0f), 0.0f));
    // nextafter gives the closest float above 1, so a variance of 0 accepts identical values only.
    EXPECT_FALSE(p.fuzzyEquals(CCPoint(std::nextafter(1.0f, 2.0f), 2.0f), 0.0f));
    EXPECT_TRUE(p.fuzzyEquals(CCPoint(1.5f, 2.0f), 0.5f));  // on x + var
    // Both coordinates lie on the lower bound: 1 - 0.5 and 2 - 0.5.
    EXPECT_TRUE(p.fuzzyEquals(CCPoint(0.5f, 1.5f), 0.5f));
    // x is on its bound but y is past 2.5; both axes have to fit.
    EXPECT_FALSE(p.fuzzyEquals(CCPoint(1.5f, 2.6f), 0.5f));
}

TEST(Geometry, SignedAngle) {
    EXPECT_EQ(CCPoint(1, 1).getAngle(CCPoint(2, 2)), 0.0f);  // parallel: snapped
    EXPECT_EQ(CCPoint(3, 0).getAngle(CCPoint(0.5f, 0)), 0.0f);
    // Opposite vectors may come out as plus or minus pi, so only the size is compared.
    EXPECT_NEAR(std::fabs(CCPoint(1, 0).getAngle(CCPoint(-1, 0))), kPi, 1e-6);
    // The angle runs from this vector to the argument, with counterclockwise positive.
    EXPECT_NEAR(CCPoint(1, 0).getAngle(CCPoint(0, 1)), kPi / 2, 1e-6);
    EXPECT_NEAR(CCPoint(1, 0).getAngle(CCPoint(0, -1)), -kPi / 2, 1e-6);
    // A zero vector on either side counts as (1, 0).
    EXPECT_NEAR(CCPoint(0, 0).getAngle(CCPoint(0, 1)), kPi / 2, 1e-6);
    // The zero argument stands for (1, 0), which lies a quarter turn clockwise from (0, 1).
    EXPECT_NEAR(CCPoint(0, 1).getAngle(CCPoint(0, 0)), -kPi / 2, 1e-6);
}

TEST(Geometry, ProjectOntoZeroIsNaN) {
    // The scale is the dot product over the squared length, here 0 / 0, and the NaN spreads to
    // both coordinates. Callers have to rule out a zero target themselves.
    const CCPoint r = CCPoint(1, 2).project(CCPoint(0, 0));
    EXPECT_TRUE(std::isnan(r.x));
    EXPECT_TRUE(std::isnan(r.y));
}

TEST(Geometry, RotateByAngleAndForAngle) {
    const CCPoint r = CCPoint(1, 0).rotateByAngle(CCPoint(0, 0), kPi / 2);
    EXPECT_NEAR(r.x, 0.0f, 1e-6);
    EXPECT_NEAR(r.y, 1.0f, 1e-6);
    // Relative to the pivot (1, 1) the point is (1, 0). Half a turn makes that (-1, 0), and adding
    // the pivot back gives (0, 1).
    const CCPoint r2 = CCPoint(2, 1).rotateByAngle(CCPoint(1, 1), kPi);
    EXPECT_NEAR(r2.x, 0.0f, 1e-6);
    EXPECT_NEAR(r2.y, 1.0f, 1e-6);
    EXPECT_EQ(CCPoint::forAngle(0.3f).x, cosf(0.3f));
    EXPECT_EQ(CCPoint::forAngle(0.3f).y, sinf(0.3f));
}

TEST(Geometry, DivisionByZero) {
    {
        // The application's flavour carries the division out.
        LogCapture log(false);
        const CCPoint p = CCPoint(1, -1) / 0.0f;
        EXPECT_TRUE(std::isinf(p.x) && p.x > 0);
        EXPECT_TRUE(std::isinf(p.y) && p.y < 0);
        // 0 / 0 has no value and gives NaN, while 1 / 0 gives infinity.
        const CCSize s = CCSize(0, 1) / 0.0f;
        EXPECT_TRUE(std::isnan(s.width));
        EXPECT_TRUE(std::isinf(s.height));
    }
    // The plug-in's flavour reports an assertion failure and stops.
    EXPECT_DEATH(
        {
            talvo2d::setPluginFlavour(true);
            CCPoint p = CCPoint(1, 1) / 0.0f;
            (void)p;
        },
        "CCPoint division by 0.");
    // The block runs in a child process, so the flavour set inside it does not reach the tests
    // that follow. The text is a pattern matched against the child's error output.
    EXPECT_DEATH(
        {
            talvo2d::setPluginFlavour(true);
            CCSize s = CCSize(1, 1) / 0.0f;
            (void)s;
        },
        "CCSize division by 0.");
}

TEST(Geometry, RectEdges) {
    // The right edge is 1 + 3 = 4 and the top is 2 + 5 = 7; the middles are 1 + 1.5 and 2 + 2.5.
    const CCRect r(1, 2, 3, 5);
    EXPECT_EQ(r.getMinX(), 1.0f);
    EXPECT_EQ(r.getMaxX(), 4.0f);
    EXPECT_EQ(r.getMidX(), 2.5f);
    EXPECT_EQ(r.getMinY(), 2.0f);
    EXPECT_EQ(r.getMaxY(), 7.0f);
    EXPECT_EQ(r.getMidY(), 4.5f);
}

TEST(Geometry, ContainsPointTable) {
    // Both bounds are inclusive on each axis. With a width of -5 the range runs from 10 to 5, and
    // no x is at least 10 and at most 5 at once, so even the origin is outside.
    struct Case { CCRect r; CCPoint p; bool inside; } cases[] = {
        {CCRect(0, 0, 10, 10), CCPoint(5, 5), true},
        {CCRect(0, 0, 10, 10), CCPoint(10, 10), true},   // right/top edges belong
        {CCRect(0, 0, 10, 10), CCPoint(0, 0), true},
        {CCRect(0, 0, 10, 10), CCPoint(10.001f, 5), false},
        {CCRect(0, 0, 10, 10), CCPoint(5, -0.001f), false},
        {CCRect(3, 4, 0, 0), CCPoint(3, 4), true},       // an empty rect holds its origin
        {CCRect(3, 4, 0, 0), CCPoint(3, 4.001f), false},
        {CCRect(10, 0, -5, 10), CCPoint(7, 5), false},   // negative width: nothing
        {CCRect(10, 0, -5, 10), CCPoint(10, 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // Comparisons with NaN are false, so the point fails the "inside" conditions. Rewriting them
    // as a negated "outside" test would let it in.
    EXPECT_FALSE(CCRect(0, 0, 10, 10).containsPoint(CCPoint(NAN, 5)));
}

TEST(Geometry, IntersectsRectTable) {
    // Touching counts as a hit, even at a single corner, while a gap of 0.001 does not. An overlap
    // on one axis is not enough: the fifth pair overlaps in x but starts at y = 11, above the top
    // edge at 10.
    struct Case { CCRect a, b; bool hit; } cases[] = {
        {CCRect(0, 0, 10, 10), CCRect(10, 0, 5, 5), true},  // shared edge
        {CCRect(0, 0, 10, 10), CCRect(10.001f, 0, 5, 5), false},
        {CCRect(0, 0, 10, 10), CCRect(10, 10, 5, 5), true},  // shared corner
        {CCRect(0, 0, 10, 10), CCRect(2, 2, 2, 2), true},    // inside
        {CCRect(0, 0, 10, 10), CCRect(-5, 11, 20, 2), false},
        {CCRect(0, 0, 10, 10), CCRect(-5, -5, 20, 20), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.hit);
        // The answer must not depend on which rectangle is asked.
        EXPECT_EQ(c.b.intersectsRect(c.a), c.hit);
    }
}

TEST(Geometry, Makers) {
    EXPECT_TRUE(CCPointMake(1, 2).equals(CCPoint(1, 2)));
    EXPECT_TRUE(CCSizeMake(3, 4).equals(CCSize(3, 4)));
    EXPECT_TRUE(CCRectMake(1, 2, 3, 4).equals(CCRect(1, 2, 3, 4)));
}
