/*
 * Answers size and scale from the device profile at each call; the shared screen is made on first
 * use.
 */
#include "UIKit/UIScreen.h"

#include "UIKit/SDKDeviceProfile.h"

UIScreen* UIScreen::mainScreen() {
    static UIScreen* screen = new UIScreen();
    return screen;
}

CGRect UIScreen::bounds() const {
    const sdk::DeviceProfile& p = sdk::deviceProfile();
    return CGRectMake(0, 0, p.widthPoints, p.heightPoints);
}

CGFloat UIScreen::scale() const { return sdk::deviceProfile().scale; }
