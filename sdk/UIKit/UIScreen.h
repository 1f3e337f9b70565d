#ifndef SDK_UIKIT_UISCREEN_H
#define SDK_UIKIT_UISCREEN_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

// The main screen, sized by the device profile (sdk::DeviceProfile).
class UIScreen : public NSObject {
public:
    static UIScreen* mainScreen();
    // (0, 0, width, height) in points, portrait.
    CGRect bounds() const;
    CGFloat scale() const;
    const char* className() const override { return "UIScreen"; }
};

#endif
