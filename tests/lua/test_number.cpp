/*
 * Checks talvo_lua_int against one table of doubles, converting each to four integer types.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LuaNumber.h"

TEST(LuaNumber, ConversionsSaturateLikeTheDevice)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // Narrow types keep the low bits of the saturated int: 3e9 clamps to 0x7FFFFFFF, giving byte
    // 255 and short -1, while 300 gives byte 300 - 256 = 44. NaN becomes 0 throughout.
    const struct { double v; int asInt; unsigned asUnsigned; unsigned char asByte; short asShort; } cases[] = {
        {2.9, 2, 2, 2, 2},
        {-2.9, -2, 0, 254, -2},
        {3e9, 2147483647, 3000000000u, 255, -1},
        {-3e9, -2147483647 - 1, 0, 0, 0},
        {inf, 2147483647, 4294967295u, 255, -1},
        {-inf, -2147483647 - 1, 0, 0, 0},
        {nan, 0, 0, 0, 0},
        {300, 300, 300, 44, 300},
        {4294967295.0, 2147483647, 4294967295u, 255, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.asInt, talvo_lua_int(int, c.v)) << c.v;
        EXPECT_EQ(c.asUnsigned, talvo_lua_int(unsigned int, c.v)) << c.v;
        EXPECT_EQ(c.asByte, talvo_lua_int(unsigned char, c.v)) << c.v;
        EXPECT_EQ(c.asShort, talvo_lua_int(short, c.v)) << c.v;
    }
}
