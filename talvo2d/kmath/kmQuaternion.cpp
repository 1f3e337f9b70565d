/*
 * Builds, combines, interpolates and applies rotations held as quaternions. Rotations come in from
 * an axis and angle, a 3x3 matrix, Euler angles or a pair of vectors; products and two kinds of
 * interpolation combine them, and kmQuaternionMultiplyVec3 turns a vector by the result. Applying,
 * interpolating and reading back an axis assume unit length, which rounding in long chains of
 * products erodes, so kmQuaternionNormalize has to restore it. Results go through the output
 * pointer, and no state is kept between calls.
 */
#include "kmath/kmQuaternion.h"

#include <cmath>

kmQuaternion* kmQuaternionIdentity(kmQuaternion* pOut) {
    pOut->x = 0.0f;
    pOut->y = 0.0f;
    pOut->z = 0.0f;
    pOut->w = 1.0f;
    return pOut;
}

// Exact comparison, without kmEpsilon. (0, 0, 0, -1) turns nothing either but gives false.
bool kmQuaternionIsIdentity(const kmQuaternion* pIn) {
    return pIn->x == 0.0f && pIn->y == 0.0f && pIn->z == 0.0f && pIn->w == 1.0f;
}

kmQuaternion* kmQuaternionAssign(kmQuaternion* pOut, const kmQuaternion* pIn) {
    if (pOut == pIn) return pOut;
    *pOut = *pIn;
    return pOut;
}

// Reversing the vector part reverses the axis, which for a unit quaternion is the opposite
// rotation.
kmQuaternion* kmQuaternionConjugate(kmQuaternion* pOut, const kmQuaternion* pIn) {
    pOut->x = -pIn->x;
    pOut->y = -pIn->y;
    pOut->z = -pIn->z;
    pOut->w = pIn->w;
    return pOut;
}

kmQuaternion* kmQuaternionAdd(kmQuaternion* pOut, const kmQuaternion* pQ1, const kmQuaternion* pQ2) {
    pOut->x = pQ1->x + pQ2->x;
    pOut->y = pQ1->y + pQ2->y;
    pOut->z = pQ1->z + pQ2->z;
    pOut->w = pQ1->w + pQ2->w;
    return pOut;
}

kmQuaternion* kmQuaternionScale(kmQuaternion* pOut, const kmQuaternion* pIn, kmScalar s) {
    pOut->x = pIn->x * s;
    pOut->y = pIn->y * s;
    pOut->z = pIn->z * s;
    pOut->w = pIn->w * s;
    return pOut;
}

// For unit quaternions this is the cosine of half the rotation angle between them; both slerps
// start from it.
kmScalar kmQuaternionDot(const kmQuaternion* q1, const kmQuaternion* q2) {
    return q1->w * q2->w + q1->x * q2->x + q1->y * q2->y + q1->z * q2->z;
}

kmScalar kmQuaternionLengthSq(const kmQuaternion* pIn) {
    return pIn->x * pIn->x + pIn->y * pIn->y + pIn->z * pIn->z + pIn->w * pIn->w;
}

kmScalar kmQuaternionLength(const kmQuaternion* pIn) { return sqrtf(kmQuaternionLengthSq(pIn)); }

kmQuaternion* kmQuaternionNormalize(kmQuaternion* pOut, const kmQuaternion* pIn) {
    const kmScalar length = kmQuaternionLength(pIn);
    // An input too short to divide by is reported and copied through unchanged, so the result is
    // not guaranteed to have unit length.
    if (!kmCheck(std::fabs(length) > kmEpsilon, "fabs(length) > kmEpsilon")) {
        return kmQuaternionAssign(pOut, pIn);
    }
    return kmQuaternionScale(pOut, pIn, 1.0f / length);
}

kmQuaternion* kmQuaternionInverse(kmQuaternion* pOut, const kmQuaternion* pIn) {
    const kmScalar l = kmQuaternionLength(pIn);
    if (std::fabs(l) <= kmEpsilon) {
        pOut->x = pOut->y = pOut->z = pOut->w = 0.0f;
        return pOut;
    }
    kmQuaternion tmp;
    kmQuaternionConjugate(&tmp, pIn);
    return kmQuaternionScale(pOut, &tmp, 1.0f / l);
}

