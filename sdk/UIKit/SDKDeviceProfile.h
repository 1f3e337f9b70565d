#ifndef SDK_UIKIT_SDKDEVICEPROFILE_H
#define SDK_UIKIT_SDKDEVICEPROFILE_H

#include <string>

namespace sdk {
// The device the stand-ins pretend to be. Hosts and tests pick one
// before the first view is made; UIScreen and UIDevice read it.
struct DeviceProfile {
    double widthPoints = 320;   // portrait width
    double heightPoints = 568;  // portrait height
    double scale = 2.0;
    int idiom = 0;  // UIUserInterfaceIdiomPhone (0) or UIUserInterfaceIdiomPad (1)
    std::string systemVersion = "7.1.2";
    std::string model = "iPhone";
    std::string name = "iPhone";
};

const DeviceProfile& deviceProfile();
void setDeviceProfile(const DeviceProfile& profile);
// iPhone 320 × 568 points at scale 2, the default.
DeviceProfile iPhoneProfile();
// iPad 768 × 1024 points at the given scale.
DeviceProfile iPadProfile(double scale = 2.0);
}  // namespace sdk

#endif
