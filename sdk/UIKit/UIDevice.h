#ifndef SDK_UIKIT_UIDEVICE_H
#define SDK_UIKIT_UIDEVICE_H

#include "Foundation/NSObject.h"

#include <string>

typedef int UIUserInterfaceIdiom;
enum {
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

// The current device, described by the device profile.
class UIDevice : public NSObject {
public:
    static UIDevice* currentDevice();
    UIUserInterfaceIdiom userInterfaceIdiom() const;
    std::string systemVersion() const;
    std::string systemName() const { return "iPhone OS"; }
    std::string model() const;
    std::string name() const;
    // The identifier for the vendor: a UUID made once per installation
    // (per device root), kept owner-only in
    // <device root>/Library/Talvo/identifier-for-vendor.
    std::string identifierForVendor() const;
    const char* className() const override { return "UIDevice"; }
};

#endif
