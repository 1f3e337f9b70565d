#ifndef TALVO2D_KMATH_KMQUATERNION_H
#define TALVO2D_KMATH_KMQUATERNION_H

#include "kmath/kmMat3.h"
#include "kmath/kmUtility.h"
#include "kmath/kmVec3.h"

// w is the scalar part; (0, 0, 0, 1) is the identity rotation.
struct kmQuaternion {
    kmScalar x;
    kmScalar y;
    kmScalar z;
    kmScalar w;
};

kmQuaternion* kmQuaternionIdentity(kmQuaternion* pOut);
bool kmQuaternionIsIdentity(const kmQuaternion* pIn);
kmQuaternion* kmQuaternionAssign(kmQuaternion* pOut, const kmQuaternion* pIn);
kmQuaternion* kmQuaternionConjugate(kmQuaternion* pOut, const kmQuaternion* pIn);
kmQuaternion* kmQuaternionAdd(kmQuaternion* pOut, const kmQuaternion* pQ1, const kmQuaternion* pQ2);
kmQuaternion* kmQuaternionScale(kmQuaternion* pOut, const kmQuaternion* pIn, kmScalar s);
kmScalar kmQuaternionDot(const kmQuaternion* q1, const kmQuaternion* q2);
kmScalar kmQuaternionLengthSq(const kmQuaternion* pIn);
kmScalar kmQuaternionLength(const kmQuaternion* pIn);
// Requires a length above kmEpsilon.
kmQuaternion* kmQuaternionNormalize(kmQuaternion* pOut, const kmQuaternion* pIn);
// (0, 0, 0, 0) when the length is at most kmEpsilon.
kmQuaternion* kmQuaternionInverse(kmQuaternion* pOut, const kmQuaternion* pIn);
kmQuaternion* kmQuaternionMultiply(kmQuaternion* pOut, const kmQuaternion* q1, const kmQuaternion* q2);
// The axis is not normalised.
kmQuaternion* kmQuaternionRotationAxis(kmQuaternion* pOut, const kmVec3* pV, kmScalar angle);
kmQuaternion* kmQuaternionRotationMatrix(kmQuaternion* pOut, const kmMat3* pIn);
// Angles in degrees (the matrix counterpart takes radians).
kmQuaternion* kmQuaternionRotationYawPitchRoll(kmQuaternion* pOut, kmScalar yaw, kmScalar pitch,
                                               kmScalar roll);
void kmQuaternionToAxisAngle(const kmQuaternion* pIn, kmVec3* pVector, kmScalar* pAngle);
kmQuaternion* kmQuaternionSlerp(kmQuaternion* pOut, const kmQuaternion* q1, const kmQuaternion* q2,
                                kmScalar t);
// Takes the short way round: when the two point apart, q2 itself is
// negated (the caller's quaternion changes).
kmQuaternion* kmQuaternionSlerp2(kmQuaternion* pOut, const kmQuaternion* q1, kmQuaternion* q2,
                                 kmScalar t);
kmQuaternion* kmQuaternionRotationBetweenVec3(kmQuaternion* pOut, const kmVec3* vec1,
                                              const kmVec3* vec2, const kmVec3* fallback);
kmVec3* kmQuaternionMultiplyVec3(kmVec3* pOut, const kmQuaternion* q, const kmVec3* v);
kmQuaternion* kmQuaternionExp(kmQuaternion* pOut, const kmQuaternion* pIn);
kmQuaternion* kmQuaternionLn(kmQuaternion* pOut, const kmQuaternion* pIn);

#endif
