#ifndef TALVO2D_PLATFORM_CCACCELEROMETER_H
#define TALVO2D_PLATFORM_CCACCELEROMETER_H

#include "platform/CCAccelerometerDelegate.h"

NS_CC_BEGIN

// Stateless facade over the platform accelerometer's delegate: one
// engine delegate at a time receives the samples.
class CC_DLL CCAccelerometer {
public:
    CCAccelerometer();
    ~CCAccelerometer();

    void setDelegate(CCAccelerometerDelegate* pDelegate);
    // Takes pDelegate off, when it is the one that takes the samples (it
    // is going: the accelerometer holds no reference to it).
    static void forgetDelegate(CCAccelerometerDelegate* pDelegate);
    void setAccelerometerInterval(float interval);
};

NS_CC_END

#endif
