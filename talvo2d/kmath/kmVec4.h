#ifndef TALVO2D_KMATH_KMVEC4_H
#define TALVO2D_KMATH_KMVEC4_H

#include "kmath/kmUtility.h"

struct kmMat4;

struct kmVec4 {
    kmScalar x;
    kmScalar y;
    kmScalar z;
    kmScalar w;
};

kmVec4* kmVec4Fill(kmVec4* pOut, kmScalar x, kmScalar y, kmScalar z, kmScalar w);
kmVec4* kmVec4Add(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2);
kmVec4* kmVec4Subtract(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2);
kmScalar kmVec4Dot(const kmVec4* pV1, const kmVec4* pV2);
kmScalar kmVec4Length(const kmVec4* pIn);
kmScalar kmVec4LengthSq(const kmVec4* pIn);
kmVec4* kmVec4Normalize(kmVec4* pOut, const kmVec4* pIn);
// Unlike kmVec3Scale: the result has length s along pIn.
kmVec4* kmVec4Scale(kmVec4* pOut, const kmVec4* pIn, kmScalar s);
// M v.
kmVec4* kmVec4Transform(kmVec4* pOut, const kmVec4* pV, const kmMat4* pM);
// Strides count whole vectors; the arrays must not overlap.
kmVec4* kmVec4TransformArray(kmVec4* pOut, unsigned int outStride, const kmVec4* pV,
                             unsigned int vStride, const kmMat4* pM, unsigned int count);
bool kmVec4AreEqual(const kmVec4* p1, const kmVec4* p2);
kmVec4* kmVec4Assign(kmVec4* pOut, const kmVec4* pIn);
// pOut = pV1 + t (pV2 - pV1).
kmVec4* kmVec4Lerp(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2, kmScalar t);

#endif
