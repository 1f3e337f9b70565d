#ifndef TESTS_AUDIO_AUDIOTESTSUPPORT_H
#define TESTS_AUDIO_AUDIOTESTSUPPORT_H

// Rendering the loopback device and measuring what came out.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// The readers open a file only as the path policy lets them: a folder
// the tests write sounds into, and the fixtures' folder (fixture() adds
// it), are folders the tests may read.
void allowReads(const std::string& folder);
std::string fixture(const std::string& name);

// Stereo frames mixed by the loopback device.
struct Rendered {
    std::vector<int16_t> samples;  // interleaved left, right
    size_t frames() const { return samples.size() / 2; }
    // Root mean square of one channel (0 left, 1 right) over [from, to).
    double rms(int channel, size_t from = 0, size_t to = SIZE_MAX) const;
    // The first frame at or after from where either channel exceeds the
    // threshold; SIZE_MAX when none does.
    size_t onset(int threshold = 600, size_t from = 0) const;
    // Frequency of a steady tone from the zero crossings of one channel.
    double frequency(int channel, size_t from, size_t to) const;
};

Rendered render(int frames);

// Uses the loopback device and a fresh audio session for each test.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace audiotest

#endif
