/*
 * Converts colours between byte and float channels and compares float colours.
 */
#include "ccTypes.h"

#include "support/Saturate.h"

NS_CC_BEGIN

ccColor4F ccc4FFromccc3B(ccColor3B c) {
    ccColor4F c4 = {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f};
    return c4;
}

ccColor4F ccc4FFromccc4B(ccColor4B c) {
    ccColor4F c4 = {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
    return c4;
}

ccColor4B ccc4BFromccc4F(ccColor4F c) {
    // A channel of 0.5 becomes 127.5 and is stored as 127, so nothing is rounded to the nearest
    // byte.
    ccColor4B ret = {truncateToByteWrapping(c.r * 255.f), truncateToByteWrapping(c.g * 255.f),
                     truncateToByteWrapping(c.b * 255.f), truncateToByteWrapping(c.a * 255.f)};
    return ret;
}

bool ccc4FEqual(ccColor4F a, ccColor4F b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

NS_CC_END
