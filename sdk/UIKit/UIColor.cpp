#include "UIKit/UIColor.h"

#include <algorithm>

UIColor* UIColor::colorWithRedGreenBlueAlpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto clamp = [](CGFloat v) { return std::max<CGFloat>(0, std::min<CGFloat>(1, v)); };
    UIColor* c = new UIColor(CGColorMake(clamp(red), clamp(green), clamp(blue), clamp(alpha)));
    c->autorelease();
    return c;
}
