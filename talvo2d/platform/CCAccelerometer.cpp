/*
 * Forwards each call to AccelerometerDispatcher: the delegate and interval go to its shared
 * instance, while forgetting a delegate uses a static call that needs no instance here.
 */
#include "platform/CCAccelerometer.h"

#include "platform/ios/AccelerometerDispatcher.h"

NS_CC_BEGIN

CCAccelerometer::CCAccelerometer()
{
}

CCAccelerometer::~CCAccelerometer()
{
}

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* pDelegate)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(pDelegate);
}

void CCAccelerometer::forgetDelegate(CCAccelerometerDelegate* pDelegate)
{
    AccelerometerDispatcher::forgetDelegate(pDelegate);
}

void CCAccelerometer::setAccelerometerInterval(float interval)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

NS_CC_END
