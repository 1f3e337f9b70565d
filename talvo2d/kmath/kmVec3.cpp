/*
 * Arithmetic on three-component vectors and their transformation by column-major 4x4 matrices.
 * Operations compute their components before storing, mostly as by-value arguments to kmVec3Fill,
 * so the output may also be an operand. The transforms differ in how they treat translation and w,
 * and the inverse ones skip a real matrix inversion; choosing the right one depends on the kind of
 * matrix held.
 */
#include "kmath/kmVec3.h"

#include <cmath>

#include "kmath/kmMat4.h"
#include "kmath/kmVec4.h"

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z) {
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

kmVec3* kmVec3Zero(kmVec3* pOut) { return kmVec3Fill(pOut, 0.0f, 0.0f, 0.0f); }

kmVec3* kmVec3Assign(kmVec3* pOut, const kmVec3* pIn) {
    if (pOut == pIn) return pOut;
    pOut->x = pIn->x;
    pOut->y = pIn->y;
    pOut->z = pIn->z;
    return pOut;
}

kmScalar kmVec3Length(const kmVec3* pIn) {
    return sqrtf(kmSQR(pIn->x) + kmSQR(pIn->y) + kmSQR(pIn->z));
}

// Saves the root, but a threshold on it must be squared too: 1/64 here means a length of 0.125.
kmScalar kmVec3LengthSq(const kmVec3* pIn) {
    return kmSQR(pIn->x) + kmSQR(pIn->y) + kmSQR(pIn->z);
}

kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn) {
    const kmScalar l = 1.0f / kmVec3Length(pIn);
    const kmVec3 v = {pIn->x * l, pIn->y * l, pIn->z * l};
    *pOut = v;
    return pOut;
}

kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    // Each component mixes the other two of both operands, so all three are formed before the
    // output is written. Right-handed: x cross y gives z.
    const kmVec3 v = {pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x};
    *pOut = v;
    return pOut;
}

kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2) {
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    return kmVec3Fill(pOut, pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
}

kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    return kmVec3Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
}

kmVec3* kmVec3Scale(kmVec3* pOut, const kmVec3* pIn, kmScalar s) {
    return kmVec3Fill(pOut, pIn->x * s, pIn->y * s, pIn->z * s);
}

// Compares component by component with an absolute tolerance, so the distance between equal
// vectors can exceed kmEpsilon.
bool kmVec3AreEqual(const kmVec3* p1, const kmVec3* p2) {
    return (p1->x < p2->x + kmEpsilon && p1->x > p2->x - kmEpsilon) &&
           (p1->y < p2->y + kmEpsilon && p1->y > p2->y - kmEpsilon) &&
           (p1->z < p2->z + kmEpsilon && p1->z > p2->z - kmEpsilon);
}

// The bottom row is ignored, which suits affine matrices; a projection needs kmVec3TransformCoord.
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    return kmVec3Fill(pOut, pV->x * m[0] + pV->y * m[4] + pV->z * m[8] + m[12],
                      pV->x * m[1] + pV->y * m[5] + pV->z * m[9] + m[13],
                      pV->x * m[2] + pV->y * m[6] + pV->z * m[10] + m[14]);
}

// Leaves out mat[12..14], since a direction has no position to move. Scaling in the matrix still
// changes the length.
kmVec3* kmVec3TransformNormal(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    return kmVec3Fill(pOut, pV->x * m[0] + pV->y * m[4] + pV->z * m[8],
                      pV->x * m[1] + pV->y * m[5] + pV->z * m[9],
                      pV->x * m[2] + pV->y * m[6] + pV->z * m[10]);
}

kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    kmVec4 v;
    kmVec4 inV;
    kmVec4Fill(&inV, pV->x, pV->y, pV->z, 1.0f);
    kmVec4Transform(&v, &inV, pM);
    // An affine matrix gives w = 1 and the division changes nothing. A w of zero gives non-finite
    // components.
    return kmVec3Fill(pOut, v.x / v.w, v.y / v.w, v.z / v.w);
}

kmVec3* kmVec3InverseTransform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    // The translation was applied last going forward, so it is removed first. With a quarter turn
    // about z and translation (5, 0, 0), the point (5, 1, 0) becomes d = (0, 1, 0), and the dot
    // products with the columns give (1, 0, 0).
    const kmVec3 d = {pV->x - m[12], pV->y - m[13], pV->z - m[14]};
    const kmVec3 x = {m[0], m[1], m[2]};
    const kmVec3 y = {m[4], m[5], m[6]};
    const kmVec3 z = {m[8], m[9], m[10]};
    return kmVec3Fill(pOut, kmVec3Dot(&d, &x), kmVec3Dot(&d, &y), kmVec3Dot(&d, &z));
}

kmVec3* kmVec3InverseTransformNormal(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    const kmVec3 d = *pV;
    // Dotting with the columns multiplies by the transpose, which is the inverse only while the
    // columns are perpendicular and of unit length; scaling breaks this.
    const kmVec3 x = {m[0], m[1], m[2]};
    const kmVec3 y = {m[4], m[5], m[6]};
    const kmVec3 z = {m[8], m[9], m[10]};
    return kmVec3Fill(pOut, kmVec3Dot(&d, &x), kmVec3Dot(&d, &y), kmVec3Dot(&d, &z));
}

kmVec3* kmVec3Proj(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    const kmScalar x = pV->x, y = pV->y, z = pV->z;
    // The divisor comes from mat[12..15] and must not be zero; the offsets added below are mat[3],
    // mat[7] and mat[11].
    const kmScalar w = x * m[12] + y * m[13] + z * m[14] + m[15];
    return kmVec3Fill(pOut, (x * m[0] + y * m[1] + z * m[2] + m[3]) / w,
                      (x * m[4] + y * m[5] + z * m[6] + m[7]) / w,
                      (x * m[8] + y * m[9] + z * m[10] + m[11]) / w);
}
