#ifndef SCRIPTING_LUA_LUANUMBER_H
#define SCRIPTING_LUA_LUANUMBER_H

// Lua numbers are doubles; the bindings hand integers to the engine. The
// conversion follows the engine's saturation rule (the device's answer):
// 32- and 64-bit targets saturate, NaN gives 0, and narrower targets keep
// the low bits of the value saturated to a signed 32-bit register.

#include <cstdint>
#include <type_traits>

#include "support/Saturate.h"

namespace talvo_lua {

template <class T>
inline T to_integer(double v)
{
    static_assert(std::is_integral<T>::value, "integer types only");
    if (std::is_same<T, bool>::value) return v != 0;
    if (sizeof(T) >= 4) return talvo2d::saturateCast<T>(v);
    const uint32_t reg = static_cast<uint32_t>(talvo2d::saturateToInt32(v));
    return static_cast<T>(static_cast<typename std::make_unsigned<T>::type>(reg));
}

}  // namespace talvo_lua

// Used by the generated bindings in place of a plain cast.
#define talvo_lua_int(T, v) (talvo_lua::to_integer<T>(v))

#endif
