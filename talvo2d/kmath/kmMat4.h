#ifndef TALVO2D_KMATH_KMMAT4_H
#define TALVO2D_KMATH_KMMAT4_H

#include "kmath/kmMat3.h"
#include "kmath/kmPlane.h"
#include "kmath/kmUtility.h"
#include "kmath/kmVec3.h"

struct kmQuaternion;

// Column-major 4x4: the element in row r, column c is mat[c * 4 + r];
// vectors are columns multiplied on the right (M v); the translation of an
// affine matrix is in mat[12], mat[13], mat[14].
struct kmMat4 {
    kmScalar mat[16];
};

// Unless noted, the first argument is the output: written and returned.
kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat);
kmMat4* kmMat4Identity(kmMat4* pOut);
// pOut and pIn must differ ("You have tried to self-assign!!").
kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn);
// Bitwise the identity: an entry of -0 makes it false.
bool kmMat4IsIdentity(const kmMat4* pIn);
// Every entry within kmEpsilon; the two must differ.
bool kmMat4AreEqual(const kmMat4* pM1, const kmMat4* pM2);
kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn);
// pOut = pM1 pM2; pOut may be either operand.
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2);
// Null, pOut untouched, when pM is singular; pOut may be pM.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM);
kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians);
kmMat4* kmMat4RotationX(kmMat4* pOut, kmScalar radians);
kmMat4* kmMat4RotationY(kmMat4* pOut, kmScalar radians);
kmMat4* kmMat4RotationZ(kmMat4* pOut, kmScalar radians);
// Radians; leaves mat[12..14] as they were.
kmMat4* kmMat4RotationPitchYawRoll(kmMat4* pOut, kmScalar pitch, kmScalar yaw, kmScalar roll);
kmMat4* kmMat4RotationQuaternion(kmMat4* pOut, const kmQuaternion* pQ);
kmMat4* kmMat4RotationTranslation(kmMat4* pOut, const kmMat3* rotation, const kmVec3* translation);
kmMat3* kmMat4ExtractRotation(kmMat3* pOut, const kmMat4* pIn);
// Writes the axis and the angle of the rotation part; returns the axis.
kmVec3* kmMat4RotationToAxisAngle(kmVec3* pAxis, kmScalar* radians, const kmMat4* pIn);
kmVec3* kmMat4GetRightVec3(kmVec3* pOut, const kmMat4* pIn);
kmVec3* kmMat4GetUpVec3(kmVec3* pOut, const kmMat4* pIn);
kmVec3* kmMat4GetForwardVec3(kmVec3* pOut, const kmMat4* pIn);
// Field of view in degrees. Null, pOut untouched, for an empty depth
// range, a zero angle or a zero aspect.
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar);
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal);
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp);
// Frustum side 0-5: left, right, bottom, top, near, far; normalised.
kmPlane* kmMat4ExtractPlane(kmPlane* pOut, const kmMat4* pIn, int row);

// Gauss-Jordan elimination with full pivoting: a becomes its inverse and
// b the solution of a x = b (four right-hand columns). False when a pivot
// is zero.
bool kmGaussJordan(kmMat4* a, kmMat4* b);

#endif
