/*
 * An immutable colour object wrapping the CGColor that layers draw with. The factories lead to
 * colorWithRedGreenBlueAlpha, which clamps the components to 0..1 and autoreleases the result.
 */
#ifndef SDK_UIKIT_UICOLOR_H
#define SDK_UIKIT_UICOLOR_H

#include "Foundation/NSObject.h"
#include "QuartzCore/CGColor.h"

// A colour as views use it; CGColor() is what layers take.
class UIColor : public NSObject {
public:
    // Autoreleased.
    static UIColor* colorWithRedGreenBlueAlpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    // Each call makes a new object, here and in the other named colours, so compare components
    // rather than pointers. Retain the result to keep it beyond the current autorelease pool.
    static UIColor* blackColor() { return colorWithRedGreenBlueAlpha(0, 0, 0, 1); }
    static UIColor* whiteColor() { return colorWithRedGreenBlueAlpha(1, 1, 1, 1); }
    static UIColor* blueColor() { return colorWithRedGreenBlueAlpha(0, 0, 1, 1); }
    static UIColor* yellowColor() { return colorWithRedGreenBlueAlpha(1, 1, 0, 1); }
    static UIColor* clearColor() { return colorWithRedGreenBlueAlpha(0, 0, 0, 0); }
    static UIColor* grayColor() { return colorWithRedGreenBlueAlpha(0.5, 0.5, 0.5, 1); }
    // Written as 2.0 / 3 to divide in floating point; 2 / 3 in integers would give 0, which is
    // black.
    static UIColor* lightGrayColor() { return colorWithRedGreenBlueAlpha(2.0 / 3, 2.0 / 3, 2.0 / 3, 1); }
    static UIColor* darkGrayColor() { return colorWithRedGreenBlueAlpha(1.0 / 3, 1.0 / 3, 1.0 / 3, 1); }
    static UIColor* redColor() { return colorWithRedGreenBlueAlpha(1, 0, 0, 1); }
    static UIColor* colorWithWhiteAlpha(CGFloat white, CGFloat alpha) {
        return colorWithRedGreenBlueAlpha(white, white, white, alpha);
    }
    // Hue 0..1 around the colour wheel (red at 0), saturation and
    // brightness 0..1; values outside are clamped.
    static UIColor* colorWithHueSaturationBrightnessAlpha(CGFloat hue, CGFloat saturation, CGFloat brightness,
                                                         CGFloat alpha);
    // The components pass through the clamp again, so values outside 0..1 are not preserved.
    static UIColor* colorWithCGColor(const ::CGColor& c) { return colorWithRedGreenBlueAlpha(c.red, c.green, c.blue, c.alpha); }
    // The named colour palette the application draws with (the web's
    // colour names, 0..255 components).
    static UIColor* snowColor() { return colorWithRedGreenBlueAlpha(255 / 255.0, 250 / 255.0, 250 / 255.0, 1); }
    // 178 / 255.0 is about 0.698.
    static UIColor* skyBlueColor() { return colorWithRedGreenBlueAlpha(0, 178 / 255.0, 238 / 255.0, 1); }

    ::CGColor CGColor() const { return m_tColor; }
    const char* className() const override { return "UIColor"; }

private:
    // Private, so code outside the class has to go through the factories.
    explicit UIColor(const ::CGColor& c) : m_tColor(c) {}
    ::CGColor m_tColor;
};

#endif
