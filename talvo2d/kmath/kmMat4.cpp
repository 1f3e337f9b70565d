/*
 * Builds, combines and takes apart 4x4 matrices stored by column, so row r, column c is mat[c * 4
 * + r] and a translation sits in 12 to 14. Vectors are columns multiplied from the right, so in a
 * product the right-hand matrix acts first. Most functions write into pOut and return it, which
 * lets calls be nested; the inverse and the perspective projection can return null instead, so
 * check them before nesting. Angles are in radians, except the field of view, which is in degrees.
 */
#include "kmath/kmMat4.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "kmath/kmQuaternion.h"
#include "kmath/kmVec4.h"

kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat) {
    std::memcpy(pOut->mat, pMat, sizeof(kmScalar) * 16);
    return pOut;
}

kmMat4* kmMat4Identity(kmMat4* pOut) {
    std::memset(pOut->mat, 0, sizeof(kmScalar) * 16);
    // The diagonal lies five elements apart because each step goes one column and one row further.
    pOut->mat[0] = pOut->mat[5] = pOut->mat[10] = pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn) {
    // A self-assignment is reported and leaves the matrix as it is, so memcpy never gets the same
    // block as source and target.
    if (!kmCheck(pOut != pIn, "You have tried to self-assign!!")) return pOut;
    std::memcpy(pOut->mat, pIn->mat, sizeof(kmScalar) * 16);
    return pOut;
}

// Compares bytes, with no tolerance: an element of -0.0 or a tiny rounding error makes the answer
// false. Use kmMat4AreEqual where rounding is expected.
bool kmMat4IsIdentity(const kmMat4* pIn) {
    static const kmScalar identity[] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    return std::memcmp(identity, pIn->mat, sizeof(identity)) == 0;
}

bool kmMat4AreEqual(const kmMat4* pMat1, const kmMat4* pMat2) {
    if (!kmCheck(pMat1 != pMat2, "You are comparing the same thing!")) return true;
    for (int i = 0; i < 16; ++i) {
        // Each pair must differ by less than kmEpsilon. A NaN fails both comparisons, so a matrix
        // holding one equals no other matrix; the shortcut above still answers true for the same
        // pointer.
        if (!(pMat1->mat[i] + kmEpsilon > pMat2->mat[i] && pMat1->mat[i] - kmEpsilon < pMat2->mat[i])) {
            return false;
        }
    }
    return true;
}

kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn) {
    // Through a temporary, so that transposing in place is also sound.
    kmMat4 t;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            t.mat[c * 4 + r] = pIn->mat[r * 4 + c];
        }
    }
    *pOut = t;
    return pOut;
}

// Computes pM1 * pM2, and the order matters. Translation (1, 2, 3) times a scaling by 2 keeps
// mat[12] at 1, since the scaling acts first; the reverse order gives 2 * 1 = 2. The local array
// lets pOut be either input, as the matrix stack code relies on.
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2) {
    const kmScalar* m1 = pM1->mat;
    const kmScalar* m2 = pM2->mat;
    kmScalar mat[16];

    mat[0] = m1[0] * m2[0] + m1[4] * m2[1] + m1[8] * m2[2] + m1[12] * m2[3];
    mat[1] = m1[1] * m2[0] + m1[5] * m2[1] + m1[9] * m2[2] + m1[13] * m2[3];
    mat[2] = m1[2] * m2[0] + m1[6] * m2[1] + m1[10] * m2[2] + m1[14] * m2[3];
    mat[3] = m1[3] * m2[0] + m1[7] * m2[1] + m1[11] * m2[2] + m1[15] * m2[3];

    mat[4] = m1[0] * m2[4] + m1[4] * m2[5] + m1[8] * m2[6] + m1[12] * m2[7];
    mat[5] = m1[1] * m2[4] + m1[5] * m2[5] + m1[9] * m2[6] + m1[13] * m2[7];
    mat[6] = m1[2] * m2[4] + m1[6] * m2[5] + m1[10] * m2[6] + m1[14] * m2[7];
    mat[7] = m1[3] * m2[4] + m1[7] * m2[5] + m1[11] * m2[6] + m1[15] * m2[7];

    mat[8] = m1[0] * m2[8] + m1[4] * m2[9] + m1[8] * m2[10] + m1[12] * m2[11];
    mat[9] = m1[1] * m2[8] + m1[5] * m2[9] + m1[9] * m2[10] + m1[13] * m2[11];
    mat[10] = m1[2] * m2[8] + m1[6] * m2[9] + m1[10] * m2[10] + m1[14] * m2[11];
    mat[11] = m1[3] * m2[8] + m1[7] * m2[9] + m1[11] * m2[10] + m1[15] * m2[11];

    mat[12] = m1[0] * m2[12] + m1[4] * m2[13] + m1[8] * m2[14] + m1[12] * m2[15];
    mat[13] = m1[1] * m2[12] + m1[5] * m2[13] + m1[9] * m2[14] + m1[13] * m2[15];
    mat[14] = m1[2] * m2[12] + m1[6] * m2[13] + m1[10] * m2[14] + m1[14] * m2[15];
    mat[15] = m1[3] * m2[12] + m1[7] * m2[13] + m1[11] * m2[14] + m1[15] * m2[15];

    std::memcpy(pOut->mat, mat, sizeof(mat));
    return pOut;
}

