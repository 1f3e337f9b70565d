/*
 * Answers questions about the device by reading sdk::deviceProfile() on each call, through one
 * shared object that is created on first use and never deleted.
 */
#include "UIKit/UIDevice.h"

#include "UIKit/SDKDeviceProfile.h"

UIDevice* UIDevice::currentDevice() {
    static UIDevice* device = new UIDevice();
    return device;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const { return sdk::deviceProfile().idiom; }
std::string UIDevice::systemVersion() const { return sdk::deviceProfile().systemVersion; }
std::string UIDevice::model() const { return sdk::deviceProfile().model; }
std::string UIDevice::name() const { return sdk::deviceProfile().name; }
