/*
 * Supplies the scalar arithmetic, the tolerance comparison and the reporting of broken
 * preconditions on which the vector and quaternion code relies.
 */
#include "kmath/kmUtility.h"

#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

kmScalar kmSQR(kmScalar s) { return s * s; }
kmScalar kmDegreesToRadians(kmScalar degrees) { return degrees * kmDegreesToRadiansFactor; }
kmScalar kmRadiansToDegrees(kmScalar radians) { return radians * kmRadiansToDegreesFactor; }
kmScalar kmMin(kmScalar lhs, kmScalar rhs) { return lhs < rhs ? lhs : rhs; }
kmScalar kmMax(kmScalar lhs, kmScalar rhs) { return lhs > rhs ? lhs : rhs; }

// The tolerance is absolute and its bounds are excluded: 0 and 0.015625 are unequal. NaN equals
// nothing.
bool kmAlmostEqual(kmScalar lhs, kmScalar rhs) {
    return lhs + kmEpsilon > rhs && lhs - kmEpsilon < rhs;
}

bool kmCheck(bool cond, const char* message) {
    if (cond) return true;
    if (talvo2d::isPluginFlavour()) {
        talvo2d::CCAssertFailed(message, message, __FILE__, __LINE__);
    } else {
        talvo2d::CCLog("Assert failed: %s", message);
    }
    return false;
}