// The determinant as the full sum over the 24 permutations, in single
// precision.
static kmScalar determinantOf(const kmScalar* m) {
    kmScalar det = m[0] * m[5] * m[10] * m[15];
    det -= m[0] * m[5] * m[14] * m[11];
    det -= m[0] * m[9] * m[6] * m[15];
    det += m[0] * m[9] * m[14] * m[7];
    det += m[0] * m[13] * m[6] * m[11];
    det -= m[0] * m[13] * m[10] * m[7];
    det -= m[4] * m[1] * m[10] * m[15];
    det += m[4] * m[1] * m[14] * m[11];
    det += m[4] * m[9] * m[2] * m[15];
    det -= m[4] * m[9] * m[14] * m[3];
    det -= m[4] * m[13] * m[2] * m[11];
    det += m[4] * m[13] * m[10] * m[3];
    det += m[8] * m[1] * m[6] * m[15];
    det -= m[8] * m[1] * m[14] * m[7];
    det -= m[8] * m[5] * m[2] * m[15];
    det += m[8] * m[5] * m[14] * m[3];
    det += m[8] * m[13] * m[2] * m[7];
    det -= m[8] * m[13] * m[6] * m[3];
    det -= m[12] * m[1] * m[6] * m[11];
    det += m[12] * m[1] * m[10] * m[7];
    det += m[12] * m[5] * m[2] * m[11];
    det -= m[12] * m[5] * m[10] * m[3];
    det -= m[12] * m[9] * m[2] * m[7];
    det += m[12] * m[9] * m[6] * m[3];
    return det;
}

// Divides the adjugate by the determinant. For a scaling by (2, 4, 5) the determinant is 40 and
// inv[0] is 4 * 5 * 1 = 20, so mat[0] becomes 0.5.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    const double det = determinantOf(m);
    // Only an exact zero is refused, and pOut is then untouched. A nearly singular matrix goes
    // through and yields very large elements.
    if (det == 0.0) return nullptr;
    const double k = 1.0 / det;

    // The adjugate (transposed cofactors), in single precision.
    kmScalar inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    // Index 4 is row 0, column 1 of the result, so it holds the cofactor of row 1, column 0 of the
    // source: no factor here comes from that row (1, 5, 9, 13) or that column (0 to 3). The other
    // elements follow the same swapped pattern.
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
             m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
             m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
              m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
              m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Written only after every cofactor has been read, so pOut may be pM. The scaling by k is done
    // in double and rounded once per element.
    for (int i = 0; i < 16; ++i) {
        pOut->mat[i] = (kmScalar)(inv[i] * k);
    }
    return pOut;
}

kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z) {
    kmMat4Identity(pOut);
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

// A zero factor is accepted, but the resulting matrix has determinant 0 and kmMat4Inverse returns
// null for it.
kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z) {
    std::memset(pOut->mat, 0, sizeof(kmScalar) * 16);
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    pOut->mat[15] = 1.0f;
    return pOut;
}

