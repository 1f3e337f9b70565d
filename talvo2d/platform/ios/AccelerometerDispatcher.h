#ifndef TALVO2D_PLATFORM_IOS_ACCELEROMETERDISPATCHER_H
#define TALVO2D_PLATFORM_IOS_ACCELEROMETERDISPATCHER_H

#include "Foundation/NSObject.h"
#include "UIKit/UIAccelerometer.h"
#include "platform/CCAccelerometerDelegate.h"

NS_CC_BEGIN

// The platform accelerometer's delegate: turns each sample to the
// status bar's orientation and hands it to the one engine delegate.
class AccelerometerDispatcher : public NSObject, public UIAccelerometerDelegate {
public:
    static AccelerometerDispatcher* sharedAccelerometerDispather();

    AccelerometerDispatcher();
    virtual ~AccelerometerDispatcher();

    CCAccelerometerDelegate* delegate_() const { return m_pDelegate; }
    void setDelegate_(CCAccelerometerDelegate* d) { m_pDelegate = d; }
    CCAcceleration* acceleration_() const { return m_pAcceleration; }

    void addDelegate(CCAccelerometerDelegate* delegate);
    // No delegate any more when pDelegate is the one (it is going); brings
    // up no dispatcher.
    static void forgetDelegate(CCAccelerometerDelegate* pDelegate);
    void setAccelerometerInterval(float interval);

    void accelerometerDidAccelerate(UIAccelerometer* accelerometer, UIAcceleration* acceleration) override;

    const char* className() const override { return "AccelerometerDispatcher"; }

private:
    CCAccelerometerDelegate* m_pDelegate;
    CCAcceleration* m_pAcceleration;
};

NS_CC_END

#endif
