/*
 * Checks the affine transform functions against values that can be worked out by hand, in the
 * convention x' = a x + c y + tx and y' = b x + d y + ty. Results that float holds exactly are
 * compared for equality; those that go through an angle or an inversion get a tolerance. The last
 * test carries a transform into a 4 x 4 GL matrix and back.
 */
#include "TestAngles.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cocoa/CCAffineTransform.h"
#include "support/TransformUtils.h"

USING_NS_CC;

namespace {

// A tolerance of 0 turns this into an exact comparison, which the translate and scale tests use.
void expectPointNear(const CCPoint& p, float x, float y, float tol = 1e-5f) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

void expectIdentityNear(const CCAffineTransform& t, float tol) {
    EXPECT_NEAR(t.a, 1, tol);
    EXPECT_NEAR(t.b, 0, tol);
    EXPECT_NEAR(t.c, 0, tol);
    EXPECT_NEAR(t.d, 1, tol);
    EXPECT_NEAR(t.tx, 0, tol);
    EXPECT_NEAR(t.ty, 0, tol);
}
}  // namespace

TEST(AffineTransform, IdentityLeavesEverythingAlone) {
    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformMakeIdentity(), CCAffineTransformIdentity));
    const CCAffineTransform id = CCAffineTransformIdentity;
    const CCPoint p = CCPointApplyAffineTransform(CCPoint(3.25f, -7.5f), id);
    EXPECT_EQ(p.x, 3.25f);
    EXPECT_EQ(p.y, -7.5f);
    const CCSize s = CCSizeApplyAffineTransform(CCSize(2, 9), id);
    EXPECT_EQ(s.width, 2.0f);
    EXPECT_EQ(s.height, 9.0f);
    const CCRect r = CCRectApplyAffineTransform(CCRect(1, 2, 3, 4), id);
    EXPECT_TRUE(r.equals(CCRect(1, 2, 3, 4)));
}

TEST(AffineTransform, MakeAndBothNames) {
    const CCAffineTransform t = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    const CCAffineTransform u = __CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(CCAffineTransformEqualToTransform(t, u));
    EXPECT_EQ(t.a, 1);
    EXPECT_EQ(t.ty, 6);
    const CCPoint p = __CCPointApplyAffineTransform(CCPoint(1, 1), t);
    EXPECT_EQ(p.x, 1 + 3 + 5.0f);
    EXPECT_EQ(p.y, 2 + 4 + 6.0f);
    // A size takes the linear part and ignores the translation: 1 + 3 = 4 and 2 + 4 = 6, without
    // the 5 and 6 that the point above received.
    const CCSize s = __CCSizeApplyAffineTransform(CCSize(1, 1), t);
    EXPECT_EQ(s.width, 4.0f);
    EXPECT_EQ(s.height, 6.0f);
}

TEST(AffineTransform, PointApplicationRoundsOnce) {
    // a x + tx with x = 1 + 2^-23, a = 1 + 2^-23: the exact product needs
    // more than 24 bits; double evaluation then a single rounding gives the
    // correctly rounded sum.
    const float e = std::ldexp(1.0f, -23);
    const CCAffineTransform t = CCAffineTransformMake(1 + e, 0, 0, 1, -1, 0);
    const CCPoint p = CCPointApplyAffineTransform(CCPoint(1 + e, 0), t);
    // The product is 1 + 2^-22 + 2^-46, which a double holds exactly, so the cast to float is the
    // one rounding in the expected value.
    EXPECT_EQ(p.x, (float)((double)(1 + e) * (1 + e) - 1));
}

TEST(AffineTransform, Rotate) {
    const CCAffineTransform t = CCAffineTransformMake(2, 3, 4, 5, 6, 7);
    // Equality can be asked for here because cos 0 is exactly 1 and sin 0 exactly 0.
    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformRotate(t, 0), t));
    // A positive angle takes the x axis to the y axis. The float kPi / 2 is not exactly a quarter
    // turn, hence the tolerance.
    const CCAffineTransform r = CCAffineTransformRotate(CCAffineTransformIdentity, kPi / 2);
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 0), r), 0, 1);
}

