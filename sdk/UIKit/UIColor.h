#ifndef SDK_UIKIT_UICOLOR_H
#define SDK_UIKIT_UICOLOR_H

#include "Foundation/NSObject.h"
#include "QuartzCore/CGColor.h"

// A colour as views use it; CGColor() is what layers take.
class UIColor : public NSObject {
public:
    // Autoreleased.
    static UIColor* colorWithRedGreenBlueAlpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static UIColor* blackColor() { return colorWithRedGreenBlueAlpha(0, 0, 0, 1); }
    static UIColor* whiteColor() { return colorWithRedGreenBlueAlpha(1, 1, 1, 1); }
    static UIColor* blueColor() { return colorWithRedGreenBlueAlpha(0, 0, 1, 1); }
    static UIColor* yellowColor() { return colorWithRedGreenBlueAlpha(1, 1, 0, 1); }
    static UIColor* clearColor() { return colorWithRedGreenBlueAlpha(0, 0, 0, 0); }

    ::CGColor CGColor() const { return m_tColor; }
    const char* className() const override { return "UIColor"; }

private:
    explicit UIColor(const ::CGColor& c) : m_tColor(c) {}
    ::CGColor m_tColor;
};

#endif