// The order matters: used with kmQuaternionMultiplyVec3, the product turns a vector by q2 first
// and then by q1.
kmQuaternion* kmQuaternionMultiply(kmQuaternion* pOut, const kmQuaternion* q1, const kmQuaternion* q2) {
    // Through a temporary, so that the output may also be an operand.
    kmQuaternion r;
    r.w = q1->w * q2->w - q1->x * q2->x - q1->y * q2->y - q1->z * q2->z;
    r.x = q1->w * q2->x + q1->x * q2->w + q1->y * q2->z - q1->z * q2->y;
    r.y = q1->w * q2->y + q1->y * q2->w + q1->z * q2->x - q1->x * q2->z;
    r.z = q1->w * q2->z + q1->z * q2->w + q1->x * q2->y - q1->y * q2->x;
    *pOut = r;
    return pOut;
}

kmQuaternion* kmQuaternionRotationAxis(kmQuaternion* pOut, const kmVec3* pV, kmScalar angle) {
    // Quaternions store the half angle. In radians: a quarter turn about (0, 0, 1) gives z = w =
    // 0.7071.
    const kmScalar rad = angle * 0.5f;
    const kmScalar scale = sinf(rad);
    pOut->w = cosf(rad);
    pOut->x = pV->x * scale;
    pOut->y = pV->y * scale;
    pOut->z = pV->z * scale;
    return pOut;
}

kmQuaternion* kmQuaternionRotationMatrix(kmQuaternion* pOut, const kmMat3* pIn) {
    if (pIn == nullptr) return nullptr;
    // R[r][c] = m[c * 3 + r]
    const kmScalar* m = pIn->mat;
    const kmScalar r00 = m[0], r10 = m[1], r20 = m[2];
    const kmScalar r01 = m[3], r11 = m[4], r21 = m[5];
    const kmScalar r02 = m[6], r12 = m[7], r22 = m[8];

    kmScalar x, y, z, w, s;
    // For a rotation matrix t equals 4 w squared, so s below is 4 w and the differences of
    // mirrored entries, each 4 w times a component, give x, y and z. The identity has t = 4, s =
    // 4, w = 1.
    const kmScalar t = r00 + r11 + r22 + 1.0f;
    if (t > kmEpsilon) {
        s = (kmScalar)std::sqrt((double)t) * 2.0f;
        x = (r21 - r12) / s;
        y = (r02 - r20) / s;
        z = (r10 - r01) / s;
        w = s / 4.0f;
    } else if (r00 > r11 && r00 > r22) {
        // Near a half turn w approaches zero and cannot serve as divisor, so the largest diagonal
        // entry selects the component to take from the root. A half turn about x has the diagonal
        // 1, -1, -1: t = 0, s = 4, x = 1.
        s = (kmScalar)std::sqrt((double)(1.0f + r00 - r11 - r22)) * 2.0f;
        x = s / 4.0f;
        y = (r10 + r01) / s;
        z = (r02 + r20) / s;
        w = (r21 - r12) / s;
    } else if (r11 > r22) {
        s = (kmScalar)std::sqrt((double)(1.0f + r11 - r00 - r22)) * 2.0f;
        x = (r10 + r01) / s;
        y = s / 4.0f;
        z = (r21 + r12) / s;
        w = (r02 - r20) / s;
    } else {
        s = (kmScalar)std::sqrt((double)(1.0f + r22 - r00 - r11)) * 2.0f;
        x = (r02 + r20) / s;
        y = (r21 + r12) / s;
        z = s / 4.0f;
        w = (r10 - r01) / s;
    }
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    pOut->w = w;
    return pOut;
}

kmQuaternion* kmQuaternionRotationYawPitchRoll(kmQuaternion* pOut, kmScalar yaw, kmScalar pitch,
                                               kmScalar roll) {
    // Pitch turns about x, yaw about y and roll about z, each as a half angle.
    const kmScalar ex = kmDegreesToRadians(pitch) / 2.0f;
    const kmScalar ey = kmDegreesToRadians(yaw) / 2.0f;
    const kmScalar ez = kmDegreesToRadians(roll) / 2.0f;

    const kmScalar cr = cosf(ex), sr = sinf(ex);
    const kmScalar cp = cosf(ey), sp = sinf(ey);
    const kmScalar cy = cosf(ez), sy = sinf(ez);

    const kmScalar cpcy = cp * cy;
    const kmScalar spsy = sp * sy;

    // The expanded product roll * yaw * pitch, so a vector is turned about x first, then y, then
    // z. Pitch 90 alone gives x = w = 0.7071.
    pOut->w = cr * cpcy + sr * spsy;
    pOut->x = sr * cpcy - cr * spsy;
    pOut->y = cr * sp * cy + sr * cp * sy;
    pOut->z = cr * cp * sy - sr * sp * cy;

    return kmQuaternionNormalize(pOut, pOut);
}

