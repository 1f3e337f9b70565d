/*
 * Checks the kmath matrix, plane, vector and quaternion functions against hand-computed values,
 * and against each other where two routes must agree. Matrices are stored by column, so entry c *
 * 4 + r is row r, column c, and a translation sits in entries 12 to 14. Results go through an
 * output pointer that several functions also return, with null marking a refused input. Much of
 * the checking concerns outputs that are also inputs, values at the edge of kmEpsilon, and outputs
 * that must stay untouched after a refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FlavourLogCapture.h"
#include "kmath/kmath.h"

namespace {
// A tolerance of 0 demands equal values, yet still lets -0 match 0, unlike a byte comparison.
void expectMatNear(const kmMat4& m, const float (&want)[16], float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.mat[i], want[i], tol) << "entry " << i;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

kmMat4 filled(const float (&v)[16]) {
    kmMat4 m;
    kmMat4Fill(&m, v);
    return m;
}
}  // namespace

TEST(KMath, Constants) {
    EXPECT_EQ(kmEpsilon, 0.015625f);
    // The factor is the rounded 0.017453, so 180 degrees gives about 3.14154, some 5e-5 short of
    // pi. Tests that pass degrees need tolerances that allow for this.
    EXPECT_EQ(kmDegreesToRadians(180), 180 * 0.017453f);
    EXPECT_NEAR(kmDegreesToRadians(180), 3.14154f, 1e-5);
    EXPECT_EQ(kmRadiansToDegrees(1), 57.29578f);
    EXPECT_EQ(kmSQR(-3), 9.0f);
    EXPECT_EQ(kmMin(1, 2), 1.0f);
    EXPECT_EQ(kmMax(1, 2), 2.0f);
    EXPECT_TRUE(kmAlmostEqual(1.0f, 1.015f));
    // 1.015625 - 1 is exactly kmEpsilon (1/64), and a difference equal to the epsilon already
    // counts as unequal.
    EXPECT_FALSE(kmAlmostEqual(1.0f, 1.015625f));  // strict
}

TEST(KMath, MultiplyEdgeCases) {
    const float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    kmMat4 m = filled(v), id;
    kmMat4Identity(&id);
    // The output is the left operand here. The product must not read entries it has already
    // overwritten, or later sums would mix old and new values.
    kmMat4Multiply(&m, &m, &id);
    expectMatNear(m, v, 0);
    kmMat4Multiply(&m, &id, &m);  // output is the right operand
    expectMatNear(m, v, 0);

    kmMat4 t, s, ts;
    // In the product T * S the scale acts first: the point (1, 1, 1) becomes (2, 2, 2), then moves
    // by (1, 2, 3) to (3, 4, 5). The reverse order would give (4, 6, 8).
    kmMat4Multiply(&ts, kmMat4Translation(&t, 1, 2, 3), kmMat4Scaling(&s, 2, 2, 2));
    kmVec3 p = {1, 1, 1}, out;
    kmVec3TransformCoord(&out, &p, &ts);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.y, 4.0f);
    EXPECT_EQ(out.z, 5.0f);

    // Entry (row r, column c) = sum_k a(r, k) b(k, c), column-major storage.
    kmMat4 a = filled(v), b, p2;
    kmMat4Transpose(&b, &a);
    kmMat4Multiply(&p2, &a, &b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += v[k * 4 + r] * b.mat[c * 4 + k];
            // Exact equality is fair because the entries are whole numbers up to 16: a sum is at
            // most 4 * 256 = 1024, so no float rounding occurs whatever the order of the
            // additions.
            EXPECT_EQ(p2.mat[c * 4 + r], sum);
        }
}

TEST(KMath, Inverse) {
    const float singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // a zero column
    kmMat4 in = filled(singular);
    const float marker[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // The 9s show whether a failed inverse wrote anything: a singular input must return null and
    // leave the output as it was.
    kmMat4 out = filled(marker);
    EXPECT_EQ(kmMat4Inverse(&out, &in), nullptr);
    expectMatNear(out, marker, 0);

    // Entries 2, 6, 10 and 14 form row 2, so this matrix is singular through a row where the one
    // above has an empty column.
    const float zeroRow[16] = {1, 2, 0, 4, 5, 6, 0, 8, 9, 10, 0, 12, 13, 14, 0, 16};
    in = filled(zeroRow);
    EXPECT_EQ(kmMat4Inverse(&out, &in), nullptr);

    kmMat4 t, inv, want;
    kmMat4Translation(&t, 1, 2, 3);
    EXPECT_EQ(kmMat4Inverse(&inv, &t), &inv);
    kmMat4Translation(&want, -1, -2, -3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(inv.mat[i], want.mat[i]);

    // In place.
    const float v[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1};
    // The inverse overwrites m, so a second copy of the source is kept to multiply back. The
    // determinant is 25, far from singular, which lets the product come within 1e-5 of the
    // identity.
    kmMat4 m = filled(v), copy = filled(v), prod;
    ASSERT_NE(kmMat4Inverse(&m, &m), nullptr);
    kmMat4Multiply(&prod, &copy, &m);
    expectMatNear(prod, kIdentity, 1e-5f);
}

TEST(KMath, IdentityTestsAndEquality) {
    kmMat4 id, other;
    kmMat4Identity(&id);
    EXPECT_TRUE(kmMat4IsIdentity(&id));
    kmMat4Identity(&other);
    // Negative zero equals 0 in value but differs in its bits. kmMat4IsIdentity tells them apart,
    // while kmMat4AreEqual accepts differences below kmEpsilon, so a matrix can equal the identity
    // and still fail the identity test.
    other.mat[1] = -0.0f;
    EXPECT_FALSE(kmMat4IsIdentity(&other));
    EXPECT_TRUE(kmMat4AreEqual(&other, &id));
    other.mat[3] = 0.015625f;
    EXPECT_FALSE(kmMat4AreEqual(&other, &id));
    other.mat[3] = 0.015f;
    EXPECT_TRUE(kmMat4AreEqual(&other, &id));
}

// In this flavour a broken precondition logs a line and the call returns. What the output holds
// then depends on the function: self-assignment keeps the value, and an invalid plane index leaves
// the plane alone.
TEST(KMath, PreconditionsRefusedInApplicationFlavour) {
    LogCapture log(false);
    kmMat4 m;
    kmMat4Identity(&m);
    EXPECT_EQ(kmMat4Assign(&m, &m), &m);
    EXPECT_TRUE(log.contains("Assert failed: You have tried to self-assign!!"));
    EXPECT_TRUE(kmMat4AreEqual(&m, &m));
    EXPECT_TRUE(log.contains("You are comparing the same thing!"));
    kmPlane plane = {1, 2, 3, 4};
    kmMat4ExtractPlane(&plane, &m, 6);
    EXPECT_TRUE(log.contains("Invalid plane index"));
    EXPECT_EQ(plane.a, 1);  // untouched
    // The length is 0.01, below kmEpsilon (0.015625), so the quaternion counts as too short to
    // normalise.
    kmQuaternion q = {0, 0, 0, 0.01f}, qn;
    kmQuaternionNormalize(&qn, &q);
    EXPECT_TRUE(log.contains("fabs(length) > kmEpsilon"));
    kmVec4 v = {1, 2, 3, 4};
    kmVec4Assign(&v, &v);
    EXPECT_TRUE(log.contains("pOut != pIn"));
    EXPECT_EQ(v.w, 4);
}

TEST(KMath, PreconditionsAssertInPluginFlavour) {
    // The death test runs the block in a child process, so the switch to the plugin flavour
    // doesn't leak into later tests. The message is matched against the child's error output.
    EXPECT_DEATH(
        {
            talvo2d::setPluginFlavour(true);
            kmMat4 m;
            kmMat4Identity(&m);
            kmMat4Assign(&m, &m);
        },
        "You have tried to self-assign!!");
}

TEST(KMath, Projections) {
    kmMat4 p;
    // A known byte pattern makes the output comparable after the refusals: near equal to far, a
    // zero aspect and a zero field of view would each lead to a division by zero.
    std::memset(&p, 0x55, sizeof(p));
    const kmMat4 before = p;
    EXPECT_EQ(kmMat4PerspectiveProjection(&p, 60, 1.5f, 2, 2), nullptr);
    EXPECT_EQ(kmMat4PerspectiveProjection(&p, 60, 0, 1, 2), nullptr);
    EXPECT_EQ(kmMat4PerspectiveProjection(&p, 0, 1, 1, 2), nullptr);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof(p)), 0);

    // With near 1 and far 3, entry 10 is -(3 + 1) / (3 - 1) = -2 and entry 14 is -2 * 3 * 1 / (3 -
    // 1) = -3. Entries 0 and 5 are the cotangent of 45 degrees, hence 1, with a looser tolerance
    // for the rounded degree factor.
    ASSERT_EQ(kmMat4PerspectiveProjection(&p, 90, 1, 1, 3), &p);
    EXPECT_NEAR(p.mat[0], 1, 1e-4);
    EXPECT_NEAR(p.mat[5], 1, 1e-4);
    EXPECT_EQ(p.mat[10], -2.0f);
    EXPECT_EQ(p.mat[11], -1.0f);
    EXPECT_EQ(p.mat[14], -3.0f);
    EXPECT_EQ(p.mat[15], 0.0f);

    kmMat4 o;
    kmMat4OrthographicProjection(&o, 0, 480, 0, 320, -1024, 1024);
    // The right and top edges map to 1, and z = 0 lies midway between -1024 and 1024, so it maps
    // to 0.
    kmVec3 corner = {480, 320, 0}, out;
    kmVec3TransformCoord(&out, &corner, &o);
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 1);
    EXPECT_EQ(out.z, 0);
}

TEST(KMath, LookAt) {
    kmMat4 m;
    // The eye looks down the negative z axis with y up, which is already the view space's
    // orientation. The rotation part is therefore the identity, and only the move by -5 remains.
    kmVec3 eye = {0, 0, 5}, center = {0, 0, 0}, up = {0, 1, 0};
    kmMat4LookAt(&m, &eye, &center, &up);
    const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    expectMatNear(m, want, 0);
}

TEST(KMath, Rotations) {
    kmMat4 m;
    // The zeros and the marks 7, 8 and 9 reveal which entries the builder writes. It leaves the
    // translation as the caller had it but sets entry 15 to 1, so a caller must fill entries 12 to
    // 14 itself.
    for (int i = 0; i < 16; ++i) m.mat[i] = 0;
    m.mat[12] = 7;
    m.mat[13] = 8;
    m.mat[14] = 9;
    kmMat4RotationPitchYawRoll(&m, 0.3f, 0.2f, 0.1f);
    EXPECT_EQ(m.mat[12], 7);
    EXPECT_EQ(m.mat[13], 8);
    EXPECT_EQ(m.mat[14], 9);
    EXPECT_EQ(m.mat[15], 1);
    EXPECT_EQ(m.mat[8], (float)-std::sin((double)0.2f));

    // A quarter turn about z through each builder.
    kmMat4 ax, rz, rq;
    // The axis has length 3, so the expected matrix is reached only if kmMat4RotationAxisAngle
    // normalises it.
    kmVec3 axis = {0, 0, 3};
    kmMat4RotationAxisAngle(&ax, &axis, 1.5707963f);
    kmMat4RotationZ(&rz, 1.5707963f);
    kmQuaternion q;
    kmQuaternionRotationAxis(&q, &axis, 0);  // unnormalised axis, zero angle
    EXPECT_EQ(q.w, 1);
    kmVec3 unit = {0, 0, 1};
    kmQuaternionRotationAxis(&q, &unit, 1.5707963f);
    kmMat4RotationQuaternion(&rq, &q);
    // The first column is (0, 1, 0): a quarter turn takes x to y. The second, (-1, 0, 0), takes y
    // to negative x.
    const float want[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatNear(ax, want, 1e-6f);
    expectMatNear(rz, want, 1e-6f);
    expectMatNear(rq, want, 1e-6f);
    kmMat4 rx, ry;
    kmMat4RotationX(&rx, 0.5f);
    kmMat4RotationY(&ry, 0.5f);
    EXPECT_EQ(rx.mat[6], sinf(0.5f));
    // Entry 8 is +sin here, whereas kmMat4RotationPitchYawRoll puts -sin of its second angle
    // there. The two builders turn in opposite senses about y and can't be swapped freely.
    EXPECT_EQ(ry.mat[8], sinf(0.5f));

    kmVec3 back;
    float angle = 0;
    // The axis comes back with length 1, not the 3 it was built with.
    kmMat4RotationToAxisAngle(&back, &angle, &ax);
    EXPECT_NEAR(angle, 1.5707963f, 1e-5);
    EXPECT_NEAR(back.z, 1, 1e-6);
}

TEST(KMath, RotationTranslationAndExtraction) {
    kmMat3 r = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    kmVec3 t = {10, 11, 12};
    kmMat4 m;
    kmMat4RotationTranslation(&m, &r, &t);
    // The 3x3 columns fill the upper left block, the fourth row gets zeros, and the translation
    // becomes the last column.
    const float want[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    expectMatNear(m, want, 0);
    kmMat3 back;
    kmMat4ExtractRotation(&back, &m);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof(r)), 0);
    kmVec3 right, upv, fwd;
    kmMat4GetRightVec3(&right, &m);
    kmMat4GetUpVec3(&upv, &m);
    kmMat4GetForwardVec3(&fwd, &m);
    EXPECT_NEAR(kmVec3Length(&right), 1, 1e-6);
    // The direction getters normalise columns 0, 1 and 2, so ratios are compared: 2 / 1, 6 / 4 and
    // 8 / 7. A ratio survives the scaling but says nothing about a direction's sign.
    EXPECT_NEAR(right.y / right.x, 2, 1e-5);
    EXPECT_NEAR(upv.z / upv.x, 1.5, 1e-5);
    EXPECT_NEAR(fwd.y / fwd.x, 8.0 / 7.0, 1e-5);
}

TEST(KMath, PlanesOfAnOrthographicFrustum) {
    kmMat4 o;
    // The planes of this cube lie at distance 1 from the origin with normals pointing inwards. The
    // left one, x + 1, is 0 at x = -1 and positive inside.
    kmMat4OrthographicProjection(&o, -1, 1, -1, 1, -1, 1);  // the identity but z flipped
    kmPlane pl;
    kmMat4ExtractPlane(&pl, &o, 0);  // left: x + 1 = 0 ... normalised
    EXPECT_NEAR(pl.a, 1 / std::sqrt(1.0f), 1e-6);
    EXPECT_NEAR(pl.d, 1, 1e-6);
    kmMat4ExtractPlane(&pl, &o, 3);  // top: -y + 1
    EXPECT_NEAR(pl.b, -1, 1e-6);
    EXPECT_NEAR(pl.d, 1, 1e-6);
    kmMat4ExtractPlane(&pl, &o, 4);  // near: row4 + row3 = (0, 0, -1, 1)
    EXPECT_NEAR(pl.c, -1, 1e-6);
    EXPECT_NEAR(pl.d, 1, 1e-6);
}

TEST(KMath, GaussJordanInverts) {
    const float v[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1};
    kmMat4 a, b, viaInverse, src;
    kmMat4Fill(&a, v);
    kmMat4Fill(&src, v);
    kmMat4Identity(&b);
    // The elimination replaces a with its inverse and turns the identity in b into the solution of
    // a * x = b, which is the inverse again. As a is overwritten, src keeps the input for the
    // comparison.
    ASSERT_TRUE(kmGaussJordan(&a, &b));
    kmMat4Inverse(&viaInverse, &src);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.mat[i], viaInverse.mat[i], 1e-5) << i;
        EXPECT_NEAR(b.mat[i], viaInverse.mat[i], 1e-5) << i;
    }
    // A zero matrix has no pivot, so the elimination reports false.
    kmMat4 z, zb;
    const float zero[16] = {};
    kmMat4Fill(&z, zero);
    kmMat4Identity(&zb);
    EXPECT_FALSE(kmGaussJordan(&z, &zb));
}

TEST(KMath, Vectors) {
    // A zero vector has no direction and its normalised form isn't finite, so callers must rule
    // out zero length beforehand.
    kmVec3 z = {0, 0, 0}, n;
    kmVec3Normalize(&n, &z);
    EXPECT_FALSE(std::isfinite(n.x));
    kmVec3 a = {1, 2, 3};
    EXPECT_EQ(kmVec3Assign(&a, &a), &a);
    EXPECT_EQ(a.z, 3);
    kmVec3 b = {4, 5, 6}, c;
    // Writing x first and reading it back for y or z would spoil the result. The expected values,
    // (-3, 6, -3), use the old components; a is then refilled for the next checks.
    kmVec3Cross(&a, &a, &b);  // output is an input
    EXPECT_EQ(a.x, 2 * 6 - 3 * 5.0f);
    EXPECT_EQ(a.y, 3 * 4 - 1 * 6.0f);
    EXPECT_EQ(a.z, 1 * 5 - 2 * 4.0f);
    kmVec3Fill(&a, 1, 2, 3);
    EXPECT_EQ(kmVec3Dot(&a, &b), 32.0f);
    EXPECT_EQ(kmVec3LengthSq(&a), 14.0f);
    kmVec3Scale(&c, &a, 2);
    EXPECT_EQ(c.z, 6);
    kmVec3 close = {1.01f, 2, 3};
    EXPECT_TRUE(kmVec3AreEqual(&a, &close));
    close.x = 1.015625f;
    EXPECT_FALSE(kmVec3AreEqual(&a, &close));

    kmVec4 v = {3, 0, 4, 0}, s;
    // kmVec4Scale normalises before it scales, unlike kmVec3Scale: (3, 0, 4, 0) has length 5, so x
    // becomes 3 / 5 * 2 = 1.2, not 6.
    kmVec4Scale(&s, &v, 2);
    EXPECT_FLOAT_EQ(s.x, 1.2f);
    EXPECT_EQ(s.y, 0);
    EXPECT_FLOAT_EQ(s.z, 1.6f);
    EXPECT_EQ(s.w, 0);
    EXPECT_EQ(kmVec4Length(&v), 5.0f);
    kmVec4 l, w = {1, 1, 1, 1};
    kmVec4Lerp(&l, &v, &w, 0.5f);
    EXPECT_EQ(l.x, 2);
    EXPECT_EQ(l.z, 2.5f);

    // Inverse transforms undo a rotation plus translation.
    kmMat4 rot, tr, m;
    kmMat4RotationZ(&rot, 0.7f);
    kmMat4Translation(&tr, 3, -2, 5);
    // The rotation acts first and the translation second, so the inverse transform has to take off
    // the translation before it turns back.
    kmMat4Multiply(&m, &tr, &rot);
    kmVec3 p = {1, 2, 3}, moved, back;
    kmVec3Transform(&moved, &p, &m);
    kmVec3InverseTransform(&back, &moved, &m);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 2, 1e-5);
    EXPECT_NEAR(back.z, 3, 1e-5);
    kmVec3TransformNormal(&moved, &p, &m);
    kmVec3InverseTransformNormal(&back, &moved, &m);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 2, 1e-5);

    // kmVec3Proj reads the matrix transposed.
    kmMat4 mt;
    kmMat4Transpose(&mt, &m);
    kmVec3 viaProj, viaCoord;
    kmVec3Proj(&viaProj, &p, &mt);
    kmVec3TransformCoord(&viaCoord, &p, &m);
    // Exact equality is possible because m is affine: w stays 1, so dividing by it changes
    // nothing.
    EXPECT_EQ(viaProj.x, viaCoord.x);
    EXPECT_EQ(viaProj.y, viaCoord.y);
    EXPECT_EQ(viaProj.z, viaCoord.z);

    kmVec4 arr[4] = {{1, 0, 0, 1}, {9, 9, 9, 9}, {0, 1, 0, 1}, {9, 9, 9, 9}}, outArr[2];
    // Strides count elements, not bytes: an input stride of 2 steps over the 9s. The first point
    // gives x = 1 + 3 = 4, and the second, arr[2], gives y = 1 - 2 = -1. Reading arr[1] instead
    // would give 9 - 2 * 9 = -9.
    kmVec4TransformArray(outArr, 1, arr, 2, &tr, 2);
    EXPECT_EQ(outArr[0].x, 4);
    EXPECT_EQ(outArr[1].y, -1);
}

TEST(KMath, Quaternions) {
    kmQuaternion id, q = {0.5f, 0.5f, 0.5f, 0.5f}, r;
    kmQuaternionIdentity(&id);
    EXPECT_TRUE(kmQuaternionIsIdentity(&id));
    kmQuaternionInverse(&r, &q);  // unit: the conjugate
    EXPECT_EQ(r.x, -0.5f);
    EXPECT_EQ(r.w, 0.5f);
    // A length of 0.01 is below kmEpsilon, and the inverse is then all zeros instead of a huge
    // quaternion.
    kmQuaternion small = {0, 0, 0, 0.01f};
    kmQuaternionInverse(&r, &small);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.w, 0);

    kmQuaternion a = {0, 0, 0, 1}, b = {0, 0, 0, -1}, out;
    // The dot product is -1 although both stand for the same rotation. Flipping b takes the
    // shorter arc, but the flip is written to the caller's variable, so b can't be reused as if
    // unchanged.
    kmQuaternionSlerp2(&out, &a, &b, 0.5f);
    EXPECT_EQ(b.w, 1);  // the caller's b was negated
    kmQuaternion mul;
    kmQuaternionMultiply(&mul, &q, &id);
    EXPECT_EQ(mul.x, q.x);
    EXPECT_EQ(mul.w, q.w);
    kmQuaternionMultiply(&q, &q, &id);  // output is an operand
    EXPECT_EQ(q.x, 0.5f);

    // Opposite vectors have no unique rotation axis, so the last argument supplies one. With a
    // zero vector there the function picks an axis itself. A half turn has w = cos(90 degrees) =
    // 0.
    kmVec3 from = {1, 0, 0}, to = {-1, 0, 0}, none = {0, 0, 0}, zAxis = {0, 0, 1};
    kmQuaternionRotationBetweenVec3(&r, &from, &to, &none);
    EXPECT_NEAR(r.z, -1, 1e-6);  // half turn about (0, 1, 0) x from = (0, 0, -1)
    EXPECT_NEAR(r.w, 0, 1e-6);
    kmQuaternionRotationBetweenVec3(&r, &from, &to, &zAxis);
    EXPECT_NEAR(r.z, 1, 1e-6);
    kmQuaternionRotationBetweenVec3(&r, &from, &from, &none);
    EXPECT_TRUE(kmQuaternionIsIdentity(&r));
    kmVec3 yAxis = {0, 1, 0}, rotated;
    kmQuaternionRotationBetweenVec3(&r, &from, &yAxis, &none);
    kmQuaternionMultiplyVec3(&rotated, &r, &from);
    EXPECT_NEAR(rotated.x, 0, 1e-6);
    EXPECT_NEAR(rotated.y, 1, 1e-6);

    kmVec3 axis;
    // The starting value 5 proves that the angle is written. The identity has no axis of its own,
    // and its z component is reported as 1.
    float angle = 5;
    kmQuaternionToAxisAngle(&id, &axis, &angle);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis.z, 1);

    // Yaw, pitch and roll in degrees: 90 degrees of yaw turns about y.
    kmQuaternionRotationYawPitchRoll(&r, 90, 0, 0);
    EXPECT_NEAR(r.y, std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(r.w, std::sqrt(0.5), 1e-4);

    // The rotation matrix round trip through each branch.
    kmVec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (const kmVec3& ax : axes) {
        for (float ang : {0.3f, 3.1f}) {
            kmVec3 unitAxis;
            kmVec3Normalize(&unitAxis, &ax);
            kmQuaternion src, back;
            kmQuaternionRotationAxis(&src, &unitAxis, ang);
            kmMat4 m;
            kmMat3 m3;
            kmMat4RotationQuaternion(&m, &src);
            kmMat4ExtractRotation(&m3, &m);
            kmQuaternionRotationMatrix(&back, &m3);
            // A quaternion and its negative are the same rotation, and the matrix can't tell which
            // one built it. The dot product's sign lines the two up before they are compared.
            const float sign = kmQuaternionDot(&src, &back) < 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(back.x * sign, src.x, 1e-4);
            EXPECT_NEAR(back.y * sign, src.y, 1e-4);
            EXPECT_NEAR(back.z * sign, src.z, 1e-4);
            EXPECT_NEAR(back.w * sign, src.w, 1e-4);
        }
    }
    EXPECT_EQ(kmQuaternionRotationMatrix(&r, nullptr), nullptr);

    // Slerp halfway between identity and a quarter turn about z.
    kmQuaternion quarter, half, s1, s2;
    kmQuaternionRotationAxis(&quarter, &zAxis, 1.5707963f);
    kmQuaternionRotationAxis(&half, &zAxis, 0.78539816f);
    kmQuaternionSlerp(&s1, &id, &quarter, 0.5f);
    kmQuaternionSlerp2(&s2, &id, &quarter, 0.5f);
    EXPECT_NEAR(s1.z, half.z, 1e-5);
    EXPECT_NEAR(s1.w, half.w, 1e-5);
    EXPECT_NEAR(s2.z, half.z, 1e-5);
    EXPECT_NEAR(s2.w, half.w, 1e-5);

    // Exp and ln are inverse to each other.
    kmQuaternion e = {0.1f, 0.2f, 0.3f, 0.4f}, ex, ln;
    kmQuaternionExp(&ex, &e);
    kmQuaternionLn(&ln, &ex);
    EXPECT_NEAR(ln.x, e.x, 1e-5);
    EXPECT_NEAR(ln.w, e.w, 1e-5);
}

TEST(KMath, SlerpBetweenQuaternionsOnOneLineStaysFinite) {
    // Different quaternions whose dot product rounds to 1, and opposite ones.
    kmQuaternion a = {0, 0, 0, 1}, b = {0, 0, 1e-5f, 1}, out;
    // The angle between these is 0 after rounding, and the usual weights divide by its sine.
    // Without a separate path for this case the result would be 0 / 0.
    kmQuaternionSlerp(&out, &a, &b, 0.5f);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.w));
    EXPECT_EQ(out.w, 1.0f);
    kmQuaternion c = {0, 0, 0, -1};
    // The dot product is -1 here, where the sine also vanishes. Just the finiteness of w is
    // required.
    kmQuaternionSlerp(&out, &a, &c, 0.5f);
    EXPECT_TRUE(std::isfinite(out.w));
}
