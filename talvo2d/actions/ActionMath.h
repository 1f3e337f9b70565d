#ifndef TALVO2D_ACTIONS_ACTIONMATH_H
#define TALVO2D_ACTIONS_ACTIONMATH_H

#include <cmath>
#include <cstdlib>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// The actions' curves and grid effects compute in float: the C library's
// pi, rounded once to single precision, for all of them.
constexpr float kActionPi = static_cast<float>(M_PI);
constexpr float kActionHalfPi = static_cast<float>(M_PI_2);

// A random offset in [-range, range - 1] from the process-wide generator,
// as the shaky and shattered grid effects draw them; the range is positive
// (each effect checks it when it is made).
inline float randomGridOffset(int range) { return static_cast<float>(std::rand() % (range * 2) - range); }

NS_CC_END

#endif
