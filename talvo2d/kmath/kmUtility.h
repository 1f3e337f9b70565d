#ifndef TALVO2D_KMATH_KMUTILITY_H
#define TALVO2D_KMATH_KMUTILITY_H

// Scalar constants and helpers of the engine's matrix and vector library.
// The constants are the engine's own, deliberately short: results built on
// them (projections, degree conversions) must match the device, so they
// are not replaced by full-precision values.

typedef float kmScalar;

// Every tolerance in the library.
const kmScalar kmEpsilon = 0.015625f;  // 1/64
const kmScalar kmPi = 3.141592f;
const kmScalar kmDegreesToRadiansFactor = 0.017453f;
const kmScalar kmRadiansToDegreesFactor = 57.29578f;

kmScalar kmSQR(kmScalar s);
kmScalar kmDegreesToRadians(kmScalar degrees);
kmScalar kmRadiansToDegrees(kmScalar radians);
kmScalar kmMin(kmScalar lhs, kmScalar rhs);
kmScalar kmMax(kmScalar lhs, kmScalar rhs);
bool kmAlmostEqual(kmScalar lhs, kmScalar rhs);

// Reports a broken precondition of the library: in the plug-in's flavour
// an engine assertion with the message; in the application's a log line
// "Assert failed: <message>". Returns cond, so that the caller refuses the
// operation when it is false.
bool kmCheck(bool cond, const char* message);

#endif
