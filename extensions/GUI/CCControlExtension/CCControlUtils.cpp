/*
 * Places sprites by frame name, converts colours between RGB and HSV and joins rectangles, all
 * without stored state. The two conversions fit together: black and grey have no hue, and
 * RGBfromHSV rebuilds them from the value alone. Alpha is not carried through HSV and comes back
 * as 1.
 */
#include "GUI/CCControlExtension/CCControlUtils.h"

#include "sprite_nodes/CCSprite.h"

#include <algorithm>
#include <cmath>

namespace talvo2d {
namespace extension {

CCSprite* CCControlUtils::addSpriteToTargetWithPosAndAnchor(const char* spriteFrameName, CCNode* target, CCPoint pos,
                                                           CCPoint anchor)
{
    CCSprite* sprite = CCSprite::createWithSpriteFrameName(spriteFrameName);
    if (!sprite) return nullptr;
    sprite->setPosition(pos);
    sprite->setAnchorPoint(anchor);
    // Without a target the sprite has no parent and is only autoreleased, so the caller must
    // retain it or add it somewhere.
    if (target) target->addChild(sprite);
    return sprite;
}

HSV CCControlUtils::HSVfromRGB(RGBA value)
{
    HSV out;
    const double min = std::min(std::min(value.r, value.g), value.b);
    const double max = std::max(std::max(value.r, value.g), value.b);
    out.v = max;
    const double delta = max - min;
    // Black would divide by zero below. The hue of -1 marks it as having none.
    if (!(max > 0.0)) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    out.s = delta / max;
    // A grey divides 0 by 0: its hue is not a number, which RGBfromHSV
    // turns back into the grey.
    if (value.r >= max) {
        // Red sits at 0, green at 2 and blue at 4, in steps of 60 degrees. (1, 0.5, 0) gives 0.5,
        // which is 30 degrees.
        out.h = (value.g - value.b) / delta;
    } else if (value.g >= max) {
        out.h = 2.0 + (value.b - value.r) / delta;
    } else {
        out.h = 4.0 + (value.r - value.g) / delta;
    }
    out.h *= 60.0;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, stored as 330.
    if (out.h < 0.0) out.h += 360.0;
    return out;
}

RGBA CCControlUtils::RGBfromHSV(HSV value)
{
    RGBA out;
    out.a = 1;
    if (value.s <= 0.0) {
        // Without saturation the colour is the grey of its value, whatever
        // the hue says; a grey with a hue must not turn black.
        out.r = value.v;
        out.g = value.v;
        out.b = value.v;
        return out;
    }
    double hh = value.h;
    // Casting a hue that is not finite to long would be undefined, so it becomes 0, as does 360.
    if (hh >= 360.0 || !std::isfinite(hh)) hh = 0.0;
    hh /= 60.0;
    // Hue 30 with s and v at 1 gives sector 0, ff 0.5, p 0 and t 0.5, so (1, 0.5, 0) again.
    const long i = static_cast<long>(hh);
    const double ff = hh - i;
    const double p = value.v * (1.0 - value.s);
    const double q = value.v * (1.0 - (value.s * ff));
    const double t = value.v * (1.0 - (value.s * (1.0 - ff)));
    switch (i) {
    case 0: out.r = value.v; out.g = t; out.b = p; break;
    case 1: out.r = q; out.g = value.v; out.b = p; break;
    case 2: out.r = p; out.g = value.v; out.b = t; break;
    case 3: out.r = p; out.g = q; out.b = value.v; break;
    case 4: out.r = t; out.g = p; out.b = value.v; break;
    default: out.r = value.v; out.g = p; out.b = q; break;
    }
    return out;
}

CCRect CCControlUtils::CCRectUnion(const CCRect& src1, const CCRect& src2)
{
    // The result also covers a gap between the two: spans 0 to 10 and 20 to 30 give 0 to 30.
    const float x1 = std::min(src1.getMinX(), src2.getMinX());
    const float y1 = std::min(src1.getMinY(), src2.getMinY());
    const float x2 = std::max(src1.getMaxX(), src2.getMaxX());
    const float y2 = std::max(src1.getMaxY(), src2.getMaxY());
    return CCRectMake(x1, y1, x2 - x1, y2 - y1);
}

}  // namespace extension
}  // namespace talvo2d
