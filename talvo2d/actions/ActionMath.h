#ifndef TALVO2D_ACTIONS_ACTIONMATH_H
#define TALVO2D_ACTIONS_ACTIONMATH_H

#include <cstdlib>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// The actions' curves and grid effects compute in float: one
// single-precision pi for all of them.
constexpr float kActionPi = 3.14159265358979323846f;
constexpr float kActionHalfPi = 1.57079632679489661923f;

// A random offset in [-range, range - 1] from the process-wide generator,
// as the shaky and shattered grid effects draw them; the range is positive
// (each effect checks it when it is made).
inline float randomGridOffset(int range) { return static_cast<float>(std::rand() % (range * 2) - range); }

NS_CC_END

#endif
