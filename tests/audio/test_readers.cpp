// The sound-file readers: every format the converting reader accepts,
// the wave reader's layouts, crafted headers, and the choice of reader.

#include "AudioTestSupport.h"

#include "AudioToolbox/AudioFile.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "ios/CDOpenALSupport.h"

#include <cstdlib>

using audiotest::allowReads;
using audiotest::fixture;

namespace {

// Takes ownership of the block a reader returns, which is why the tests fill it in place and never
// copy it: a copy would free the same block twice. After a refusal data is null, and std::free
// does nothing with that.
struct Decoded {
    void* data = nullptr;
    ALsizei size = 0, rate = 0;
    ALenum format = 0;
    ~Decoded() { std::free(data); }
};

// One file with the layout its decoded samples must have. The rate is the file's own, so a reader
// that resampled everything to a common rate would fail on the 22050 and 48000 rows.
struct FormatCase {
    const char* file;
    ALenum format;
    ALsizei rate;
    // Expected size in bytes, or 0 when a codec's padding makes it vary
    // (then the size is frames x bytes per frame within 5 %).
    ALsizei size;
    // Channels times bytes per sample: 1 for 8-bit mono, 2 for 16-bit mono and 4 for 16-bit
    // stereo.
    int bytesPerFrame;
};

class AudioReaders : public ::testing::TestWithParam<FormatCase> {};

// Loads through the entry that picks the reader, so each row covers both the choice and the
// decoding. The null check has to be an ASSERT because the peak search below reads through the
// pointer.
TEST_P(AudioReaders, DecodesToPcmAtTheFilesOwnRateAndChannels) {
    const FormatCase& c = GetParam();
    Decoded d;
    d.data = CDGetOpenALAudioData(fixture(c.file), &d.size, &d.format, &d.rate);
    ASSERT_NE(d.data, nullptr) << c.file;
    EXPECT_EQ(d.format, c.format) << c.file;
    EXPECT_EQ(d.rate, c.rate) << c.file;
    if (c.size) {
        EXPECT_EQ(d.size, c.size) << c.file;
    } else {
        // The tones last half a second. For tone1k.opus that is 0.5 x 48000 x 2 = 48000 bytes, so
        // 45600 to 50400 pass.
        const double expected = 0.5 * c.rate * c.bytesPerFrame;
        EXPECT_NEAR(d.size, expected, expected * 0.05) << c.file;
    }
    // The 5 % tolerance alone would let through a size that ends in the middle of a frame.
    EXPECT_EQ(d.size % c.bytesPerFrame, 0) << c.file;
    // Something audible came out, not silence.
    int peak = 0;
    // Eight-bit samples are unsigned with silence at 128. The distance from 128 is scaled by 256
    // to compare with 16-bit peaks: a byte of 228 counts as 100 x 256 = 25600.
    if (c.format == AL_FORMAT_MONO8 || c.format == AL_FORMAT_STEREO8) {
        for (ALsizei i = 0; i < d.size; ++i) peak = std::max(peak, std::abs(int(static_cast<uint8_t*>(d.data)[i]) - 128) * 256);
    } else {
        // The size is in bytes, hence half as many samples. Widening to int before std::abs keeps
        // -32768 in range.
        for (ALsizei i = 0; i < d.size / 2; ++i) peak = std::max(peak, std::abs(int(static_cast<int16_t*>(d.data)[i])));
    }
    EXPECT_GT(peak, 12000) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioReaders,
    ::testing::Values(FormatCase{"tone1k_mono16.wav", AL_FORMAT_MONO16, 44100, 44100, 2},
                      FormatCase{"tone1k_stereo16.wav", AL_FORMAT_STEREO16, 44100, 88200, 4},
                      FormatCase{"tone1k_mono8.wav", AL_FORMAT_MONO8, 22050, 11025, 1},
                      FormatCase{"tone1k.caf", AL_FORMAT_STEREO16, 44100, 88200, 4},
                      FormatCase{"tone1k.aiff", AL_FORMAT_MONO16, 44100, 44100, 2},
                      FormatCase{"tone1k.flac", AL_FORMAT_MONO16, 44100, 44100, 2},
                      FormatCase{"tone1k.ogg", AL_FORMAT_STEREO16, 44100, 0, 4},
                      FormatCase{"tone1k.opus", AL_FORMAT_MONO16, 48000, 0, 2},
                      FormatCase{"tone1k.mp3", AL_FORMAT_STEREO16, 44100, 0, 4},
                      FormatCase{"disguised_ogg.png", AL_FORMAT_MONO16, 44100, 0, 2},
                      FormatCase{"disguised_mp3.qjm", AL_FORMAT_MONO16, 44100, 0, 2}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. tone1k.ogg becomes tone1k_ogg; keeping the extension is what tells the tone1k
        // files apart.
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(AudioReadersRefuse, CraftedAndUnsupportedFilesLoadNothing) {
    // Both readers refuse each of them, whatever the name says.
    for (const char* file : {"three_channels.wav", "pcm24.wav", "big_endian.wav", "truncated.wav", "claims_4gib.wav",
                             "no_such_file.wav", "lock-unlock.scenario"}) {
        // Declared inside the loop, so both pointers start as null for each file and nothing is
        // left over from the one before.
        Decoded wave, converted;
        wave.data = CDloadWaveAudioData(fixture(file), &wave.size, &wave.format, &wave.rate);
        EXPECT_EQ(wave.data, nullptr) << file;
        // The converting reader accepts 24-bit and big-endian samples
        // (it converts them); the others it refuses as well.
        const std::string f = file;
        if (f == "pcm24.wav" || f == "big_endian.wav") continue;
        converted.data = CDloadCafAudioData(fixture(file), &converted.size, &converted.format, &converted.rate);
        EXPECT_EQ(converted.data, nullptr) << file;
    }
}

// A refusal names the size it refused by: a stream that does not know
// its length (an Ogg cut short) announces the largest frame count, whose
// byte size must not be printed wrapped.
TEST(AudioReadersRefuse, TheRefusalSaysWhatTheFileAnnounced) {
    // The length check makes sure that substr(0, 5223) below really cuts the stream; on a shorter
    // fixture it would return the whole file and the damaged case would test nothing.
    const std::string ogg = talvotest::readAll(fixture("tone1k.ogg"));
    ASSERT_GT(ogg.size(), 5223u);
    // Each row is refused by a different route: an unknown length against the default limit, a
    // known frame count (22050 x 4 = 88200 bytes) against 1000, and the wave reader's 44100 bytes
    // against 1000.
    const struct {
        const char* name;
        std::string bytes;
        const char* limit;  // audio.decoded_byte_limit, or null: the default
        const char* line;
    } cases[] = {
        {"damaged.ogg", ogg.substr(0, 5223), nullptr,
         "damaged.ogg announces 9223372036854775807 frames of 4 bytes, more than the limit of 67108864 bytes; refused"},
        {"long.ogg", ogg, "1000",
         "long.ogg announces 22050 frames of 4 bytes, more than the limit of 1000 bytes; refused"},
        {"long.wav", talvotest::readAll(fixture("tone1k_mono16.wav")), "1000",
         "long.wav would decode to 44100 bytes (limit 1000); refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = talvotest::scratchPath(std::string("readers-") + c.name);
        allowReads(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(talvotest::writeAll(path, c.bytes));
        if (c.limit) sdk::Settings::shared().setStringForKey(c.limit, "audio.decoded_byte_limit");
        // Has to exist before the load to catch its line, and lives for one case only, so a line
        // from an earlier case cannot satisfy this one.
        talvotest::LogCapture log;
        Decoded d;
        d.data = CDGetOpenALAudioData(path, &d.size, &d.format, &d.rate);
        // The settings are shared by the whole process. The key goes before any check, since a
        // limit of 1000 left behind would make later loads fail.
        sdk::Settings::shared().removeKey("audio.decoded_byte_limit");
        EXPECT_EQ(d.data, nullptr);
        EXPECT_TRUE(log.contains(c.line)) << log.all();
        // Four times 9223372036854775807 wraps in 64 bits to 18446744073709551612; these are the
        // leading digits of that wrapped size.
        EXPECT_FALSE(log.contains("18446744073709551")) << log.all();
    }
}

// A limit that is no whole number from 1 up keeps the default, not the
// largest count a sign would make of it.
TEST(AudioReadersRefuse, ALimitThatIsNoCountKeepsTheDefault) {
    // A minus sign, a plus sign and trailing text. The last two begin with or contain a usable
    // 1000, yet the whole value is turned down rather than read in part.
    for (const char* value : {"-5", "+1000", "1000 bytes"}) {
        SCOPED_TRACE(value);
        sdk::Settings::shared().setStringForKey(value, "audio.decoded_byte_limit");
        talvotest::LogCapture log;
        const uint64_t limit = CDDecodedByteLimit();
        sdk::Settings::shared().removeKey("audio.decoded_byte_limit");
        // 64 shifted left by 20 is 67108864, the same default that the log line names.
        EXPECT_EQ(limit, uint64_t(64) << 20);
        EXPECT_TRUE(log.contains("settings: audio.decoded_byte_limit is not a whole number from 1 to "
                                 "1099511627776; using 67108864"))
            << log.all();
    }
}

// Both files decode to 44100 bytes, and one goes through each reader. The third load succeeds once
// the key is gone, which shows that the limit is looked up for each load and not kept from the
// first.
TEST(AudioReadersRefuse, TheDecodedSizeLimitComesFromTheSettings) {
    sdk::Settings::shared().setStringForKey("1000", "audio.decoded_byte_limit");
    Decoded small;
    small.data = CDGetOpenALAudioData(fixture("tone1k_mono16.wav"), &small.size, &small.format, &small.rate);
    Decoded converted;
    converted.data = CDGetOpenALAudioData(fixture("tone1k.flac"), &converted.size, &converted.format, &converted.rate);
    sdk::Settings::shared().removeKey("audio.decoded_byte_limit");
    EXPECT_EQ(small.data, nullptr);
    EXPECT_EQ(converted.data, nullptr);
    Decoded again;
    again.data = CDGetOpenALAudioData(fixture("tone1k_mono16.wav"), &again.size, &again.format, &again.rate);
    EXPECT_NE(again.data, nullptr);
}

TEST(AudioReadersChoice, TheExtensionChoosesTheReader) {
    // The wave reader refuses big-endian samples, the converting reader
    // converts them: which one ran shows in the result.
    const std::string dir = ::testing::TempDir();
    const std::string bytes = [] {
        FILE* f = std::fopen(fixture("big_endian.wav").c_str(), "rb");
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }();
    // The contents are the same big-endian WAV in every row; only the name differs. Upper case
    // counts like lower case, and a name without an extension goes to the wave reader.
    struct Case {
        const char* name;
        bool waveReader;
    } cases[] = {{"be.WAV", true}, {"be.wav", true}, {"be", true}, {"be.mp3", false}, {"be.caf", false}};
    for (const Case& c : cases) {
        allowReads(dir);
        const std::string path = dir + "/" + c.name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing writes out what is still buffered; the reader opens the same path next and needs
        // the complete file.
        std::fclose(f);
        Decoded d;
        d.data = CDGetOpenALAudioData(path, &d.size, &d.format, &d.rate);
        // A null result means the wave reader ran, so it must agree with waveReader in both
        // directions.
        EXPECT_EQ(d.data == nullptr, c.waveReader) << c.name;
        std::remove(path.c_str());
    }
}

TEST(AudioFileStandIn, ReportsTheStoredLayout) {
    // Compressed files report 0 bits per channel and a format other than linear PCM, while the PCM
    // rows report the depth as stored, even 24 bits.
    struct Case {
        const char* file;
        UInt32 channels, bits;
        bool bigEndian, linear;
    } cases[] = {{"tone1k_mono16.wav", 1, 16, false, true},
                 {"big_endian.wav", 1, 16, true, true},
                 {"pcm24.wav", 1, 24, false, true},
                 {"three_channels.wav", 3, 16, false, true},
                 {"tone1k.ogg", 2, 0, false, false},
                 // Compressed whatever its samples' depth: no PCM for a
                 // reader of raw bytes.
                 {"tone1k.flac", 1, 0, false, false}};
    for (const Case& c : cases) {
        AudioFileID file = nullptr;
        ASSERT_EQ(AudioFileOpenURL(fixture(c.file), kAudioFileReadPermission, 0, &file), noErr) << c.file;
        AudioStreamBasicDescription d{};
        // The property call takes the room available through this variable, so it must be set to
        // the structure's size before each call.
        UInt32 size = sizeof d;
        ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &d), noErr);
        EXPECT_EQ(d.mChannelsPerFrame, c.channels) << c.file;
        EXPECT_EQ(d.mBitsPerChannel, c.bits) << c.file;
        EXPECT_EQ((d.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0, c.bigEndian) << c.file;
        EXPECT_EQ(d.mFormatID == kAudioFormatLinearPCM, c.linear) << c.file;
        AudioFileClose(file);
    }
}

}  // namespace
