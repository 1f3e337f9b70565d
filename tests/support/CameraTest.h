#ifndef TESTS_SUPPORT_CAMERATEST_H
#define TESTS_SUPPORT_CAMERATEST_H

#include "AVFoundation/SDKCameraSource.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"

#include <gtest/gtest.h>
#include <string>

inline std::string fixture(const std::string& name) { return std::string(TALVO_CAMERA_FIXTURES) + "/" + name; }

// Every camera test runs on the stepped clock with a camera chosen by
// the test ("none" unless it says otherwise), so that no camera of the
// machine running the tests takes part.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::Clock::useSteppedClock();
        sdk::setCameraSource("none");
    }
    void TearDown() override {
        // Reports still queued are delivered (or dropped) before the next test.
        NSRunLoop::mainRunLoop()->advanceBy(0.1);
        NSAutoreleasePool::drain();
        sdk::setCameraSource("");
        sdk::Clock::useRealClock();
    }
    static void advance(double seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }
};

#endif
