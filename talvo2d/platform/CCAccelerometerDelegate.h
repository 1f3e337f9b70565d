#ifndef TALVO2D_PLATFORM_CCACCELEROMETERDELEGATE_H
#define TALVO2D_PLATFORM_CCACCELEROMETERDELEGATE_H

#include <cstdint>

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// One accelerometer sample in g, axes already turned to the screen's
// orientation; the timestamp is whole seconds.
struct CCAcceleration {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int64_t timestamp = 0;
};

class CC_DLL CCAccelerometerDelegate {
public:
    virtual void didAccelerate(CCAcceleration* pAccelerationValue) { (void)pAccelerationValue; }

protected:
    ~CCAccelerometerDelegate() {}
};

NS_CC_END

#endif
