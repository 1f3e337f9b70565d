/*
 * Feeds made-up readings into the platform accelerometer and checks what reaches the engine's
 * delegate: axes turned to match the status bar, timestamps cut to whole seconds, and a single
 * delegate slot. The delegate and the status bar orientation outlast a test, so the fixture resets
 * both after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIApplication.h"
#include "platform/ios/AccelerometerDispatcher.h"
#include "platform/CCAccelerometer.h"

using namespace talvo2d;

namespace {

// Keeps a copy of each sample as well as the pointer it came by. The copies are needed because the
// same record is reused, so an old pointer shows the newest values.
class Recorder : public CCAccelerometerDelegate {
public:
    std::vector<CCAcceleration> samples;
    std::vector<CCAcceleration*> records;
    void didAccelerate(CCAcceleration* a) override
    {
        samples.push_back(*a);
        records.push_back(a);
    }
};

class AccelerometerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A temporary accelerometer is enough to clear the slot, since the registration does not
        // belong to one CCAccelerometer object. Without this the platform would keep a pointer to
        // a Recorder that died with the test body.
        CCAccelerometer().setDelegate(nullptr);
        UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    }
};

TEST_F(AccelerometerTest, SamplesTurnWithTheStatusBar)
{
    struct Case {
        int orientation;
        double x, y;
    };
    // From the reading x 0.5, y -0.25, upside down expects (-y, -x), landscape right (-y, x) and
    // landscape left (y, -x). An unknown orientation is treated as portrait and leaves the axes
    // alone.
    const Case cases[] = {
        {UIInterfaceOrientationPortrait, 0.5, -0.25},
        {UIInterfaceOrientationPortraitUpsideDown, 0.25, -0.5},
        {UIInterfaceOrientationLandscapeRight, 0.25, 0.5},
        {UIInterfaceOrientationLandscapeLeft, -0.25, -0.5},
        {UIInterfaceOrientationUnknown, 0.5, -0.25},
    };
    Recorder r;
    CCAccelerometer accelerometer;
    accelerometer.setDelegate(&r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
        sdk::injectAcceleration(0.5, -0.25, 1.0, 12.9);
        ASSERT_FALSE(r.samples.empty());
        const CCAcceleration& a = r.samples.back();
        EXPECT_DOUBLE_EQ(a.x, c.x);
        EXPECT_DOUBLE_EQ(a.y, c.y);
        EXPECT_DOUBLE_EQ(a.z, 1.0);
        EXPECT_EQ(a.timestamp, 12);
    }
    // One record, reused for every sample.
    EXPECT_EQ(r.records.front(), r.records.back());
}

TEST_F(AccelerometerTest, OneDelegateSlotAndIntervalReachesPlatform)
{
    Recorder first, second;
    CCAccelerometer accelerometer;
    accelerometer.setDelegate(&first);
    accelerometer.setDelegate(&second);
    accelerometer.setAccelerometerInterval(0.25f);
    EXPECT_DOUBLE_EQ(UIAccelerometer::sharedAccelerometer()->updateInterval(), 0.25);
    sdk::injectAcceleration(0, 0, -1, -3.7);
    EXPECT_TRUE(first.samples.empty());
    ASSERT_EQ(second.samples.size(), 1u);
    // The fraction is dropped towards zero, so -3.7 becomes -3 and not -4.
    EXPECT_EQ(second.samples[0].timestamp, -3);

    accelerometer.setDelegate(nullptr);
    EXPECT_EQ(UIAccelerometer::sharedAccelerometer()->delegate(), nullptr);
    sdk::injectAcceleration(1, 1, 1, 1);
    EXPECT_EQ(second.samples.size(), 1u);
}

TEST_F(AccelerometerTest, OutlandishTimestampsSaturate)
{
    Recorder r;
    CCAccelerometer().setDelegate(&r);
    sdk::injectAcceleration(0, 0, 0, 1e300);
    sdk::injectAcceleration(0, 0, 0, -1e300);
    // 0.0 / 0.0 is NaN, which has no integer value; the expected timestamp is 0, while the two
    // huge values stop at the ends of the 64-bit range.
    sdk::injectAcceleration(0, 0, 0, 0.0 / 0.0);
    ASSERT_EQ(r.samples.size(), 3u);
    EXPECT_EQ(r.samples[0].timestamp, INT64_MAX);
    EXPECT_EQ(r.samples[1].timestamp, INT64_MIN);
    EXPECT_EQ(r.samples[2].timestamp, 0);
}

}  // namespace
