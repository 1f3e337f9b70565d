/*
 * Holds one process-wide profile, an iPhone until it is replaced, and builds the two presets as
 * plain values.
 */
#include "UIKit/SDKDeviceProfile.h"

#include <mutex>

namespace sdk {
namespace {
std::mutex g_profileMutex;
DeviceProfile g_profile;
}  // namespace

const DeviceProfile& deviceProfile() {
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return g_profile;
}

void setDeviceProfile(const DeviceProfile& profile) {
    std::lock_guard<std::mutex> lock(g_profileMutex);
    g_profile = profile;
}

DeviceProfile iPhoneProfile() { return DeviceProfile(); }

// Fields not set here, such as the system version, keep the defaults of the struct.
DeviceProfile iPadProfile(double scale) {
    DeviceProfile p;
    p.widthPoints = 768;
    p.heightPoints = 1024;
    p.scale = scale;
    p.idiom = 1;
    p.model = "iPad";
    p.name = "iPad";
    return p;
}
}  // namespace sdk
