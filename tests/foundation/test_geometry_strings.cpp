/*
 * Feeds brace-delimited text to the point, size and rectangle parsers and checks the floats that
 * come back. Tables of text and expected numbers drive both tests. Malformed text, like a null
 * pointer, yields zeros instead of an error, so a caller can't tell "{0,0}" from a parse failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/CCNS.h"

USING_NS_CC;

TEST(GeometryFromStrings, PointsAndSizes) {
    struct Case { const char* text; float x, y; } cases[] = {
        {"{3,4}", 3, 4},
        {"{ 3 , 4 }", 3, 4},
        {"abc{3,4}xyz", 3, 4},
        {"{a,b}", 0, 0},         // non-empty parts, atof gives 0
        {"{1.5e1,-2}", 15, -2},
        {"{ ,4}", 0, 4},         // a part of spaces is 0
        {"{3,4,5}", 0, 0},
        {"{3,}", 0, 0},
        {"{,4}", 0, 0},
        {"{}", 0, 0},
        {"3,4", 0, 0},
        {"}3,4{", 0, 0},
        {"", 0, 0},
        {"{{1,2},{3,4}}", 0, 0},  // nested: not a pair
        {"{3,4", 0, 0},
        {"{1e400,2}", HUGE_VALF, 2},  // beyond float: infinite, not undefined
    };
    for (const auto& c : cases) {
        const CCPoint p = CCPointFromString(c.text);
        // Exact comparison suits the table: its finite values have exact float forms, and infinity
        // equals infinity here, while a tolerance check would subtract the two and get NaN.
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
        // The same text goes through the size parser, which must accept and refuse the same forms
        // as the point parser.
        const CCSize s = CCSizeFromString(c.text);
        EXPECT_EQ(s.width, c.x) << c.text;
        EXPECT_EQ(s.height, c.y) << c.text;
    }
    EXPECT_TRUE(CCPointFromString(nullptr).equals(CCPointZero));
    EXPECT_TRUE(CCSizeFromString(nullptr).equals(CCSizeZero));
}

TEST(GeometryFromStrings, Rectangles) {
    struct Case { const char* text; float x, y, w, h; } cases[] = {
        {"{{1,2},{3,4}}", 1, 2, 3, 4},
        {"{ {1, 2}, {3, 4} }", 1, 2, 3, 4},
        {"{{1,2},{3,4}}}", 1, 2, 3, 4},  // only the third "}" matters
        {"{{-1.5,2e1},{0.25,-4}}", -1.5f, 20, 0.25f, -4},
        {"{1,2,3,4}", 0, 0, 0, 0},
        {"{{1,2},{3,4}", 0, 0, 0, 0},      // two "}" only
        {"{{1,2}{3,4}}", 0, 0, 0, 0},      // no comma after the point
        {"{{1,2},{3}}", 0, 0, 0, 0},
        {"{{1},{3,4}}", 0, 0, 0, 0},
        {"}}}{", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CCRect r = CCRectFromString(c.text);
        // A malformed row expects the zero rectangle, so one bad half discards the good one too:
        // "{{1,2},{3}}" doesn't keep the origin 1,2.
        EXPECT_TRUE(r.equals(CCRect(c.x, c.y, c.w, c.h))) << c.text << " -> " << r.origin.x << ","
                                                           << r.origin.y << "," << r.size.width << ","
                                                           << r.size.height;
    }
    EXPECT_TRUE(CCRectFromString(nullptr).equals(CCRectZero));
}
