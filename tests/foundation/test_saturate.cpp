#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/Saturate.h"

USING_NS_CC;

TEST(Saturate, TruncatesTowardZeroAndClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double in; int32_t i32; uint32_t u32; uint8_t u8; } cases[] = {
        {0.0, 0, 0, 0},
        {-0.0, 0, 0, 0},
        {1.9, 1, 1, 1},
        {-1.9, -1, 0, 0},
        {255.9, 255, 255, 255},
        {256.0, 256, 256, 255},
        {2147483647.0, 2147483647, 2147483647u, 255},
        {2147483648.0, 2147483647, 2147483648u, 255},
        {-2147483648.0, INT32_MIN, 0, 0},
        {-2147483649.0, INT32_MIN, 0, 0},
        {4294967296.0, 2147483647, 4294967295u, 255},
        {1e30, 2147483647, 4294967295u, 255},
        {inf, 2147483647, 4294967295u, 255},
        {-inf, INT32_MIN, 0, 0},
        {NAN, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturateToInt32(c.in), c.i32) << c.in;
        EXPECT_EQ(saturateToUInt32(c.in), c.u32) << c.in;
        EXPECT_EQ(saturateToUInt8(c.in), c.u8) << c.in;
    }
}

TEST(Saturate, SixtyFourBitLimits) {
    EXPECT_EQ(saturateToInt64(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(saturateToInt64(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(saturateToInt64(-1e300), INT64_MIN);
    EXPECT_EQ(saturateToInt64(9007199254740993.0), 9007199254740992);  // 2^53 + 1 rounds in double
    EXPECT_EQ(saturateToUInt64(18446744073709551616.0), UINT64_MAX);
    EXPECT_EQ(saturateToUInt64(-5.0), 0u);
    EXPECT_EQ(saturateToInt16(40000.0), INT16_MAX);
    EXPECT_EQ(saturateToUInt16(-40000.0), 0);
}

TEST(Saturate, ByteWrapping) {
    EXPECT_EQ(truncateToByteWrapping(255.0), 255);
    EXPECT_EQ(truncateToByteWrapping(256.0), 0);
    EXPECT_EQ(truncateToByteWrapping(510.0), 254);
    EXPECT_EQ(truncateToByteWrapping(-1.0), 255);
    EXPECT_EQ(truncateToByteWrapping(-0.5), 0);
    EXPECT_EQ(truncateToByteWrapping(NAN), 0);
    EXPECT_EQ(truncateToByteWrapping(1e20), 255);
    EXPECT_EQ(truncateToByteWrapping(-1e20), 0);  // INT32_MIN's low byte
}
