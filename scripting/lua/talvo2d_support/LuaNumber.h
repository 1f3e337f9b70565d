#ifndef SCRIPTING_LUA_LUANUMBER_H
#define SCRIPTING_LUA_LUANUMBER_H

// Lua numbers are doubles; the bindings hand integers to the engine. A
// plain C++ cast of an out-of-range or NaN double is undefined, while the
// device's processor gives a fixed answer: its conversion to a 32-bit (or
// 64-bit) register saturates and turns NaN into 0, and a narrower C type
// then keeps the low bits of that register. These helpers give the same
// results here.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace talvo_lua {

template <class W>
inline W saturate_to(double v)
{
    if (std::isnan(v)) return 0;
    // Compare against the exact power of two above the range, since the
    // maximum itself may not be representable as a double.
    constexpr int bits = std::numeric_limits<W>::digits;
    const double above = std::ldexp(1.0, bits);
    if (std::is_signed<W>::value) {
        if (v >= above) return std::numeric_limits<W>::max();
        if (v < -above) return std::numeric_limits<W>::min();
    } else {
        if (v >= above) return std::numeric_limits<W>::max();
        if (v <= -1.0) return 0;
    }
    return static_cast<W>(v);  // in range: truncation toward zero
}

template <class T>
inline T to_integer(double v)
{
    static_assert(std::is_integral<T>::value, "integer types only");
    if (std::is_same<T, bool>::value) return v != 0;
    using Wide = typename std::conditional<
        (sizeof(T) > 4),
        typename std::conditional<std::is_signed<T>::value, int64_t, uint64_t>::type,
        typename std::conditional<std::is_signed<T>::value, int32_t, uint32_t>::type>::type;
    const Wide w = saturate_to<Wide>(v);
    // Narrow types keep the low bits of the register, as a store does.
    return static_cast<T>(static_cast<typename std::make_unsigned<T>::type>(w));
}

}  // namespace talvo_lua

// Used by the generated bindings in place of a plain cast.
#define talvo_lua_int(T, v) (talvo_lua::to_integer<T>(v))

#endif
