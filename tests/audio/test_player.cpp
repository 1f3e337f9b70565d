// The music player's loop over streams that stop giving frames: a looping
// player never goes round twice without frames, whatever the stream does;
// it ends with one log line and stops, and the host goes on.

#include "AudioTestSupport.h"

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSRunLoop.h"
#include "LogCapture.h"
#include "ProgramRun.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

using audiotest::allowReads;
using audiotest::fixture;
using audiotest::render;

namespace {

// A mono 16-bit WAV file of a 1 kHz tone, frames long.
std::string toneWav(int frames) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const double phase = 2 * 3.14159265358979 * 1000 * i / 44100.0;
        data += u16(uint16_t(int16_t(12000 * std::sin(phase))));
    }
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(44100) +
           u32(88200) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

class AudioPlayerTest : public audiotest::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        dir = std::string(tmp ? tmp : "/tmp") + "/audio-player-" + std::to_string(getpid()) + "/";
        ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    }
    void TearDown() override {
        LoopbackTest::TearDown();
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir;
};

TEST_F(AudioPlayerTest, ALoopingPlayerNeverGoesRoundWithoutFrames) {
    const std::string ogg = talvotest::readAll(fixture("tone1k.ogg"));
    ASSERT_GT(ogg.size(), 5223u);
    const std::string bed = talvotest::readAll(fixture("bed440.wav"));
    ASSERT_GT(bed.size(), 44u);
    const struct {
        const char* name;
        std::string bytes;
        // Cut to this many bytes once playing has started (0: never): the
        // first pass gave frames, the reads after going back give none,
        // while the seek back still works.
        size_t cutWhilePlaying;
        const char* line;  // the one log line, or null: it loops on
    } cases[] = {
        {"damaged.ogg", ogg.substr(0, 5223), 0, "damaged.ogg gives no sound from its start; decoding ends"},
        {"emptied.wav", bed, 44, "emptied.wav gives no sound after going back to its start; decoding ends"},
        {"short.wav", toneWav(600), 0, nullptr},
        {"bed.wav", bed, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        allowReads(dir);
        const std::string path = dir + c.name;
        ASSERT_TRUE(talvotest::writeAll(path, c.bytes));
        talvotest::LogCapture log;
        AVAudioPlayer* player = new AVAudioPlayer();
        std::string error;
        ASSERT_TRUE(player->initWithContentsOfURLError(path, &error)) << error;
        player->setNumberOfLoops(-1);
        player->play();
        if (c.cutWhilePlaying) {
            ASSERT_EQ(truncate(path.c_str(), off_t(c.cutWhilePlaying)), 0);
        }
        // Three seconds: the short file goes round hundreds of times.
        render(3 * 44100);
        NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        if (c.line) {
            EXPECT_EQ(log.count("decoding ends"), 1) << log.all();
            EXPECT_TRUE(log.contains(c.line)) << log.all();
            EXPECT_FALSE(player->isPlaying());
            EXPECT_LT(render(4410).rms(0), 0.01) << "silent once it ended";
        } else {
            EXPECT_EQ(log.count("decoding ends"), 0) << log.all();
            EXPECT_TRUE(player->isPlaying());
            EXPECT_GT(render(4410).rms(0), 0.05) << "still looping";
        }
        player->stop();
        player->release();
        NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    }
    // The host goes on: other music plays.
    AVAudioPlayer* player = new AVAudioPlayer();
    std::string error;
    ASSERT_TRUE(player->initWithContentsOfURLError(fixture("bed440.wav"), &error)) << error;
    player->play();
    EXPECT_GT(render(4410).rms(0), 0.05);
    player->stop();
    player->release();
}

}  // namespace