TEST(AffineTransform, TranslateScaleConcat) {
    const CCAffineTransform t = CCAffineTransformTranslate(CCAffineTransformIdentity, 5, 7);
    expectPointNear(CCPointApplyAffineTransform(CCPoint(0, 0), t), 5, 7, 0);
    const CCAffineTransform scaled = CCAffineTransformScale(CCAffineTransformIdentity, 2, 2);
    // The translation added last is applied to the point first, then scaled: (0, 0) goes to (5, 7)
    // and then to (10, 14).
    const CCAffineTransform moved = CCAffineTransformTranslate(scaled, 5, 7);
    expectPointNear(CCPointApplyAffineTransform(CCPoint(0, 0), moved), 10, 14, 0);

    const CCAffineTransform translate = CCAffineTransformMake(1, 0, 0, 1, 10, 0);
    // Concat applies its first argument first: 1 x 2 + 10 = 12 here, and (1 + 10) x 2 = 22 with
    // the order swapped.
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 0), CCAffineTransformConcat(scaled, translate)), 12, 0, 0);
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 0), CCAffineTransformConcat(translate, scaled)), 22, 0, 0);
}

TEST(AffineTransform, RectUnderRotation) {
    const CCAffineTransform r = CCAffineTransformRotate(CCAffineTransformIdentity, kPi / 2);
    // The result is the box around the four turned corners (0, 0), (0, 10), (-20, 0) and (-20,
    // 10), so width and height change places.
    const CCRect out = CCRectApplyAffineTransform(CCRect(0, 0, 10, 20), r);
    EXPECT_NEAR(out.origin.x, -20, 1e-4);
    EXPECT_NEAR(out.origin.y, 0, 1e-4);
    EXPECT_NEAR(out.size.width, 20, 1e-4);
    EXPECT_NEAR(out.size.height, 10, 1e-4);
    // A negative width is handled through the rectangle's accessors.
    const CCRect neg = CCRectApplyAffineTransform(CCRect(10, 0, -10, 5), CCAffineTransformIdentity);
    EXPECT_TRUE(neg.equals(CCRect(0, 0, 10, 5)));
}

TEST(AffineTransform, Invert) {
    const CCAffineTransform t = CCAffineTransformMake(2, 0.5f, -1, 3, 7, -4);
    const CCAffineTransform inv = CCAffineTransformInvert(t);
    // The order of a concat matters, so the inverse is checked from both sides. The determinant is
    // 2 x 3 - 0.5 x (-1) = 6.5.
    expectIdentityNear(CCAffineTransformConcat(t, inv), 1e-5f);
    expectIdentityNear(CCAffineTransformConcat(inv, t), 1e-5f);
    // A zero determinant is not reported: the result has entries that are not finite, and a caller
    // who may pass such a transform has to check for them.
    const CCAffineTransform singular = CCAffineTransformInvert(CCAffineTransformMake(0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(std::isfinite(singular.a));
    EXPECT_FALSE(std::isfinite(singular.tx));
}

TEST(AffineTransform, EqualityIsExact) {
    const CCAffineTransform t = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    // Pointers to members let the loop change one field at a time, so a field left out of the
    // comparison would be noticed.
    float CCAffineTransform::*fields[] = {&CCAffineTransform::a, &CCAffineTransform::b,
                                          &CCAffineTransform::c, &CCAffineTransform::d,
                                          &CCAffineTransform::tx, &CCAffineTransform::ty};
    for (auto field : fields) {
        CCAffineTransform u = t;
        u.*field = std::nextafter(u.*field, 100.0f);  // one unit in the last place
        EXPECT_FALSE(CCAffineTransformEqualToTransform(t, u));
    }
    // Fields are compared as numbers, not as bytes: -0 and 0 have different bits but count as
    // equal.
    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformMake(0, 0, 0, 0, 0, 0),
                                                  CCAffineTransformMake(-0.0f, 0, -0.0f, 0, 0, -0.0f)));
}

TEST(AffineTransform, GLMatrixRoundTrip) {
    const CCAffineTransform t = CCAffineTransformMake(1.5f, -2, 3.25f, 4, 5.125f, -6);
    float m[16];
    std::memset(m, 0x7f, sizeof(m));  // every entry must be written
    CGAffineToGL(&t, m);
    // The matrix is column by column: a and b open the first column, c and d the second, and tx
    // and ty are entries 12 and 13.
    const float want[16] = {1.5f, -2, 0, 0, 3.25f, 4, 0, 0, 0, 0, 1, 0, 5.125f, -6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], want[i]) << i;
    CCAffineTransform back = CCAffineTransformMake(9, 9, 9, 9, 9, 9);
    GLToCGAffine(m, &back);
    EXPECT_TRUE(CCAffineTransformEqualToTransform(back, t));
}
