#ifndef SDK_UIKIT_UIFONT_H
#define SDK_UIKIT_UIFONT_H

#include "Foundation/CGGeometry.h"

// A font as views use it: the system family at a size, regular or bold
// (a value; the platform shares fonts by reference). The statics are the
// platform's standard sizes, in points.
class UIFont {
public:
    UIFont() = default;
    static UIFont systemFontOfSize(CGFloat size) { return UIFont(size, false); }
    static UIFont boldSystemFontOfSize(CGFloat size) { return UIFont(size, true); }
    CGFloat pointSize() const { return m_fSize; }
    bool isBold() const { return m_bBold; }

    static CGFloat systemFontSize() { return 14.0; }
    static CGFloat smallSystemFontSize() { return 12.0; }
    static CGFloat labelFontSize() { return 17.0; }
    static CGFloat buttonFontSize() { return 18.0; }

private:
    UIFont(CGFloat size, bool bold) : m_fSize(size), m_bBold(bold) {}
    CGFloat m_fSize = 17.0;
    bool m_bBold = false;
};

#endif
