// The engine's audio facade: file names through the engine's file search
// (inside the roots only), volumes, effects and music, and teardown.

#include "AudioTestSupport.h"

#include "AVFoundation/AVAudioSession.h"
#include "DeviceRoots.h"
#include "Foundation/NSRunLoop.h"
#include "LogCapture.h"
#include "OpenAL/AudioOutput.h"
#include "ProgramRun.h"
#include "SimpleAudioEngine.h"
#include "ios/CDAudioManager.h"
#include "ios/SimpleAudioEngine_objc.h"
#include "platform/CCFileUtils.h"

#include <cmath>
#include <limits>

using audiotest::fixture;
using audiotest::render;
using Facade = TalvoAudio::SimpleAudioEngine;

namespace {

// Runs the facade against the loopback device with three real sound files in the bundle folder.
// Each test begins with a reset session and, because TearDown ends the facade, builds its own
// manager and engine on the first call.
class AudioFacadeTest : public talvotest::DeviceRootsTest {
protected:
    AudioFacadeTest() : DeviceRootsTest("audio") {}
    void SetUp() override {
        DeviceRootsTest::SetUp();
        sdk::AudioOutput::setDeviceKind("loopback");
        AVAudioSession::sharedInstance()->resetForTesting();
        // The mode is chosen before a test first touches the facade, because the manager takes it
        // when it is made. This one lets music play whether or not other audio is playing.
        CDAudioManager::configure(ModeEffectsAndMusic);
        for (const char* f : {"tone1k_mono16.wav", "bed440.wav", "tone1k.ogg"}) copy(fixture(f), bundle + f);
    }
    void TearDown() override {
        // The facade ends before the mode is put back, so the usual mode applies to the next
        // manager and not to the one being torn down.
        Facade::end();
        CDAudioManager::configure(ModeMusicIfNoOtherAudio);
        NSAutoreleasePool::drain();
        DeviceRootsTest::TearDown();
    }
    static void copy(const std::string& from, const std::string& to) {
        ASSERT_TRUE(talvotest::writeAll(to, talvotest::readAll(from))) << to;
    }
    // Renders a tenth of a second (4410 frames at 44,100) and compares the left channel with 0.05
    // of full scale. Rendering moves the sounds on, so each check also uses up some of what is
    // playing.
    static bool audible(int frames = 4410) { return render(frames).rms(0) > 0.05; }
    Facade* audio() { return Facade::sharedEngine(); }
};

TEST_F(AudioFacadeTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        // NaN compares false with both limits, so a clamp made of plain comparisons could let it
        // through. The row requires it to be stored as 1, for music and effects alike.
        float given, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                 {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        audio()->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.stored) << c.given;
        audio()->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.stored) << c.given;
    }
}

TEST_F(AudioFacadeTest, EffectsPlayByNameAndAMissingOneLoadsOnceItExists) {
    // This id is what playEffect returns when it has nothing to play. The failure must not be
    // remembered for the name: once the file is copied in, the same call has to load it.
    EXPECT_EQ(audio()->playEffect("later.wav"), 267312043u);
    copy(fixture("tone1k_mono16.wav"), bundle + "later.wav");
    const unsigned first = audio()->playEffect("later.wav");
    EXPECT_NE(first, 267312043u);
    const unsigned second = audio()->playEffect("later.wav", true);
    EXPECT_NE(second, first) << "two plays of one file sound on two sources";
    EXPECT_TRUE(audible());
    audio()->pauseAllEffects();
    EXPECT_FALSE(audible());
    audio()->resumeAllEffects();
    EXPECT_TRUE(audible());
    // Only the looping play is stopped by its id. The other one has to run out by itself, which
    // the second rendered next gives it time to do.
    audio()->stopEffect(second);
    render(44100);  // the first, not looping, is over
    EXPECT_FALSE(audible());
    // A compressed effect, resolved through the search.
    EXPECT_NE(audio()->playEffect("tone1k.ogg"), 267312043u);
    EXPECT_TRUE(audible());
    audio()->stopAllEffects();
    EXPECT_FALSE(audible());
    audio()->unloadEffect("tone1k.ogg");
    audio()->preloadEffect("tone1k_mono16.wav");
}

