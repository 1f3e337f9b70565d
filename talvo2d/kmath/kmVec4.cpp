/*
 * Arithmetic on four-component vectors, and their full multiplication by a column-major 4x4
 * matrix, singly or over strided arrays. Nothing divides by w here; kmVec3TransformCoord does that
 * after calling kmVec4Transform. Components are computed before the output is stored, so
 * single-vector arithmetic can work in place, while kmVec4Assign refuses identical pointers.
 */
#include "kmath/kmVec4.h"

#include <cmath>

#include "kmath/kmMat4.h"

kmVec4* kmVec4Fill(kmVec4* pOut, kmScalar x, kmScalar y, kmScalar z, kmScalar w) {
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    pOut->w = w;
    return pOut;
}

kmVec4* kmVec4Add(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2) {
    return kmVec4Fill(pOut, pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z, pV1->w + pV2->w);
}

kmVec4* kmVec4Subtract(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2) {
    return kmVec4Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z, pV1->w - pV2->w);
}

kmScalar kmVec4Dot(const kmVec4* pV1, const kmVec4* pV2) {
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

kmScalar kmVec4Length(const kmVec4* pIn) {
    return sqrtf(kmSQR(pIn->x) + kmSQR(pIn->y) + kmSQR(pIn->z) + kmSQR(pIn->w));
}

kmScalar kmVec4LengthSq(const kmVec4* pIn) {
    return kmSQR(pIn->x) + kmSQR(pIn->y) + kmSQR(pIn->z) + kmSQR(pIn->w);
}

kmVec4* kmVec4Normalize(kmVec4* pOut, const kmVec4* pIn) {
    // All four components count, w included. There is no zero test: a zero vector gives non-finite
    // components.
    const kmScalar l = 1.0f / kmVec4Length(pIn);
    return kmVec4Fill(pOut, pIn->x * l, pIn->y * l, pIn->z * l, pIn->w * l);
}

kmVec4* kmVec4Scale(kmVec4* pOut, const kmVec4* pIn, kmScalar s) {
    // The input is brought to unit length first, so the magnitude of s becomes the length of the
    // result: (0, 3, 0, 4) with s = 10 gives (0, 6, 0, 8).
    kmVec4Normalize(pOut, pIn);
    return kmVec4Fill(pOut, pOut->x * s, pOut->y * s, pOut->z * s, pOut->w * s);
}

kmVec4* kmVec4Transform(kmVec4* pOut, const kmVec4* pV, const kmMat4* pM) {
    // Formed in a temporary, so an output that is also the input is safe.
    const kmScalar* m = pM->mat;
    kmVec4 r;
    // The input w weights the translation column: 1 moves a point, 0 leaves a direction unmoved.
    r.x = pV->x * m[0] + pV->y * m[4] + pV->z * m[8] + pV->w * m[12];
    r.y = pV->x * m[1] + pV->y * m[5] + pV->z * m[9] + pV->w * m[13];
    r.z = pV->x * m[2] + pV->y * m[6] + pV->z * m[10] + pV->w * m[14];
    r.w = pV->x * m[3] + pV->y * m[7] + pV->z * m[11] + pV->w * m[15];
    *pOut = r;
    return pOut;
}

kmVec4* kmVec4TransformArray(kmVec4* pOut, unsigned int outStride, const kmVec4* pV,
                             unsigned int vStride, const kmMat4* pM, unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) {
        // Strides count whole kmVec4 elements, not bytes; 1 means tightly packed. Widening to
        // size_t before multiplying keeps large offsets from wrapping at 32 bits. A count of zero
        // writes nothing.
        kmVec4Transform(pOut + (size_t)i * outStride, pV + (size_t)i * vStride, pM);
    }
    return pOut;
}

bool kmVec4AreEqual(const kmVec4* p1, const kmVec4* p2) {
    return (p1->x < p2->x + kmEpsilon && p1->x > p2->x - kmEpsilon) &&
           (p1->y < p2->y + kmEpsilon && p1->y > p2->y - kmEpsilon) &&
           (p1->z < p2->z + kmEpsilon && p1->z > p2->z - kmEpsilon) &&
           (p1->w < p2->w + kmEpsilon && p1->w > p2->w - kmEpsilon);
}

kmVec4* kmVec4Assign(kmVec4* pOut, const kmVec4* pIn) {
    // Unlike kmVec3Assign, which accepts it silently, self-assignment is reported; the vector
    // stays as it was.
    if (!kmCheck(pOut != pIn, "pOut != pIn")) return pOut;
    *pOut = *pIn;
    return pOut;
}

kmVec4* kmVec4Lerp(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2, kmScalar t) {
    return kmVec4Fill(pOut, pV1->x + t * (pV2->x - pV1->x), pV1->y + t * (pV2->y - pV1->y),
                      pV1->z + t * (pV2->z - pV1->z), pV1->w + t * (pV2->w - pV1->w));
}
