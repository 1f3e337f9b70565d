/*
 * Builds autoreleased colours from clamped components, turning hue, saturation and brightness into
 * red, green and blue first.
 */
#include "UIKit/UIColor.h"

#include <algorithm>

UIColor* UIColor::colorWithRedGreenBlueAlpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto clamp = [](CGFloat v) { return std::max<CGFloat>(0, std::min<CGFloat>(1, v)); };
    UIColor* c = new UIColor(CGColorMake(clamp(red), clamp(green), clamp(blue), clamp(alpha)));
    c->autorelease();
    return c;
}

UIColor* UIColor::colorWithHueSaturationBrightnessAlpha(CGFloat hue, CGFloat saturation, CGFloat brightness,
                                                       CGFloat alpha) {
    auto clamp = [](CGFloat v) { return v < 0 ? 0 : v > 1 ? 1 : v; };
    const CGFloat s = clamp(saturation), v = clamp(brightness);
    // Hue 1 is red again, like hue 0.
    CGFloat h = clamp(hue) * 6;
    if (h >= 6) h = 0;
    // The wheel has six sectors, and f is the position within one. Hue 0.5 at full saturation and
    // brightness gives h = 3, sector 3, f = 0, so p = 0 and q = 1: red 0, green 1, blue 1, which
    // is cyan.
    const int sector = static_cast<int>(h);
    const CGFloat f = h - sector;
    const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    CGFloat r = v, g = t, b = p;
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    // Sector 5, the way from magenta back to red.
    default: r = v; g = p; b = q; break;
    }
    return colorWithRedGreenBlueAlpha(r, g, b, alpha);
}
