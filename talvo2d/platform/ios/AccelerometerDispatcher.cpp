#include "platform/ios/AccelerometerDispatcher.h"

#include <cmath>
#include <limits>

#include "UIKit/UIApplication.h"
#include "cocoa/CCWalkHold.h"
#include "platform/ScriptPanic.h"

NS_CC_BEGIN

static AccelerometerDispatcher* s_pAccelerometerDispatcher = nullptr;

// Whole seconds toward zero, saturated: the sample time comes from
// outside and must not make the conversion undefined.
static int64_t wholeSeconds(double t)
{
    if (std::isnan(t)) {
        return 0;
    }
    if (t >= 9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::max();
    }
    if (t <= -9.2233720368547758e18) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(t);
}

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather()
{
    if (!s_pAccelerometerDispatcher) {
        s_pAccelerometerDispatcher = new AccelerometerDispatcher();
    }
    return s_pAccelerometerDispatcher;
}

AccelerometerDispatcher::AccelerometerDispatcher()
: m_pDelegate(nullptr)
, m_pAcceleration(new CCAcceleration())
{
}

AccelerometerDispatcher::~AccelerometerDispatcher()
{
    if (s_pAccelerometerDispatcher == this) {
        s_pAccelerometerDispatcher = nullptr;
    }
    UIAccelerometer* pPlatform = UIAccelerometer::sharedAccelerometer();
    if (pPlatform->delegate() == this) {
        pPlatform->setDelegate(nullptr);
    }
    m_pDelegate = nullptr;
    delete m_pAcceleration;
}

void AccelerometerDispatcher::addDelegate(CCAccelerometerDelegate* delegate)
{
    m_pDelegate = delegate;
    UIAccelerometer::sharedAccelerometer()->setDelegate(delegate ? this : nullptr);
}

void AccelerometerDispatcher::forgetDelegate(CCAccelerometerDelegate* pDelegate)
{
    if (pDelegate && s_pAccelerometerDispatcher && s_pAccelerometerDispatcher->m_pDelegate == pDelegate) {
        s_pAccelerometerDispatcher->addDelegate(nullptr);
    }
}

void AccelerometerDispatcher::setAccelerometerInterval(float interval)
{
    UIAccelerometer::sharedAccelerometer()->setUpdateInterval(static_cast<double>(interval));
}

void AccelerometerDispatcher::accelerometerDidAccelerate(UIAccelerometer* accelerometer, UIAcceleration* acceleration)
{
    (void)accelerometer;
    if (!m_pDelegate || !acceleration) {
        return;
    }
    m_pAcceleration->x = acceleration->x();
    m_pAcceleration->y = acceleration->y();
    m_pAcceleration->z = acceleration->z();
    m_pAcceleration->timestamp = wholeSeconds(acceleration->timestamp());

    double tmp = m_pAcceleration->x;
    switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case UIInterfaceOrientationLandscapeRight:
        m_pAcceleration->x = -m_pAcceleration->y;
        m_pAcceleration->y = tmp;
        break;
    case UIInterfaceOrientationLandscapeLeft:
        m_pAcceleration->x = m_pAcceleration->y;
        m_pAcceleration->y = -tmp;
        break;
    case UIInterfaceOrientationPortraitUpsideDown:
        // Swaps the axes as well as negating them, as the device does.
        m_pAcceleration->x = -m_pAcceleration->y;
        m_pAcceleration->y = -tmp;
        break;
    case UIInterfaceOrientationPortrait:
    default:
        break;
    }
    // The delegate may let go of itself or of what it holds: freed when
    // the outermost walk ends.
    CCWalkHold dispatching;
    // A sample is a call of the package's as a frame is, from outside any
    // frame: an error no protected call catches ends it here
    // (platform/ScriptPanic.h), and the package is stopped with it.
    platform::landScriptPanic([&] { m_pDelegate->didAccelerate(m_pAcceleration); });
}

NS_CC_END
