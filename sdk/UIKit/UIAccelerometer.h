#ifndef SDK_UIKIT_UIACCELEROMETER_H
#define SDK_UIKIT_UIACCELEROMETER_H

#include "Foundation/NSObject.h"

#include <functional>

// One sample, in units of gravity, with the time it was taken (seconds).
class UIAcceleration : public NSObject {
public:
    UIAcceleration(double x, double y, double z, double timestamp) : m_x(x), m_y(y), m_z(z), m_t(timestamp) {}
    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    double timestamp() const { return m_t; }
    const char* className() const override { return "UIAcceleration"; }

protected:
    // For samples that are refilled rather than made anew.
    void refill(double x, double y, double z, double timestamp) {
        m_x = x;
        m_y = y;
        m_z = z;
        m_t = timestamp;
    }

private:
    double m_x, m_y, m_z, m_t;
};

class UIAccelerometer;

class UIAccelerometerDelegate {
public:
    virtual ~UIAccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(UIAccelerometer* accelerometer, UIAcceleration* acceleration) {}
};

// The device's accelerometer. There is no sensor: samples are injected
// (sdk::injectAcceleration or injectAcceleration on an instance) and go
// to the delegate at once. The shared instance can be replaced, as the
// application replaces it with an object of its own.
class UIAccelerometer : public NSObject {
public:
    static UIAccelerometer* sharedAccelerometer();
    // Retained; null restores the default instance.
    static void setSharedAccelerometer(UIAccelerometer* accelerometer);
    // Replaces the class method itself, as an application's category does:
    // from then on sharedAccelerometer() answers what the provider answers
    // (asked on every call, so it may make its object on the first ask).
    // An empty provider restores the platform's own answer.
    static void setSharedAccelerometerProvider(std::function<UIAccelerometer*()> provider);

    UIAccelerometerDelegate* delegate() const { return m_pDelegate; }
    virtual void setDelegate(UIAccelerometerDelegate* d) { m_pDelegate = d; }
    double updateInterval() const { return m_dUpdateInterval; }
    virtual void setUpdateInterval(double seconds) { m_dUpdateInterval = seconds; }

    // Delivers one sample to the delegate, if any.
    virtual void injectAcceleration(double x, double y, double z, double timestamp);

    const char* className() const override { return "UIAccelerometer"; }

private:
    UIAccelerometerDelegate* m_pDelegate = nullptr;
    double m_dUpdateInterval = 0.01;
};

namespace sdk {
// A sample into the current shared accelerometer.
void injectAcceleration(double x, double y, double z, double timestamp);
}

#endif
