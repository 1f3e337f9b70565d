/*
 * Does the vector work declared in the header, mostly by handing it to the matching CCPoint
 * member. The clamps, the unsigned angle and the intersections are worked out here instead. Both
 * the segment test and the meeting point rest on ccpLineIntersect, which reports how far along
 * each line the crossing lies.
 */
#include "support/CCPointExtension.h"

#include <cfloat>
#include <cmath>

NS_CC_BEGIN

float ccpLength(const CCPoint& v) { return v.getLength(); }
float ccpDistance(const CCPoint& v1, const CCPoint& v2) { return (v1 - v2).getLength(); }
CCPoint ccpNormalize(const CCPoint& v) { return v.normalize(); }
CCPoint ccpForAngle(float a) { return CCPoint::forAngle(a); }
float ccpToAngle(const CCPoint& v) { return v.getAngle(); }
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha) { return a.lerp(b, alpha); }
bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float var) { return a.fuzzyEquals(b, var); }
float ccpAngleSigned(const CCPoint& a, const CCPoint& b) { return a.getAngle(b); }

CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) {
    return v.rotateByAngle(pivot, angle);
}

float clampf(float value, float min_inclusive, float max_inclusive) {
    // Reversed bounds are swapped first: clampf(5, 10, 0) then tests against 0 to 10 and gives 5,
    // where the unswapped tests would give 10.
    if (min_inclusive > max_inclusive) {
        float tmp = min_inclusive;
        min_inclusive = max_inclusive;
        max_inclusive = tmp;
    }
    if (value < min_inclusive) return min_inclusive;
    // NaN fails this comparison and the one before it, so it falls through to the upper bound.
    if (value < max_inclusive) return value;
    return max_inclusive;
}

// Each axis is clamped by itself, so bounds reversed on one axis only are swapped there alone.
CCPoint ccpClamp(const CCPoint& p, const CCPoint& min_inclusive, const CCPoint& max_inclusive) {
    return CCPoint(clampf(p.x, min_inclusive.x, max_inclusive.x),
                   clampf(p.y, min_inclusive.y, max_inclusive.y));
}

CCPoint ccpFromSize(const CCSize& s) { return CCPoint(s.width, s.height); }

CCPoint ccpCompOp(const CCPoint& p, float (*opFunc)(float)) {
    float x = opFunc(p.x);  // x before y, as callers with side effects expect
    float y = opFunc(p.y);
    return CCPoint(x, y);
}

CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x * b.x, a.y * b.y); }

float ccpAngle(const CCPoint& a, const CCPoint& b) {
    // The dot product of two unit vectors can round just beyond +-1 (for
    // two equal vectors (2, 3) it is 1.0000001); the arc cosine of that
    // would be NaN, so it is brought back into range first.
    float cosine = ccpDot(ccpNormalize(a), ccpNormalize(b));
    if (cosine > 1.0f) cosine = 1.0f;
    if (cosine < -1.0f) cosine = -1.0f;  // NaN passes through both tests
    float angle = acosf(cosine);
    if (std::fabs(angle) < FLT_EPSILON) return 0.0f;
    return angle;
}

bool ccpLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D,
                      float* S, float* T) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;

    const float BAx = B.x - A.x;
    const float BAy = B.y - A.y;
    const float DCx = D.x - C.x;
    const float DCy = D.y - C.y;
    const float ACx = A.x - C.x;
    const float ACy = A.y - C.y;

    // For A (0, 0), B (4, 0), C (1, -1), D (1, 1) this is 2 * 4 - 0 * 0 = 8; the numerators are 2
    // and 4, so S is 0.25 and T is 0.5, and both lines give (1, 0).
    const float denom = DCy * BAx - DCx * BAy;
    *S = DCx * ACy - DCy * ACx;
    *T = BAx * ACy - BAy * ACx;

    if (denom == 0.0f) {
        // Parallel: they coincide when either numerator vanishes too.
        return *S == 0.0f || *T == 0.0f;
    }
    *S = *S / denom;
    *T = *T / denom;
    return true;
}

bool ccpSegmentIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D) {
    float S = 0.0f, T = 0.0f;
    // The call must stay first, since it fills S and T for the range tests. With A (0, 0), B (4,
    // 0), C (1, 1), D (1, 3) the lines meet, but T is -0.5, before C, so the answer is false.
    return ccpLineIntersect(A, B, C, D, &S, &T) && S >= 0.0f && S <= 1.0f && T >= 0.0f && T <= 1.0f;
}

CCPoint ccpIntersectPoint(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D) {
    float S = 0.0f, T = 0.0f;
    if (ccpLineIntersect(A, B, C, D, &S, &T)) {
        // S is a fraction of the way from A to B: 0.25 between (0, 0) and (4, 0) gives (1, 0).
        return CCPoint(A.x + S * (B.x - A.x), A.y + S * (B.y - A.y));
    }
    return CCPointZero;
}

NS_CC_END