// Rotates about an axis through the origin, counter-clockwise when the axis points at the viewer.
// A quarter turn about (0, 0, 1) has rcos 0 and rsin 1, so mat[1] is 1 and mat[4] is -1: the x
// axis lands on the y axis.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians) {
    const kmScalar rcos = cosf(radians);
    const kmScalar rsin = sinf(radians);

    kmVec3 u;
    // Normalised into a local, because the formula holds only for a unit axis and the caller's
    // vector must stay unchanged.
    kmVec3Normalize(&u, axis);

    pOut->mat[0] = rcos + u.x * u.x * (1 - rcos);
    pOut->mat[1] = u.z * rsin + u.y * u.x * (1 - rcos);
    pOut->mat[2] = -u.y * rsin + u.z * u.x * (1 - rcos);
    pOut->mat[3] = 0.0f;

    pOut->mat[4] = -u.z * rsin + u.x * u.y * (1 - rcos);
    pOut->mat[5] = rcos + u.y * u.y * (1 - rcos);
    pOut->mat[6] = u.x * rsin + u.z * u.y * (1 - rcos);
    pOut->mat[7] = 0.0f;

    pOut->mat[8] = u.y * rsin + u.x * u.z * (1 - rcos);
    pOut->mat[9] = -u.x * rsin + u.y * u.z * (1 - rcos);
    pOut->mat[10] = rcos + u.z * u.z * (1 - rcos);
    pOut->mat[11] = 0.0f;

    pOut->mat[12] = 0.0f;
    pOut->mat[13] = 0.0f;
    pOut->mat[14] = 0.0f;
    pOut->mat[15] = 1.0f;
    return pOut;
}

// A positive angle turns the y axis towards the z axis.
kmMat4* kmMat4RotationX(kmMat4* pOut, kmScalar radians) {
    kmMat4Identity(pOut);
    pOut->mat[5] = cosf(radians);
    pOut->mat[6] = sinf(radians);
    pOut->mat[9] = -sinf(radians);
    pOut->mat[10] = cosf(radians);
    return pOut;
}

// A positive angle turns the z axis towards the x axis, which is why the minus sign sits at index
// 2 and not at 8 as the other two axes might suggest.
kmMat4* kmMat4RotationY(kmMat4* pOut, kmScalar radians) {
    kmMat4Identity(pOut);
    pOut->mat[0] = cosf(radians);
    pOut->mat[2] = -sinf(radians);
    pOut->mat[8] = sinf(radians);
    pOut->mat[10] = cosf(radians);
    return pOut;
}

// A positive angle turns the x axis towards the y axis.
kmMat4* kmMat4RotationZ(kmMat4* pOut, kmScalar radians) {
    kmMat4Identity(pOut);
    pOut->mat[0] = cosf(radians);
    pOut->mat[1] = sinf(radians);
    pOut->mat[4] = -sinf(radians);
    pOut->mat[5] = cosf(radians);
    return pOut;
}

kmMat4* kmMat4RotationPitchYawRoll(kmMat4* pOut, kmScalar pitch, kmScalar yaw, kmScalar roll) {
    // The short names do not match the parameters' initials: cr and sr belong to pitch, cp and sp
    // to yaw, cy and sy to roll.
    const double cr = std::cos((double)pitch);
    const double sr = std::sin((double)pitch);
    const double cp = std::cos((double)yaw);
    const double sp = std::sin((double)yaw);
    const double cy = std::cos((double)roll);
    const double sy = std::sin((double)roll);
    const double srsp = sr * sp;
    const double crsp = cr * sp;

    // The rotation part is the transpose of RotationZ(roll) * RotationY(yaw) * RotationX(pitch),
    // so positive angles turn the opposite way from those functions. A pitch of 90 degrees alone
    // puts -1 at index 6, where kmMat4RotationX puts 1.
    pOut->mat[0] = (kmScalar)(cp * cy);
    pOut->mat[4] = (kmScalar)(cp * sy);
    pOut->mat[8] = (kmScalar)(-sp);

    pOut->mat[1] = (kmScalar)(srsp * cy - cr * sy);
    pOut->mat[5] = (kmScalar)(srsp * sy + cr * cy);
    pOut->mat[9] = (kmScalar)(sr * cp);

    pOut->mat[2] = (kmScalar)(crsp * cy + sr * sy);
    pOut->mat[6] = (kmScalar)(crsp * sy - sr * cy);
    pOut->mat[10] = (kmScalar)(cr * cp);

    pOut->mat[3] = pOut->mat[7] = pOut->mat[11] = 0.0f;
    pOut->mat[15] = 1.0f;
    return pOut;
}

