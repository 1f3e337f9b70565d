// The engine's small platform services: log, message box, time, density.
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/UIAlertView.h"
#include "platform/CCCommon.h"
#include "platform/CCDevice.h"
#include "platform/CCTime.h"
#include "platform/MessageBoxes.h"

#include <gtest/gtest.h>

USING_NS_CC;

namespace {
// The temporary sink overwrites its string at each line, so when f logs several lines only the
// last comes back. The sink that was there before is put back ahead of the return, because the
// temporary one writes to a local of this function.
std::string captureLog(const std::function<void()>& f) {
    std::string got;
    auto old = sdk::setLogSink([&](const std::string& l) { got = l; });
    f();
    sdk::setLogSink(old);
    return got;
}

bool isValidUTF8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE4 >> 4 is 14,
        // so three. A continuation byte such as 0x80 in this place matches none and gives 0, which
        // fails the text.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A character whose last bytes were cut off fails here, before the loop below could read
        // past the end.
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

TEST(CCLog, LongLinesAreCutAt16383BytesWithThePrefix) {
    std::string ascii(20000, 'a');
    std::string line = captureLog([&] { CCLog("%s", ascii.c_str()); });
    // The limit holds for the text alone: the 9 bytes of the prefix come on top, 16392 in all.
    EXPECT_EQ(line, "Talvo2d: " + std::string(16383, 'a'));
}

TEST(CCLog, CutNeverSplitsAUTF8Character) {
    // 20,000 two-byte characters: byte 16,383 falls inside one.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "\xC3\xA9";
    std::string line = captureLog([&] { CCLog("%s", text.c_str()); });
    ASSERT_EQ(line.compare(0, 9, "Talvo2d: "), 0);
    // 8191 whole characters make 16382 bytes; the one byte still free under the limit cannot hold
    // another.
    EXPECT_EQ(line.size(), 9u + 16382u);
    EXPECT_TRUE(isValidUTF8(line));
    // Three-byte characters with a shift of one byte.
    std::string cjk = "x";
    for (int i = 0; i < 7000; ++i) cjk += "\xE4\xB8\xAD";
    line = captureLog([&] { CCLog("%s", cjk.c_str()); });
    EXPECT_TRUE(isValidUTF8(line));
    // After the "x", 5460 characters of three bytes fill 16380 more, 16381 in all. One more would
    // end at 16384, a byte over the limit.
    EXPECT_EQ(line.size(), 9u + 1u + 16380u);
}

TEST(CCLog, InvalidBytesAreReplacedNotDropped) {
    std::string line = captureLog([] { CCLog("a%sb", "\xFF"); });
    // 0xFF can start no UTF-8 character, so U+FFFD stands in its place. The literal is split
    // before the "b" because a hex escape would take that letter as one more digit.
    EXPECT_EQ(line, "Talvo2d: a\xEF\xBF\xBD" "b");
}

TEST(CCLog, NulByteEndsTheLine) {
    // The zero given to %c lands between "ab" and "cd", so the "cd" after it must not show.
    std::string line = captureLog([] { CCLog("ab%ccd", 0); });
    EXPECT_EQ(line, "Talvo2d: ab");
}

TEST(CCLogError, WritesPrefixTextAndLineEndToStandardOutput) {
    testing::internal::CaptureStdout();
    CCLogError("code %d", 7);
    CCLuaLog("print me");
    // The second line has no prefix: CCLuaLog adds only the line end to its text.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Talvo2d: code 7\nprint me\n");
}

TEST(CCMessageBox, ShowsAnAlertWithOneOKButton) {
    // The record of alerts outlives a test, and the count of one below holds only from an empty
    // record.
    sdk::clearShownAlerts();
    CCMessageBox("Something failed", nullptr);
    // The alert has to stay up after the pool is emptied, since the checks and the button press
    // come later.
    NSAutoreleasePool::drain();
    auto shown = sdk::shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message, "Something failed");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(sdk::visibleAlertCount(), 1u);
    EXPECT_EQ(messageBoxesUp(), 1u);
    EXPECT_TRUE(sdk::pressAlertButton(0));
    // An alert the user closed is let go: it counts no more against the
    // package's few.
    EXPECT_EQ(messageBoxesUp(), 0u);
}

TEST(CCFlags, StartFalseAndKeepWhatIsSet) {
    EXPECT_FALSE(CCIsDebug());
    EXPECT_FALSE(CCIsShowStatus());
    // The flags are shared by the whole process. They go back to false at the end, or a repeated
    // run of this test would fail at its first two checks.
    CCSetIsDebug(true);
    CCEnableShowStatus(true);
    EXPECT_TRUE(CCIsDebug());
    EXPECT_TRUE(CCIsShowStatus());
    CCSetIsDebug(false);
    CCEnableShowStatus(false);
}

TEST(CCTime, TimeOfDayFollowsTheSteppedClock) {
    sdk::Clock::useSteppedClock(1500000000.0);
    cc_timeval a{}, b{};
    EXPECT_EQ(CCTime::gettimeofdayTalvo2d(&a, nullptr), 0);
    // Advancing the run loop moves the stepped clock too, so the two readings lie exactly 1.5 s
    // apart whatever time the test really takes.
    NSRunLoop::mainRunLoop()->advanceBy(1.5);
    EXPECT_EQ(CCTime::gettimeofdayTalvo2d(&b, nullptr), 0);
    EXPECT_EQ(a.tv_sec, 1500000000);
    EXPECT_DOUBLE_EQ(CCTime::timersubTalvo2d(&a, &b), 1500.0);
    sdk::Clock::useRealClock();
}

TEST(CCTime, EdgeCases) {
    EXPECT_EQ(CCTime::gettimeofdayTalvo2d(nullptr, nullptr), 0);
    cc_timeval start{10, 250000}, end{11, 750000};
    // The result is end minus start in milliseconds: 1 s gives 1000 and 500000 microseconds give
    // 500. With either pointer null it is 0.
    EXPECT_DOUBLE_EQ(CCTime::timersubTalvo2d(&start, &end), 1500.0);
    EXPECT_EQ(CCTime::timersubTalvo2d(nullptr, &end), 0.0);
    EXPECT_EQ(CCTime::timersubTalvo2d(&start, nullptr), 0.0);
}

TEST(CCDevice, DPIByIdiomAndScaleIsCached) {
    struct Case {
        sdk::DeviceProfile profile;
        int dpi;
    };
    const Case cases[] = {{sdk::iPhoneProfile(), 326}, {sdk::iPadProfile(2), 264}, {sdk::iPadProfile(1), 132}};
    for (const Case& c : cases) {
        // Without the purge each case after the first would get the DPI of the case before.
        CCDevice::purgeCachedDPI();
        sdk::setDeviceProfile(c.profile);
        EXPECT_EQ(CCDevice::getDPI(), c.dpi);
    }
    sdk::DeviceProfile other = sdk::iPhoneProfile();
    // An idiom and scale that match no row above, to reach the fallback of 160 once the cached 132
    // is purged.
    other.idiom = 3;
    other.scale = 1;
    sdk::setDeviceProfile(other);
    EXPECT_EQ(CCDevice::getDPI(), 132) << "second call answers from the cache";
    CCDevice::purgeCachedDPI();
    EXPECT_EQ(CCDevice::getDPI(), 160);
    // Purged again so that the next caller works out its DPI from the iPhone profile put back
    // here, not from the 160.
    CCDevice::purgeCachedDPI();
    sdk::setDeviceProfile(sdk::iPhoneProfile());
}
