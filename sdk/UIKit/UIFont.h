#ifndef SDK_UIKIT_UIFONT_H
#define SDK_UIKIT_UIFONT_H

#include "Foundation/CGGeometry.h"

// The platform's standard font sizes, in points.
class UIFont {
public:
    static CGFloat systemFontSize() { return 14.0; }
    static CGFloat smallSystemFontSize() { return 12.0; }
    static CGFloat labelFontSize() { return 17.0; }
    static CGFloat buttonFontSize() { return 18.0; }
};

#endif