// Expects a unit quaternion and does not normalise it; another length would distort the result.
// With z and w both about 0.7071, mat[0] is 1 - 2 * 0.5 = 0 and mat[1] is 2 * 0.5 = 1, a quarter
// turn about z.
kmMat4* kmMat4RotationQuaternion(kmMat4* pOut, const kmQuaternion* pQ) {
    const kmScalar x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    pOut->mat[0] = 1.0f - 2.0f * (y * y + z * z);
    pOut->mat[1] = 2.0f * (x * y + z * w);
    pOut->mat[2] = 2.0f * (x * z - y * w);
    pOut->mat[3] = 0.0f;

    pOut->mat[4] = 2.0f * (x * y - z * w);
    pOut->mat[5] = 1.0f - 2.0f * (x * x + z * z);
    pOut->mat[6] = 2.0f * (z * y + x * w);
    pOut->mat[7] = 0.0f;

    pOut->mat[8] = 2.0f * (x * z + y * w);
    pOut->mat[9] = 2.0f * (y * z - x * w);
    pOut->mat[10] = 1.0f - 2.0f * (x * x + y * y);
    pOut->mat[11] = 0.0f;

    pOut->mat[12] = 0.0f;
    pOut->mat[13] = 0.0f;
    pOut->mat[14] = 0.0f;
    pOut->mat[15] = 1.0f;
    return pOut;
}

// Widens three-element columns to four, so source indices 3 and 6 start the columns at 4 and 8.
// The rotation is copied as given, including any scale in it.
kmMat4* kmMat4RotationTranslation(kmMat4* pOut, const kmMat3* rotation, const kmVec3* translation) {
    const kmScalar* r = rotation->mat;
    pOut->mat[0] = r[0];
    pOut->mat[1] = r[1];
    pOut->mat[2] = r[2];
    pOut->mat[3] = 0.0f;

    pOut->mat[4] = r[3];
    pOut->mat[5] = r[4];
    pOut->mat[6] = r[5];
    pOut->mat[7] = 0.0f;

    pOut->mat[8] = r[6];
    pOut->mat[9] = r[7];
    pOut->mat[10] = r[8];
    pOut->mat[11] = 0.0f;

    pOut->mat[12] = translation->x;
    pOut->mat[13] = translation->y;
    pOut->mat[14] = translation->z;
    pOut->mat[15] = 1.0f;
    return pOut;
}

// Drops the translation and the bottom row. Scale stays in the columns, so the result is a pure
// rotation only if the input had none.
kmMat3* kmMat4ExtractRotation(kmMat3* pOut, const kmMat4* pIn) {
    pOut->mat[0] = pIn->mat[0];
    pOut->mat[1] = pIn->mat[1];
    pOut->mat[2] = pIn->mat[2];

    pOut->mat[3] = pIn->mat[4];
    pOut->mat[4] = pIn->mat[5];
    pOut->mat[5] = pIn->mat[6];

    pOut->mat[6] = pIn->mat[8];
    pOut->mat[7] = pIn->mat[9];
    pOut->mat[8] = pIn->mat[10];
    return pOut;
}

// Goes by way of a quaternion, with the axis and angle both taken from it. The input should carry
// no scale, since nothing on the way here removes it.
kmVec3* kmMat4RotationToAxisAngle(kmVec3* pAxis, kmScalar* radians, const kmMat4* pIn) {
    kmQuaternion temp;
    kmMat3 rotation;
    kmMat4ExtractRotation(&rotation, pIn);
    kmQuaternionRotationMatrix(&temp, &rotation);
    kmQuaternionToAxisAngle(&temp, pAxis, radians);
    return pAxis;
}

// Column 0 is where the matrix sends the x axis; normalising removes scale. These three getters
// read columns, whereas kmMat4LookAt stores its directions in rows, so they do not return a view
// matrix's camera directions directly.
kmVec3* kmMat4GetRightVec3(kmVec3* pOut, const kmMat4* pIn) {
    kmVec3Fill(pOut, pIn->mat[0], pIn->mat[1], pIn->mat[2]);
    return kmVec3Normalize(pOut, pOut);
}

kmVec3* kmMat4GetUpVec3(kmVec3* pOut, const kmMat4* pIn) {
    kmVec3Fill(pOut, pIn->mat[4], pIn->mat[5], pIn->mat[6]);
    return kmVec3Normalize(pOut, pOut);
}

