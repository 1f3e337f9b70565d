// The home-screen host writes what the wallpaper plays: the audio test
// package's bed and beeps, locked from refresh 240 to 360. The host mixes
// the loopback device refresh by refresh on the stepped clock, so the
// windows below are exact sample positions; the levels are measured in
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestGL.h"
#include "ProgramRun.h"

namespace {

const int kFramesPerRefresh = 735;  // 44,100 / 60

// The loudest channel's RMS of each refresh, as a fraction of full scale.
std::vector<double> refreshLevels(const std::string& wav) {
    std::vector<double> levels;
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(36, 4, "data") != 0) return levels;
    const size_t frames = (wav.size() - 44) / 4;
    for (size_t r = 0; (r + 1) * kFramesPerRefresh <= frames; ++r) {
        double sum[2] = {0, 0};
        for (int i = 0; i < kFramesPerRefresh; ++i)
            for (int c = 0; c < 2; ++c) {
                int16_t v;
                std::memcpy(&v, wav.data() + 44 + ((r * kFramesPerRefresh + size_t(i)) * 2 + size_t(c)) * 2, 2);
                sum[c] += double(v) * v;
            }
        levels.push_back(std::sqrt(std::max(sum[0], sum[1]) / kFramesPerRefresh) / 32768.0);
    }
    return levels;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

TEST(HostAudioCapture, BedAndBeepsWhileUnlockedSilenceWhileLocked) {
    const std::string dir = talvotest::freshFolder("host-audio-capture");
    const talvotest::Run run = talvotest::runProgram(
        talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(dir + "/device") +
            " --frames 240 --scenario " + talvotest::shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/data/lock-unlock.scenario")) +
            " --audio-out " + talvotest::shellQuoted(dir + "/out.wav"),
        dir + "/log.txt");
    if (run.exitedWith(3)) GTEST_SKIP() << "no headless GL";
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    // The package's own line: its start ran, and its first beep came.
    ASSERT_NE(run.log.find("[LUA-print] audio: beep 1 "), std::string::npos) << run.log;

    const std::vector<double> level = refreshLevels(talvotest::readAll(dir + "/out.wav"));
    ASSERT_GE(level.size(), 490u) << run.log;
    // Each window in refreshes: a second before the lock, the locked
    // seconds (a few refreshes after the lock and before the unlock left
    // out for the stop and start), the seconds after the unlock.
    struct Window {
        int from, to;
        bool locked;
    } windows[] = {{120, 180, false}, {180, 240, false}, {246, 354, true}, {370, 430, false}, {430, 490, false}};
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message() << "refreshes " << w.from << " to " << w.to);
        ASSERT_LE(size_t(w.to), level.size());
        const std::vector<double> part(level.begin() + w.from, level.begin() + w.to);
        const double loudest = *std::max_element(part.begin(), part.end());
        if (w.locked) {
            // Below one step of 16-bit sound.
            EXPECT_LT(loudest, 1.0 / 32768);
        } else {
            // The bed alone is about -23 dB; a beep lifts a refresh to about
            // -15 dB.
            const double bed = median(part);
            EXPECT_GT(bed, 0.05);
            EXPECT_GT(loudest, 1.8 * bed);
        }
    }

    talvotest::Image plot;
    ASSERT_TRUE(talvotest::readPng(dir + "/out.png", &plot));
    EXPECT_EQ(size_t(plot.width), level.size());
}
