/*
 * Lets audio tests hear the code under test: frames are pulled from the loopback device into
 * memory and measured there for loudness, onset and pitch. Fixture paths are opened to the readers
 * as they are handed out. The test base selects the device and resets the shared audio session
 * before each test, and lets queued work finish after it.
 */
#include "AudioTestSupport.h"

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PathPolicy.h"
#include "OpenAL/AudioOutput.h"

#include <algorithm>
#include <cmath>

namespace audiotest {

void allowReads(const std::string& folder) {
    sdk::ReadSet set = sdk::readSet();
    // Adds a folder once, however often it is asked for, and keeps the roots already allowed.
    if (std::find(set.roots.begin(), set.roots.end(), folder) == set.roots.end()) {
        set.roots.push_back(folder);
        sdk::setReadSet(set);
    }
}

std::string fixture(const std::string& name) {
    const std::string folder = std::string(TALVO_TEST_DIR) + "/data";
    allowReads(folder);
    return folder + "/" + name;
}

double Rendered::rms(int channel, size_t from, size_t to) const {
    // The default end is SIZE_MAX, so it is cut to the frames present; an empty range gives 0
    // instead of a division by zero.
    if (to > frames()) to = frames();
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        // Scales to a fraction of full scale: 16384 becomes 0.5.
        const double v = samples[2 * i + size_t(channel)] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / double(to - from));
}

size_t Rendered::onset(int threshold, size_t from) const {
    for (size_t i = from; i < frames(); ++i)
        if (std::abs(samples[2 * i]) > threshold || std::abs(samples[2 * i + 1]) > threshold) return i;
    return SIZE_MAX;
}

double Rendered::frequency(int channel, size_t from, size_t to) const {
    if (to > frames()) to = frames();
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const int a = samples[2 * (i - 1) + size_t(channel)], b = samples[2 * i + size_t(channel)];
        if (a < 0 && b >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    // n rising crossings enclose n - 1 periods. Crossings at frames 100, 200 and 300 at 44,100
    // frames a second give 2 * 44100 / 200 = 441 Hz.
    return double(crossings - 1) * sdk::AudioOutput::kLoopbackRate / double(last - first);
}

Rendered render(int frames) {
    Rendered r;
    r.samples.assign(size_t(frames) * 2, 0);
    EXPECT_TRUE(sdk::AudioOutput::renderSamples(r.samples.data(), frames));
    return r;
}

void LoopbackTest::SetUp() {
    sdk::AudioOutput::setDeviceKind("loopback");
    AVAudioSession::sharedInstance()->resetForTesting();
}

void LoopbackTest::TearDown() {
    // Queued work ends first, since it may still post calls for the run loop below.
    NSOperationQueue::waitForAllQueues();
    // Delegate calls posted by the players run before the next test.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    NSAutoreleasePool::drain();
    AVAudioSession::sharedInstance()->resetForTesting();
}

}  // namespace audiotest
