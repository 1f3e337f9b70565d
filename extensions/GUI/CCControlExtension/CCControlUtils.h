/*
 * Plain colour structs and static helpers for controls, usable without creating an object.
 */
#ifndef EXTENSIONS_GUI_CCCONTROLEXTENSION_CCCONTROLUTILS_H
#define EXTENSIONS_GUI_CCCONTROLEXTENSION_CCCONTROLUTILS_H

#include "cocoa/CCGeometry.h"

namespace talvo2d {
class CCNode;
class CCSprite;
namespace extension {

struct RGBA {
    double r, g, b, a;
};

// Hue in degrees.
struct HSV {
    // From HSVfromRGB, v has the scale of the RGB channels, and h is -1 for black and not a number
    // for other greys.
    double h, s, v;
};

// Stateless helpers beside the controls.
class CCControlUtils
{
public:
    static CCSprite* addSpriteToTargetWithPosAndAnchor(const char* spriteFrameName, CCNode* target, CCPoint pos,
                                                      CCPoint anchor);
    static HSV HSVfromRGB(RGBA value);
    static RGBA RGBfromHSV(HSV value);
    static CCRect CCRectUnion(const CCRect& src1, const CCRect& src2);
};

}  // namespace extension
}  // namespace talvo2d

#endif