// Forward here means the image of positive z, so an identity gives (0, 0, 1), while the
// projections in this code look along negative z.
kmVec3* kmMat4GetForwardVec3(kmVec3* pOut, const kmMat4* pIn) {
    kmVec3Fill(pOut, pIn->mat[8], pIn->mat[9], pIn->mat[10]);
    return kmVec3Normalize(pOut, pOut);
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar) {
    const kmScalar r = kmDegreesToRadians(fovY / 2);
    const kmScalar deltaZ = zFar - zNear;
    const kmScalar s = sinf(r);

    // Each of these would end up as a divisor. The check comes before any write, so pOut is
    // unchanged when null is returned.
    if (deltaZ == 0 || s == 0 || aspect == 0) return nullptr;

    const kmScalar cotangent = cosf(r) / s;

    kmMat4Identity(pOut);
    // A field of view of 90 degrees gives a cotangent of 1, and an aspect of 2 then makes mat[0]
    // 0.5.
    pOut->mat[0] = cotangent / aspect;
    pOut->mat[5] = cotangent;
    pOut->mat[10] = -(zFar + zNear) / deltaZ;
    // Puts -z into w, so the later division by w shrinks distant points. With zNear 1 and zFar 3,
    // mat[10] is -2 and mat[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    pOut->mat[11] = -1;
    pOut->mat[14] = -2 * zNear * zFar / deltaZ;
    pOut->mat[15] = 0;
    return pOut;
}

// Maps the box onto -1 to 1 on each axis. With left 0 and right 480, x = 0 becomes -1 and x = 480
// becomes 1. Opposite edges must differ, since every span is used as a divisor.
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal) {
    const kmScalar tx = -((right + left) / (right - left));
    const kmScalar ty = -((top + bottom) / (top - bottom));
    const kmScalar tz = -((farVal + nearVal) / (farVal - nearVal));

    kmMat4Identity(pOut);
    pOut->mat[0] = 2 / (right - left);
    pOut->mat[5] = 2 / (top - bottom);
    pOut->mat[10] = -2 / (farVal - nearVal);
    pOut->mat[12] = tx;
    pOut->mat[13] = ty;
    pOut->mat[14] = tz;
    return pOut;
}

// Builds a view matrix from the viewing direction f, the side s and the corrected up u. The up
// vector must not be parallel to the line from eye to centre, or the cross product for s is zero
// and has no direction.
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp) {
    kmVec3 f, up, s, u;
    kmMat4 translate;

    kmVec3Subtract(&f, pCenter, pEye);
    kmVec3Normalize(&f, &f);

    kmVec3Assign(&up, pUp);
    kmVec3Normalize(&up, &up);

    kmVec3Cross(&s, &f, &up);
    // Needed because f and up are seldom at right angles, which leaves their cross product shorter
    // than 1. The next product needs no such step: s and f are perpendicular unit vectors.
    kmVec3Normalize(&s, &s);

    kmVec3Cross(&u, &s, &f);

    kmMat4Identity(pOut);

    // The directions go into rows, which is the transpose and therefore the inverse of the
    // camera's own rotation. The third row is negated so that the viewing direction becomes
    // negative z.
    pOut->mat[0] = s.x;
    pOut->mat[4] = s.y;
    pOut->mat[8] = s.z;

    pOut->mat[1] = u.x;
    pOut->mat[5] = u.y;
    pOut->mat[9] = u.z;

    pOut->mat[2] = -f.x;
    pOut->mat[6] = -f.y;
    pOut->mat[10] = -f.z;

    kmMat4Translation(&translate, -pEye->x, -pEye->y, -pEye->z);
    // On the right, so the eye moves to the origin before the rotation. With the eye at (0, 0, 5)
    // looking at the origin and up along y, the rotation is the identity and the origin ends at
    // (0, 0, -5).
    kmMat4Multiply(pOut, pOut, &translate);
    return pOut;
}