void kmQuaternionToAxisAngle(const kmQuaternion* pIn, kmVec3* pAxis, kmScalar* pAngle) {
    // acosf needs w within -1 to 1 and returns 0 to pi, so the doubled angle runs from 0 to a full
    // turn.
    const kmScalar tempAngle = acosf(pIn->w);
    const kmScalar scale = sqrtf(kmSQR(pIn->x) + kmSQR(pIn->y) + kmSQR(pIn->z));

    const kmScalar twoPi = kmPi * 2.0f;
    if ((scale > -kmEpsilon && scale < kmEpsilon) ||
        (scale < twoPi + kmEpsilon && scale > twoPi - kmEpsilon)) {
        *pAngle = 0.0f;
        // A vanishing vector part has no direction to divide out; the z axis stands in, with angle
        // zero.
        kmVec3Fill(pAxis, 0.0f, 0.0f, 1.0f);
    } else {
        *pAngle = tempAngle * 2.0f;
        kmVec3Fill(pAxis, pIn->x / scale, pIn->y / scale, pIn->z / scale);
        kmVec3Normalize(pAxis, pAxis);
    }
}

static bool sameQuaternion(const kmQuaternion* a, const kmQuaternion* b) {
    return a->x == b->x && a->y == b->y && a->z == b->z && a->w == b->w;
}

kmQuaternion* kmQuaternionSlerp(kmQuaternion* pOut, const kmQuaternion* q1, const kmQuaternion* q2,
                                kmScalar t) {
    // Equal inputs leave before the division by a zero sine.
    if (sameQuaternion(q1, q2)) return kmQuaternionAssign(pOut, q1);

    const kmScalar ct = kmQuaternionDot(q1, q2);
    const kmScalar theta = acosf(ct);
    // If rounding takes ct beyond +-1 the root is NaN. The negated test below catches that as well
    // as zero, which st <= 0 would not.
    const kmScalar st = (kmScalar)std::sqrt(1.0 - (double)ct * ct);
    if (!(st > 0.0f)) {
        // The two lie on one line (the cosine rounds to +-1): both weights
        // would divide by zero. Nothing lies between them to interpolate, so
        // the start is the answer rather than non-finite components.
        return kmQuaternionAssign(pOut, q1);
    }

    // Sine weights keep the angular speed constant in t. For inputs with ct = 0 and t = 0.5, both
    // weights are 0.7071. The sign of ct is kept, so a negative one takes the longer arc.
    const kmScalar stt = sinf(t * theta) / st;
    const kmScalar somt = sinf((1.0f - t) * theta) / st;

    kmQuaternion temp, temp2;
    kmQuaternionScale(&temp, q1, somt);
    kmQuaternionScale(&temp2, q2, stt);
    return kmQuaternionAdd(pOut, &temp, &temp2);
}

kmQuaternion* kmQuaternionSlerp2(kmQuaternion* pOut, const kmQuaternion* q1, kmQuaternion* q2,
                                 kmScalar t) {
    if (sameQuaternion(q1, q2)) return kmQuaternionAssign(pOut, q1);

    kmScalar cosom = kmQuaternionDot(q1, q2);
    // A quaternion and its negative are the same rotation, so flipping one changes only the path
    // taken.
    if (cosom < 0.0f) {
        cosom = -cosom;
        q2->x = -q2->x;
        q2->y = -q2->y;
        q2->z = -q2->z;
        q2->w = -q2->w;
    }

    kmScalar sclp = 1.0f - t;
    kmScalar sclq = t;
    // Up to a cosine of about 0.9 the sine weights apply. Closer inputs keep the linear weights,
    // which avoid dividing by a small sine; their blend is slightly shorter than unit length and
    // is not normalised here.
    if (1.0f - cosom > 0.1f) {
        const double omega = std::acos((double)cosom);
        const double sinom = std::sin(omega);
        sclp = (kmScalar)(std::sin((1.0 - t) * omega) / sinom);
        sclq = (kmScalar)(std::sin(t * omega) / sinom);
    }

    const kmQuaternion r = {sclp * q1->x + sclq * q2->x, sclp * q1->y + sclq * q2->y,
                            sclp * q1->z + sclq * q2->z, sclp * q1->w + sclq * q2->w};
    *pOut = r;
    return pOut;
}

