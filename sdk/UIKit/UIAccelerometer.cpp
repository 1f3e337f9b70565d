/*
 * Passes each acceleration sample straight to the delegate of whichever accelerometer counts as
 * shared at that moment. A provider, when set, wins over the stored instance, which is otherwise
 * made on the first request. One mutex guards both globals.
 */
#include "UIKit/UIAccelerometer.h"

#include <mutex>

namespace {
std::mutex g_accelerometerMutex;
UIAccelerometer* g_shared = nullptr;
std::function<UIAccelerometer*()> g_provider;
}  // namespace

UIAccelerometer* UIAccelerometer::sharedAccelerometer() {
    std::function<UIAccelerometer*()> provider;
    {
        std::lock_guard<std::mutex> lock(g_accelerometerMutex);
        provider = g_provider;
        if (!provider && !g_shared) g_shared = new UIAccelerometer();
        if (!provider) return g_shared;
    }
    // Outside the lock: the provider may take locks of its own.
    return provider();
}

void UIAccelerometer::setSharedAccelerometerProvider(std::function<UIAccelerometer*()> provider) {
    std::lock_guard<std::mutex> lock(g_accelerometerMutex);
    g_provider = std::move(provider);
}

void UIAccelerometer::setSharedAccelerometer(UIAccelerometer* accelerometer) {
    // Retaining the new instance before releasing the old one keeps it alive when both are the
    // same object. The release waits until the mutex is free, so a destructor may call back into
    // this class.
    if (accelerometer) accelerometer->retain();
    UIAccelerometer* old;
    {
        std::lock_guard<std::mutex> lock(g_accelerometerMutex);
        old = g_shared;
        g_shared = accelerometer;
    }
    if (old) old->release();
}

void UIAccelerometer::injectAcceleration(double x, double y, double z, double timestamp) {
    if (!m_pDelegate) return;
    UIAcceleration* a = new UIAcceleration(x, y, z, timestamp);
    m_pDelegate->accelerometerDidAccelerate(this, a);
    // The delegate has already run by now, so one that wants to keep the sample must retain it.
    a->release();
}

namespace sdk {
void injectAcceleration(double x, double y, double z, double timestamp) {
    UIAccelerometer::sharedAccelerometer()->injectAcceleration(x, y, z, timestamp);
}
}  // namespace sdk