TEST_F(AudioFacadeTest, NamesOutsideTheRootsAreRefused) {
    talvotest::LogCapture log;
    const std::string outside = talvotest::freshFolder("audio-outside") + "/tone.wav";
    // The outside file is a copy of a sound that plays from the bundle. A refusal is therefore due
    // to where the file lies and not to its content.
    copy(fixture("tone1k_mono16.wav"), outside);
    const std::string inside = bundle + "tone1k_mono16.wav";
    // The outside file is tried by full path and by a relative path that climbs out of the bundle.
    // The last two rows show that a full path is accepted as long as it leads inside.
    struct Case {
        std::string name;
        bool plays;
    } cases[] = {{outside, false}, {"../../audio-outside/tone.wav", false}, {"/etc/passwd", false},
                 {inside, true}, {"tone1k_mono16.wav", true}};
    for (const Case& c : cases) {
        const unsigned id = audio()->playEffect(c.name.c_str());
        EXPECT_EQ(id != 267312043u, c.plays) << c.name;
        audio()->stopAllEffects();
    }
    EXPECT_TRUE(log.contains("SimpleAudioEngine: no sound file")) << log.all();
    // Music follows the same rule as effects. It returns no id, so the test asks whether anything
    // is playing.
    audio()->playBackgroundMusic(outside.c_str(), true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->playEffect(nullptr), 267312043u);
    audio()->preloadEffect(nullptr);
    audio()->playBackgroundMusic(nullptr);
}

TEST_F(AudioFacadeTest, StoppedMusicDoesNotResumeAndPlaysAgainFromTheStart) {
    audio()->playBackgroundMusic("bed440.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audible());
    // Stopping must behave the same with and without releasing the file. Each round ends by
    // starting the music again, so the second round begins from the same state as the first.
    for (bool release : {true, false}) {
        audio()->stopBackgroundMusic(release);
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
        audio()->resumeBackgroundMusic();
        EXPECT_FALSE(audible());
        audio()->playBackgroundMusic("bed440.wav", true);
        EXPECT_TRUE(audible());
    }
    // In contrast to a stop, a pause is undone by resume.
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audible());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audible());
    audio()->rewindBackgroundMusic();
    EXPECT_TRUE(audio()->willPlayBackgroundMusic());
}

// Looping music from a damaged file whose header promises frames its data
// never gives (the start of a real Ogg file): the start of playing
// returns, decoding ends with a log line instead of going round the empty
// file for ever, and other music plays afterwards.
TEST_F(AudioFacadeTest, LoopingMusicThatDecodesToNothingEndsWithALogLine) {
    const std::string whole = talvotest::readAll(fixture("tone1k.ogg"));
    // Makes sure the cut below really shortens the file; substr would otherwise return it whole
    // and the music would play normally.
    ASSERT_GT(whole.size(), 5223u);
    ASSERT_TRUE(talvotest::writeAll(bundle + "damaged.ogg", whole.substr(0, 5223)));
    talvotest::LogCapture log;
    audio()->playBackgroundMusic("damaged.ogg", true);
    render(4410);
    EXPECT_TRUE(log.contains("damaged.ogg gives no sound from its start; decoding ends")) << log.all();
    // The player's end is told on the main thread.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("bed440.wav", true);
    EXPECT_TRUE(audible());
}

TEST_F(AudioFacadeTest, EndTearsEverythingDownAndTheNextCallRebuildsIt) {
    const unsigned before = audio()->playEffect("tone1k_mono16.wav", true);
    EXPECT_NE(before, 267312043u);
    audio()->playBackgroundMusic("bed440.wav", true);
    Facade::end();
    // The leading :: picks the global class of the same name, which lies beneath the facade;
    // Facade stands for the one in TalvoAudio.
    EXPECT_FALSE(::SimpleAudioEngine::hasSharedEngine());
    EXPECT_FALSE(CDAudioManager::hasSharedManager());
    // Room for 16 stereo frames, the number asked for below.
    int16_t frames[32];
    EXPECT_FALSE(sdk::AudioOutput::renderSamples(frames, 16)) << "the output device was closed";
    EXPECT_NE(audio()->playEffect("tone1k_mono16.wav"), 267312043u);
    EXPECT_TRUE(CDAudioManager::hasSharedManager());
    EXPECT_TRUE(audible());
    Facade::end();
    Facade::end();  // ending twice is harmless
}

TEST_F(AudioFacadeTest, EveryInstanceReportsTheClassTypeHash) {
    Facade extra;
    // The hash of "N10TalvoAudio17SimpleAudioEngineE": FNV primes, no
    // offset basis, bytes upper-cased.
    uint32_t h = 0;
    // Multiplies first and then mixes in the byte; the other order gives a different hash. From 0,
    // 'N' gives 0x4E. Multiplying that by the prime gives 0x4E007ACA, and '1' (0x31) turns it into
    // 0x4E007AFB. The 32-bit product wraps, which unsigned arithmetic allows.
    for (const char* p = "N10TalvoAudio17SimpleAudioEngineE"; *p; ++p)
        h = (h * 16777619u) ^ uint32_t(uint8_t(std::toupper(static_cast<unsigned char>(*p))));
    EXPECT_EQ(extra.getClassTypeInfo(), long(h));
    EXPECT_EQ(audio()->getClassTypeInfo(), long(h));
}

}  // namespace
