#ifndef TESTS_APP_UI_STANDINFIXTURE_H
#define TESTS_APP_UI_STANDINFIXTURE_H

// The UIKit stand-in on the stepped clock: time moves only as the test
// steps the main run loop, so every animation is exactly where the test
// says it is.
#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "UIKit/SDKDeviceProfile.h"

#include <gtest/gtest.h>

namespace uitest {

class SteppedTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::setDeviceProfile(sdk::iPhoneProfile());
        sdk::Clock::useSteppedClock();
    }
    void TearDown() override {
        // Whatever is still animating runs out before the next test.
        NSRunLoop::mainRunLoop()->advanceBy(5);
        NSAutoreleasePool::drain();
        sdk::Clock::useRealClock();
    }
    // Moves the clock and fires what falls due on the way.
    void advance(double seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }
};

// Owns one reference to a stand-in object for the test's scope.
template <class T>
struct Owned {
    T* p;
    explicit Owned(T* object) : p(object) {}
    ~Owned() { p->release(); }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

}  // namespace uitest

#endif