// Gets one clipping plane from a projection or combined matrix, with the normal pointing inwards:
// points inside have a*x + b*y + c*z + d of zero or more. For an identity, row 0 gives x + 1 and
// row 1 gives 1 - x. An invalid index leaves pOut unchanged.
kmPlane* kmMat4ExtractPlane(kmPlane* pOut, const kmMat4* pIn, int row) {
    const kmScalar* m = pIn->mat;
    // Rows 1 to 3 of the matrix, added to or taken from row 4.
    int r;
    kmScalar sign;
    switch (row) {
        case 0: r = 0; sign = 1.0f; break;   // left
        case 1: r = 0; sign = -1.0f; break;  // right
        case 2: r = 1; sign = 1.0f; break;   // bottom
        case 3: r = 1; sign = -1.0f; break;  // top
        case 4: r = 2; sign = 1.0f; break;   // near
        case 5: r = 2; sign = -1.0f; break;  // far
        default:
            kmCheck(false, "Invalid plane index");
            return pOut;
    }
    pOut->a = m[3] + sign * m[r];
    pOut->b = m[7] + sign * m[r + 4];
    pOut->c = m[11] + sign * m[r + 8];
    pOut->d = m[15] + sign * m[r + 12];

    // Dividing all four by the normal's length keeps the plane the same and turns the expression
    // into a true signed distance.
    const kmScalar t = sqrtf(pOut->a * pOut->a + pOut->b * pOut->b + pOut->c * pOut->c);
    pOut->a /= t;
    pOut->b /= t;
    pOut->c /= t;
    pOut->d /= t;
    return pOut;
}

// Element in row r, column c of a column-major matrix.
static kmScalar& at(kmMat4* m, int r, int c) { return m->mat[c * 4 + r]; }

// Gauss-Jordan elimination with full pivoting: a is replaced by its inverse and b by that inverse
// times the old b. When it returns false, both may already be partly changed, so keep copies if
// the originals matter.
bool kmGaussJordan(kmMat4* a, kmMat4* b) {
    const int n = 4;
    const int cols = 4;
    int indxc[n], indxr[n], ipiv[n] = {0, 0, 0, 0};
    int icol = 0, irow = 0;

    for (int i = 0; i < n; ++i) {
        kmScalar big = 0.0f;
        for (int j = 0; j < n; ++j) {
            // ipiv marks the columns already reduced. Their pivots were moved to the diagonal, so
            // the same mark rules out the rows too.
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < n; ++k) {
                // ">=" hands ties to the entry found last.
                if (ipiv[k] == 0 && std::fabs(at(a, j, k)) >= big) {
                    big = std::fabs(at(a, j, k));
                    irow = j;
                    icol = k;
                }
            }
        }
        ++ipiv[icol];
        // Swapping rows brings the pivot to the diagonal. b gets the same swap so that both still
        // describe the same equations.
        if (irow != icol) {
            for (int l = 0; l < n; ++l) std::swap(at(a, irow, l), at(a, icol, l));
            for (int l = 0; l < cols; ++l) std::swap(at(b, irow, l), at(b, icol, l));
        }
        indxr[i] = irow;
        indxc[i] = icol;
        // The largest remaining entry is zero, so the matrix is singular. The search starts at 0
        // and accepts equality, so it still picks an entry from a remainder that is all zeros.
        if (at(a, icol, icol) == 0.0f) return false;

        const kmScalar pivinv = 1.0f / at(a, icol, icol);
        // Set to 1 before the row is scaled, so this slot ends up holding the reciprocal: a pivot
        // of 5 leaves 0.2. That is how the inverse grows inside a without a second matrix.
        at(a, icol, icol) = 1.0f;
        for (int l = 0; l < n; ++l) at(a, icol, l) *= pivinv;
        for (int l = 0; l < cols; ++l) at(b, icol, l) *= pivinv;

        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            const kmScalar dum = at(a, ll, icol);
            // Cleared for the same reason: the subtraction below then leaves -dum times the
            // reciprocal here, which is the inverse's element and not a zero.
            at(a, ll, icol) = 0.0f;
            for (int l = 0; l < n; ++l) at(a, ll, l) -= at(a, icol, l) * dum;
            for (int l = 0; l < cols; ++l) at(b, ll, l) -= at(b, icol, l) * dum;
        }
    }
    // Undo the column interchanges, last first.
    for (int l = n - 1; l >= 0; --l) {
        // Each row swap above left the inverse with two columns exchanged. Swaps can overlap, so
        // they must be undone in reverse order; b needs nothing, as its rows are already in place.
        if (indxr[l] != indxc[l]) {
            for (int k = 0; k < n; ++k) std::swap(at(a, k, indxr[l]), at(a, k, indxc[l]));
        }
    }
    return true;
}
