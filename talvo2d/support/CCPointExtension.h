#ifndef TALVO2D_SUPPORT_CCPOINTEXTENSION_H
#define TALVO2D_SUPPORT_CCPOINTEXTENSION_H

// Free vector algebra on CCPoint. The wrappers give exactly the result of
// the CCPoint member they name; the intersection functions and clampf
// carry rules of their own.

#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

inline CCPoint ccp(float x, float y) { return CCPoint(x, y); }

inline CCPoint ccpNeg(const CCPoint& v) { return -v; }
inline CCPoint ccpAdd(const CCPoint& v1, const CCPoint& v2) { return v1 + v2; }
inline CCPoint ccpSub(const CCPoint& v1, const CCPoint& v2) { return v1 - v2; }
inline CCPoint ccpMult(const CCPoint& v, float s) { return v * s; }
inline CCPoint ccpMidpoint(const CCPoint& v1, const CCPoint& v2) { return (v1 + v2) / 2.0f; }
inline float ccpDot(const CCPoint& v1, const CCPoint& v2) { return v1.dot(v2); }
inline float ccpCross(const CCPoint& v1, const CCPoint& v2) { return v1.cross(v2); }
inline CCPoint ccpPerp(const CCPoint& v) { return v.getPerp(); }
inline CCPoint ccpRPerp(const CCPoint& v) { return v.getRPerp(); }
inline CCPoint ccpProject(const CCPoint& v1, const CCPoint& v2) { return v1.project(v2); }
inline CCPoint ccpRotate(const CCPoint& v1, const CCPoint& v2) { return v1.rotate(v2); }
inline CCPoint ccpUnrotate(const CCPoint& v1, const CCPoint& v2) { return v1.unrotate(v2); }
inline float ccpLengthSQ(const CCPoint& v) { return v.getLengthSq(); }
inline float ccpDistanceSQ(const CCPoint p1, const CCPoint p2) { return (p1 - p2).getLengthSq(); }

float CC_DLL ccpLength(const CCPoint& v);
float CC_DLL ccpDistance(const CCPoint& v1, const CCPoint& v2);
CCPoint CC_DLL ccpNormalize(const CCPoint& v);
CCPoint CC_DLL ccpForAngle(float a);
float CC_DLL ccpToAngle(const CCPoint& v);
CCPoint CC_DLL ccpLerp(const CCPoint& a, const CCPoint& b, float alpha);
bool CC_DLL ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance);
float CC_DLL ccpAngleSigned(const CCPoint& a, const CCPoint& b);
CCPoint CC_DLL ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle);

// value clamped between the two bounds, whichever order they come in;
// a NaN value gives the upper bound.
float CC_DLL clampf(float value, float min_inclusive, float max_inclusive);
CCPoint CC_DLL ccpClamp(const CCPoint& p, const CCPoint& min_inclusive, const CCPoint& max_inclusive);
CCPoint CC_DLL ccpFromSize(const CCSize& s);
// op is called on x first, then on y.
CCPoint CC_DLL ccpCompOp(const CCPoint& p, float (*opFunc)(float));
CCPoint CC_DLL ccpCompMult(const CCPoint& a, const CCPoint& b);
// Unsigned angle between the two directions; below FLT_EPSILON it is 0.
float CC_DLL ccpAngle(const CCPoint& a, const CCPoint& b);

// Intersects the line A-B with the line C-D: A + S (B - A) = C + T (D - C).
// False, S and T untouched, when a line is undefined (its two points are
// equal). Parallel lines: true when they coincide (S and T then hold the
// raw numerators), false otherwise.
bool CC_DLL ccpLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D,
                             float* S, float* T);
// The segments A-B and C-D share a point (end points included).
bool CC_DLL ccpSegmentIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D);
// Where the lines A-B and C-D meet; CCPointZero when they do not.
CCPoint CC_DLL ccpIntersectPoint(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D);

NS_CC_END

#endif
