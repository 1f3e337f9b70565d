#ifndef TALVO2D_KMATH_KMVEC3_H
#define TALVO2D_KMATH_KMVEC3_H

#include "kmath/kmUtility.h"

struct kmMat4;

struct kmVec3 {
    kmScalar x;
    kmScalar y;
    kmScalar z;
};

// Unless noted, the first argument is the output: written and returned.
kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z);
kmVec3* kmVec3Zero(kmVec3* pOut);
kmVec3* kmVec3Assign(kmVec3* pOut, const kmVec3* pIn);
kmScalar kmVec3Length(const kmVec3* pIn);
kmScalar kmVec3LengthSq(const kmVec3* pIn);
// No zero test: a zero vector gives non-finite components.
kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn);
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Scale(kmVec3* pOut, const kmVec3* pIn, kmScalar s);
bool kmVec3AreEqual(const kmVec3* p1, const kmVec3* p2);
// The point transformed with w = 1, no division.
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
kmVec3* kmVec3TransformNormal(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
// Transformed with w = 1, then divided by the resulting w.
kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
// Inverse of a rotation-plus-translation matrix, through the transposed
// rotation part.
kmVec3* kmVec3InverseTransform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
kmVec3* kmVec3InverseTransformNormal(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
// Reads the matrix row-major (the transpose of kmVec3TransformCoord).
kmVec3* kmVec3Proj(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);

#endif
