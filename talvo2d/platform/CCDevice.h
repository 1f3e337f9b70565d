#ifndef TALVO2D_PLATFORM_CCDEVICE_H
#define TALVO2D_PLATFORM_CCDEVICE_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCDevice {
public:
    // The screen's dots per inch: 132 per point on a pad, 163 on a phone,
    // 160 otherwise, times the screen scale. Worked out once and cached.
    static int getDPI();
    // Forgets the cached value, for hosts and tests that change the
    // device profile.
    static void purgeCachedDPI();
};

NS_CC_END

#endif