kmQuaternion* kmQuaternionRotationBetweenVec3(kmQuaternion* pOut, const kmVec3* vec1,
                                              const kmVec3* vec2, const kmVec3* fallback) {
    kmVec3 v1, v2;
    kmVec3Normalize(&v1, vec1);
    kmVec3Normalize(&v2, vec2);
    const kmScalar a = kmVec3Dot(&v1, &v2);

    // Same direction, including a dot product rounded above 1: no turn is needed.
    if (a >= 1.0f) return kmQuaternionIdentity(pOut);

    // For opposite vectors the cross product vanishes and s below nears zero, so a half turn about
    // a chosen axis replaces the general formula.
    if (a < -0.999999f) {
        // The test is on the squared length, so the fallback counts from a length of 0.125. It is
        // used as given and must be a unit vector for a unit result; it is read only on this path.
        if (kmVec3LengthSq(fallback) >= kmEpsilon) {
            return kmQuaternionRotationAxis(pOut, fallback, kmPi);
        }
        kmVec3 axis;
        kmVec3 xAxis = {1.0f, 0.0f, 0.0f};
        kmVec3Cross(&axis, &xAxis, vec1);
        // vec1 lies along x, so crossing with x gives no usable axis; y is then perpendicular to
        // it.
        if (kmVec3LengthSq(&axis) < kmEpsilon) {
            kmVec3 yAxis = {0.0f, 1.0f, 0.0f};
            kmVec3Cross(&axis, &yAxis, vec1);
        }
        kmVec3Normalize(&axis, &axis);
        return kmQuaternionRotationAxis(pOut, &axis, kmPi);
    }

    // With a the cosine of the angle, s is twice the cosine of the half angle. The cross product
    // has the length of the sine, and dividing by s leaves the sine of the half angle. For x to y:
    // a = 0, s = 1.4142, z = w = 0.7071.
    const kmScalar s = sqrtf((1.0f + a) * 2.0f);
    const kmScalar invs = 1.0f / s;
    kmVec3 c;
    kmVec3Cross(&c, &v1, &v2);
    pOut->x = c.x * invs;
    pOut->y = c.y * invs;
    pOut->z = c.z * invs;
    pOut->w = s * 0.5f;
    return kmQuaternionNormalize(pOut, pOut);
}

kmVec3* kmQuaternionMultiplyVec3(kmVec3* pOut, const kmQuaternion* q, const kmVec3* v) {
    kmVec3 uv, uuv;
    const kmVec3 qvec = {q->x, q->y, q->z};
    // Expands q v q* to v + 2w (q x v) + 2 q x (q x v), valid for a unit q. A quarter turn about z
    // takes (1, 0, 0) to (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    kmVec3Cross(&uv, &qvec, v);
    kmVec3Cross(&uuv, &qvec, &uv);
    kmVec3Scale(&uv, &uv, 2.0f * q->w);
    kmVec3Scale(&uuv, &uuv, 2.0f);
    const kmVec3 in = *v;
    kmVec3Add(pOut, &in, &uv);
    return kmVec3Add(pOut, pOut, &uuv);
}

// The textbook exponential: e^w (cos |v|, v / |v| sin |v|).
kmQuaternion* kmQuaternionExp(kmQuaternion* pOut, const kmQuaternion* pIn) {
    const double vlen = std::sqrt((double)pIn->x * pIn->x + (double)pIn->y * pIn->y +
                                  (double)pIn->z * pIn->z);
    const double ew = std::exp((double)pIn->w);
    // sin(v) / v tends to 1 as v shrinks, so a zero vector part uses that limit instead of 0 / 0.
    const double k = vlen > 0.0 ? ew * std::sin(vlen) / vlen : ew;
    const kmQuaternion r = {(kmScalar)(pIn->x * k), (kmScalar)(pIn->y * k), (kmScalar)(pIn->z * k),
                            (kmScalar)(ew * std::cos(vlen))};
    *pOut = r;
    return pOut;
}

// The textbook logarithm: (ln |q|, v / |v| acos(w / |q|)).
kmQuaternion* kmQuaternionLn(kmQuaternion* pOut, const kmQuaternion* pIn) {
    const double vlen = std::sqrt((double)pIn->x * pIn->x + (double)pIn->y * pIn->y +
                                  (double)pIn->z * pIn->z);
    const double qlen = std::sqrt(vlen * vlen + (double)pIn->w * pIn->w);
    // Undoes kmQuaternionExp for vector lengths up to pi: (0, 0, 1, 0) has acos(0) = 1.5708,
    // giving (0, 0, 1.5708, 0). A zero quaternion yields minus infinity in w.
    const double k = vlen > 0.0 ? std::acos(pIn->w / qlen) / vlen : 0.0;
    const kmQuaternion r = {(kmScalar)(pIn->x * k), (kmScalar)(pIn->y * k), (kmScalar)(pIn->z * k),
                            (kmScalar)std::log(qlen)};
    *pOut = r;
    return pOut;
}
