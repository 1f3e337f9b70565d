#ifndef TALVO2D_SUPPORT_SATURATE_H
#define TALVO2D_SUPPORT_SATURATE_H

// Float-to-integer conversions with fixed results.
//
// A plain C++ cast of a floating-point value that does not fit the target
// type is undefined (and on x86-64 gives the "integer indefinite" pattern),
// while the device's processor saturates. Conversions whose results matter
// go through these helpers, which give the device's answer everywhere:
// truncation toward zero, values beyond the range clamp to the nearest
// limit, NaN gives 0.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

template <typename Int>
inline Int saturateCast(double value) {
    static_assert(std::is_integral<Int>::value, "integer target only");
    using Limits = std::numeric_limits<Int>;
    if (std::isnan(value)) return 0;
    // 2^digits is the first value above the range; it is exact in double.
    const double above = std::ldexp(1.0, Limits::digits);
    if (value >= above) return Limits::max();
    if (Limits::is_signed) {
        if (value <= -above) return Limits::min();
    } else if (value <= 0.0) {
        return 0;
    }
    return static_cast<Int>(value);  // in range: truncates toward zero
}

inline int32_t saturateToInt32(double value) { return saturateCast<int32_t>(value); }
inline uint32_t saturateToUInt32(double value) { return saturateCast<uint32_t>(value); }
inline int64_t saturateToInt64(double value) { return saturateCast<int64_t>(value); }
inline uint64_t saturateToUInt64(double value) { return saturateCast<uint64_t>(value); }
inline int16_t saturateToInt16(double value) { return saturateCast<int16_t>(value); }
inline uint16_t saturateToUInt16(double value) { return saturateCast<uint16_t>(value); }
inline uint8_t saturateToUInt8(double value) { return saturateCast<uint8_t>(value); }

// The low eight bits of the value truncated to a (saturated) 32-bit
// integer: how the device narrows a float channel to a byte, so values
// outside 0-255 wrap instead of clamping.
inline uint8_t truncateToByteWrapping(double value) {
    return static_cast<uint8_t>(static_cast<uint32_t>(saturateToInt32(value)) & 0xFFu);
}

NS_CC_END

#endif
