// The OpenAL sound engine over the loopback device: what a played effect
// sounds like, how sources and groups are handed out, buffers, gain and
// mute, the buffer manager, sound sources and faders.

#include "AudioTestSupport.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "ios/CDSoundEngine.h"

#include <cmath>
#include <memory>

using audiotest::fixture;
using audiotest::render;

namespace {

// Gives each test an engine of its own on the loopback device. Sound advances only as far as a
// test renders, which makes frame counts and source states repeatable.
class SoundEngineTest : public audiotest::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        engine = new CDSoundEngine;
        ASSERT_TRUE(engine->functioning());
    }
    // The order matters. Queued loads still use the engine, so they finish first; then the pool
    // lets go of objects such as the sound sources the engine handed out; only then are the engine
    // and, last, the device given up.
    void TearDown() override {
        NSOperationQueue::waitForAllQueues();
        NSAutoreleasePool::drain();
        engine->release();
        LoopbackTest::TearDown();
    }
    // Returns the id even when loading failed, so it can be used inside an expression; the failure
    // is still recorded with the file's name.
    int load(int id, const char* file) {
        EXPECT_TRUE(engine->loadBufferFilePath(id, fixture(file))) << file;
        return id;
    }
    // Asks OpenAL itself and not the engine. For a name that is no source the result stays 0,
    // which equals none of the AL_ states.
    ALint state(ALuint source) {
        ALint s = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &s);
        return s;
    }
    CDSoundEngine* engine = nullptr;
};

// Other tests build on these numbers: with 32 sources the 33rd play has to reuse one, and with 64
// buffers id 64 is the first to make the table grow.
TEST_F(SoundEngineTest, StartsWithAllSourcesInOneGroupAndWorkingGain) {
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_EQ(engine->bufferTotalCount(), 64);
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
}

// One play and what must be heard. A level of 0 means the level is not compared, and a leftRight
// of 1000 or 0 stands for all left or all right, where only a ratio of at least ten to one is
// asked.
struct SoundCase {
    const char* name;
    const char* file;
    float gain, pan, pitch, master;
    double level;      // total level relative to the plain tone
    double leftRight;  // left level over right level
    double frequency;
    size_t onset;      // frames after the play
};

class SoundCases : public SoundEngineTest, public ::testing::WithParamInterface<SoundCase> {};

// A plain tone's level, for the cases to compare against.
double plainLevel(CDSoundEngine* engine, int buffer) {
    render(1000);
    // Full gain, centre, normal pitch: the reference that the level of each case is a fraction of.
    engine->playSoundSourceGroupIdPitchPanGainLoop(buffer, 0, 1.0f, 0.0f, 1.0f, false);
    audiotest::Rendered r = render(8000);
    // Stopping and rendering on lets the tail of the reference run out, so it cannot mix into the
    // sound measured next or give it a false onset.
    engine->stopAllSounds();
    render(2000);
    // The root of the summed squares gives one level for both channels. Frames 2000 to 6000 keep
    // the measurement clear of the start of the tone.
    return std::hypot(r.rms(0, 2000, 6000), r.rms(1, 2000, 6000));
}

TEST_P(SoundCases, LevelPanPitchAndOnsetAreWhatWasAskedFor) {
    const SoundCase& c = GetParam();
    const int plain = load(0, "tone1k_mono16.wav");
    const int buffer = load(1, c.file);
    // Measured before the master gain is changed. Taken afterwards, the reference would shrink
    // too, and quarter_master would give 1.0 where 0.25 is expected.
    const double reference = plainLevel(engine, plain);
    // The level is divided by this below, so a silent reference ends the test here.
    ASSERT_GT(reference, 0.2);
    engine->setMasterGain(c.master);
    render(1000);
    const ALuint id = engine->playSoundSourceGroupIdPitchPanGainLoop(buffer, 0, c.pitch, c.pan, c.gain, false);
    ASSERT_NE(id, kCDSoundIdMuted);
    ASSERT_NE(id, kCDSoundIdNoSource);
    audiotest::Rendered r = render(12000);
    const size_t onset = r.onset();
    ASSERT_NE(onset, SIZE_MAX);
    // The sound may start up to 64 frames late but never early. For late_onset, whose file opens
    // with silence, that allows frames 4410 to 4474.
    EXPECT_GE(onset, c.onset);
    EXPECT_LE(onset, c.onset + 64);
    // Counted from the onset found, so a late start does not shift the window. It ends by frame
    // 9474 at the latest, inside the 12000 rendered, and octave_up still sounds there: its 22050
    // frames last 11025 at double pitch.
    const size_t from = onset + 1000, to = onset + 5000;
    const double left = r.rms(0, from, to), right = r.rms(1, from, to);
    // The panning law is OpenAL's own: panned cases check the ratio only.
    if (c.level > 0) { EXPECT_NEAR(std::hypot(left, right) / reference, c.level, 0.05 * c.level); }
    if (c.leftRight > 100) {
        // The far channel can be completely silent; the small floor avoids a division by zero.
        EXPECT_GT(left / std::max(right, 1e-9), 10.0);
    } else if (c.leftRight < 0.01) {
        EXPECT_LT(left / right, 0.1);
    } else {
        EXPECT_NEAR(left / right, c.leftRight, 0.05 * c.leftRight);
    }
    // A panned tone may leave the other channel almost empty, so the pitch is taken from the
    // louder one. The tolerance is 2 %: fifth_down passes from 735 to 765 Hz.
    const int loud = left >= right ? 0 : 1;
    EXPECT_NEAR(r.frequency(loud, from, to), c.frequency, c.frequency * 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundCases,
    ::testing::Values(SoundCase{"plain", "tone1k_mono16.wav", 1.0f, 0.0f, 1.0f, 1.0f, 1.0, 1.0, 1000, 0},
                      SoundCase{"half_gain", "tone1k_mono16.wav", 0.5f, 0.0f, 1.0f, 1.0f, 0.5, 1.0, 1000, 0},
                      SoundCase{"quarter_master", "tone1k_mono16.wav", 1.0f, 0.0f, 1.0f, 0.25f, 0.25, 1.0, 1000, 0},
                      SoundCase{"left", "tone1k_mono16.wav", 1.0f, -1.0f, 1.0f, 1.0f, 0.0, 1000.0, 1000, 0},
                      SoundCase{"right", "tone1k_mono16.wav", 1.0f, 1.0f, 1.0f, 1.0f, 0.0, 0.0, 1000, 0},
                      SoundCase{"octave_up", "tone1k_mono16.wav", 1.0f, 0.0f, 2.0f, 1.0f, 1.0, 1.0, 2000, 0},
                      SoundCase{"fifth_down", "tone1k_mono16.wav", 1.0f, 0.0f, 0.75f, 1.0f, 1.0, 1.0, 750, 0},
                      SoundCase{"eight_bit", "tone1k_mono8.wav", 1.0f, 0.0f, 1.0f, 1.0f, 1.0, 1.0, 1000, 0},
                      SoundCase{"late_onset", "late_tone.wav", 1.0f, 0.0f, 1.0f, 1.0f, 1.0, 1.0, 1000, 4410}),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(SoundEngineTest, TheThirtyThirdEffectTakesTheFirstSource) {
    // The plays loop so that none of the 32 sources can become free by reaching its end; the next
    // play then has to interrupt one.
    const int b = load(0, "tone1k_mono16.wav");
    std::vector<ALuint> ids;
    for (int i = 0; i < 32; ++i) ids.push_back(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true));
    for (int i = 0; i < 32; ++i)
        for (int j = i + 1; j < 32; ++j) ASSERT_NE(ids[size_t(i)], ids[size_t(j)]);
    const ALuint again = engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true);
    EXPECT_EQ(again, ids[0]);
    EXPECT_EQ(state(ids[0]), AL_PLAYING);
    engine->stopSound(again);
    EXPECT_EQ(state(ids[0]), AL_STOPPED);
    // Stopping the reused id affects that source alone; its neighbour keeps looping.
    EXPECT_EQ(state(ids[1]), AL_PLAYING);
    // Ids that are not sources change nothing.
    engine->stopSound(kCDSoundIdMuted);
    engine->pauseSound(kCDSoundIdNoSource);
    EXPECT_EQ(state(ids[1]), AL_PLAYING);
}

TEST_F(SoundEngineTest, SourceGroupsTakeConsecutiveSlices) {
    const int b = load(0, "tone1k_mono16.wav");
    ASSERT_TRUE(engine->defineSourceGroups({4, 28}));
    // Sizes 4 and 28 give group 0 the sources 0 to 3 and group 1 the sources 4 to 31, so the first
    // play in group 1 lands on source 4.
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 1, 1, 0, 1, false), engine->sourceNameAt(4));
    // Non-interruptible: once all four play, nothing more plays there.
    engine->setSourceGroupNonInterruptibleIsNonInterruptible(0, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true), engine->sourceNameAt(i));
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true), kCDSoundIdNoSource);
    // The refused play must not have cut off one of the four.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state(engine->sourceNameAt(i)), AL_PLAYING);
    // A silenced group stops and refuses; enabled again it plays.
    engine->setSourceGroupEnabledEnabled(0, true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state(engine->sourceNameAt(i)), AL_STOPPED);
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), kCDSoundIdMuted);
    // In this call true silences the group and false makes it playable again. Its next play starts
    // over at the first source of the slice.
    engine->setSourceGroupEnabledEnabled(0, false);
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), engine->sourceNameAt(0));
    // Group ids out of range, and buffers that are not loaded.
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 2, 1, 0, 1, false), kCDSoundIdNoSource);
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, -1, 1, 0, 1, false), kCDSoundIdNoSource);
    // The two ids tell refusals apart: a group that is out of range or has no source to give
    // returns kCDSoundIdNoSource, a buffer without sound kCDSoundIdMuted. Buffer 5 lies within the
    // table but is empty; 100000 lies far beyond it.
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(5, 0, 1, 0, 1, false), kCDSoundIdMuted);
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(100000, 0, 1, 0, 1, false), kCDSoundIdMuted);
}

TEST_F(SoundEngineTest, GroupDefinitionsBeyondTheSourcesAreRefused) {
    // One group over 32, two that add up to 33, a negative size, and no groups at all. After each
    // refusal the earlier single group stays in force.
    const std::vector<std::vector<int>> refused = {{33}, {16, 17}, {-1, 4}, {}};
    for (const auto& d : refused) EXPECT_FALSE(engine->defineSourceGroups(d)) << d.size();
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    // A group of size 0 is accepted as long as the total fits, but a play in it finds no source.
    EXPECT_TRUE(engine->defineSourceGroups({0, 32}));
    const int b = load(0, "tone1k_mono16.wav");
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), kCDSoundIdNoSource);
}

TEST_F(SoundEngineTest, BufferTableGrowsInBlocksOfSixteen) {
    // The table grows by as many blocks as the id needs. Id 80 is just past the last valid id of
    // 79, giving 96; id 200 then takes seven blocks at once, 96 + 7 x 16 = 208.
    struct Case {
        int id, totalAfter;
    } cases[] = {{64, 80}, {80, 96}, {200, 208}};
    for (const Case& c : cases) {
        load(c.id, "tone1k_mono16.wav");
        EXPECT_EQ(engine->bufferTotalCount(), c.totalAfter) << c.id;
        EXPECT_TRUE(engine->validateBufferId(c.id));
    }
    EXPECT_FALSE(engine->loadBufferFilePath(-1, fixture("tone1k_mono16.wav")));
    EXPECT_FALSE(engine->unloadBuffer(5000));
    // 44100 bytes of 16-bit mono are 22050 frames, which at 44100 Hz last half a second.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(64), 0.5f);
    EXPECT_EQ(engine->bufferSizeInBytes(64), 44100);
    EXPECT_EQ(engine->bufferFrequencyInHertz(64), 44100);
    // Id 3 is inside the table but nothing was loaded there; -1 marks that, as 0 could be taken
    // for a length.
    EXPECT_EQ(engine->bufferDurationInSeconds(3), -1.0f);
    std::vector<int16_t> second(44100, 0);
    // The size argument counts bytes, not samples: 44100 samples of two bytes are 88200, one
    // second of sound.
    ASSERT_TRUE(engine->loadBufferFromDataSoundDataFormatSizeFreq(3, second.data(), AL_FORMAT_MONO16, 88200, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 1.0f);
    // A failed decode marks the buffer failed; a later load succeeds.
    EXPECT_FALSE(engine->loadBufferFilePath(4, fixture("truncated.wav")));
    EXPECT_FALSE(engine->validateBufferId(4));
    load(4, "tone1k_mono16.wav");
}

TEST_F(SoundEngineTest, UnloadingStopsAndDetachesEverySourceThatPlaysIt) {
    const int b = load(0, "tone1k_mono16.wav");
    const ALuint s1 = engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true);
    const ALuint s2 = engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true);
    // OpenAL does not delete a buffer that is still attached to a source, so unloading must stop
    // and detach both looping sources first.
    ASSERT_TRUE(engine->unloadBuffer(b));
    for (ALuint s : {s1, s2}) {
        EXPECT_EQ(state(s), AL_STOPPED);
        // Starts at -1 so that a query that wrote nothing could not pass for a detached source,
        // which reads as 0.
        ALint attached = -1;
        alGetSourcei(s, AL_BUFFER, &attached);
        EXPECT_EQ(attached, 0);
    }
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), kCDSoundIdMuted);
    load(0, "tone1k_mono16.wav");
    EXPECT_NE(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), kCDSoundIdMuted);
}

TEST_F(SoundEngineTest, MuteKeepsTheGainSetWhileMutedAndSilencesTheOutput) {
    const int b = load(0, "tone1k_mono16.wav");
    engine->setMasterGain(0.8f);
    engine->setMute(true);
    // While muted, the getter still reports the gain that was set, not the silence being heard.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.8f);
    engine->setMasterGain(0.3f);
    engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, true);
    audiotest::Rendered muted = render(4000);
    // SIZE_MAX is the result when no frame is loud enough to count as a start.
    EXPECT_EQ(muted.onset(), SIZE_MAX);
    engine->setMute(false);
    // Reads the listener's gain from OpenAL to show that unmuting applied the 0.3 set during the
    // mute and not the 0.8 from before it.
    ALfloat listener = 0;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.3f);
    // The looping sound was started while muted and kept running, so it is heard now without
    // another play.
    EXPECT_NE(render(4000).onset(), SIZE_MAX);
    // Disabled: everything stops and nothing plays until enabled again.
    engine->setEnabled(false);
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), kCDSoundIdMuted);
    EXPECT_EQ(render(2000).onset(600, 128), SIZE_MAX);
    engine->setEnabled(true);
    EXPECT_NE(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), kCDSoundIdMuted);
}

TEST_F(SoundEngineTest, PauseAndResumeContinueWhereTheSoundWas) {
    const int b = load(0, "tone1k_mono16.wav");
    const ALuint s = engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false);
    // 4410 frames are 0.1 s of a tone that lasts 0.5 s and does not loop, so how much is left
    // after the pause can be worked out.
    render(4410);
    engine->pauseAllSounds();
    EXPECT_EQ(state(s), AL_PAUSED);
    // OpenAL fades a paused sound out over a few samples.
    EXPECT_EQ(render(4410).onset(600, 128), SIZE_MAX);
    engine->resumeAllSounds();
    // 0.1 s had played: 0.4 s are left, then silence.
    audiotest::Rendered r = render(22050);
    EXPECT_GT(r.rms(0, 0, 17000), 0.1);
    // The remaining 0.4 s are 17640 frames. Looking from frame 17700 leaves a small margin; a
    // sound restarted from its beginning would still be audible there.
    EXPECT_EQ(r.onset(600, 17700), SIZE_MAX);
    // Only paused sounds resume.
    engine->resumeSound(s);
    // The sound has reached its end by now, so resuming must leave it stopped and not start it
    // afresh.
    EXPECT_EQ(state(s), AL_STOPPED);
}

TEST_F(SoundEngineTest, BufferManagerKeepsIdsDense) {
    CDBufferManager* m = new CDBufferManager(engine);
    const std::string a = fixture("tone1k_mono16.wav"), b = fixture("tone1k_stereo16.wav"),
                      c = fixture("tone1k_mono8.wav"), d = fixture("late_tone.wav"), e = fixture("missing.wav"),
                      f = fixture("tone1k.flac");
    // With false the manager only looks the file up: an unknown file gives -1 and nothing is
    // loaded, as the next check shows.
    EXPECT_EQ(m->bufferForFileCreate(a, false), -1);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(m->bufferForFileCreate(a, true), 0);
    EXPECT_EQ(m->bufferForFileCreate(b, true), 1);
    EXPECT_EQ(m->bufferForFileCreate(c, true), 2);
    // A file that is already loaded gets its existing id back and uses no second buffer.
    EXPECT_EQ(m->bufferForFileCreate(a, true), 0);
    m->releaseBufferForFile(b);
    EXPECT_FALSE(engine->validateBufferId(1));
    // The id freed by releasing the second file is given out again before a new one is opened.
    EXPECT_EQ(m->bufferForFileCreate(d, true), 1);
    EXPECT_EQ(m->bufferForFileCreate(e, true), -1);
    // Id 3 and not 4: the missing file before it failed without using up an id.
    EXPECT_EQ(m->bufferForFileCreate(f, true), 3);
    m->release();
}

TEST_F(SoundEngineTest, SoundSourcesKeepTheirSourceUntilReleased) {
    const int b = load(0, "tone1k_mono16.wav");
    CDSoundSource* held = engine->soundSourceForSoundSourceGroupId(b, 0);
    ASSERT_NE(held, nullptr);
    // The source comes back held only by the autorelease pool. Without this retain the drain on
    // the next line would destroy it.
    held->retain();
    NSAutoreleasePool::drain();
    EXPECT_EQ(held->sourceId(), engine->sourceNameAt(0));
    EXPECT_FLOAT_EQ(held->pitch(), 1.0f);
    EXPECT_FALSE(held->looping());
    held->setPan(-0.5f);
    EXPECT_FLOAT_EQ(held->pan(), -0.5f);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 0.5f);
    // 40 plays never take the held source.
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false), held->sourceId());
    // Gain set during a mute is stored and reported as set, so it reads 0.4 both before and after
    // unmuting.
    held->setMute(true);
    held->setGain(0.4f);
    EXPECT_FLOAT_EQ(held->gain(), 0.4f);
    held->setMute(false);
    EXPECT_FLOAT_EQ(held->gain(), 0.4f);
    EXPECT_TRUE(held->play());
    EXPECT_TRUE(held->isPlaying());
    // Disabling stops the sound at once, and a later play reports false.
    held->setEnabled(false);
    EXPECT_FALSE(held->isPlaying());
    EXPECT_FALSE(held->play());
    // Gives back the reference taken above, after which source 0 may be handed out to plays again.
    held->release();
    bool taken = false;
    // Thirty-two plays are enough to go round every source, so the first must turn up once. The 40
    // plays earlier exceeded the 31 sources left and went round as well, yet had to skip it.
    for (int i = 0; i < 32; ++i)
        taken |= engine->playSoundSourceGroupIdPitchPanGainLoop(b, 0, 1, 0, 1, false) == engine->sourceNameAt(0);
    EXPECT_TRUE(taken);
}

TEST_F(SoundEngineTest, AsynchronousLoadsReportProgressAndCompletion) {
    int completions = 0;
    int marker = 0;
    // Registered before the loads start so the notice cannot be missed. The address of marker
    // serves only as the observer's identity for removing it later.
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        &marker, [&](const NSNotification&) { ++completions; }, kCDN_AsynchLoadComplete, nullptr);
    // The missing file sits in the middle, so the request after it shows that one failure does not
    // end the batch.
    std::vector<CDBufferLoadRequest*> requests = {new CDBufferLoadRequest(0, fixture("tone1k_mono16.wav")),
                                                  new CDBufferLoadRequest(7, fixture("missing.wav")),
                                                  new CDBufferLoadRequest(9, fixture("tone1k.ogg"))};
    engine->loadBuffersAsynchronously(requests);
    // The test drops its references while the loads may still be queued; the engine has to hold
    // its own until they are done.
    for (CDBufferLoadRequest* r : requests) r->release();
    NSOperationQueue::waitForAllQueues();
    // The handler refers to the local counter, so it must be removed before this function returns.
    NSNotificationCenter::defaultCenter()->removeObserver(&marker);
    // One notice for the whole batch, not one per file; progress also reaches 1.0 although one
    // request failed.
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(0));
    EXPECT_FALSE(engine->validateBufferId(7));
    EXPECT_TRUE(engine->validateBufferId(9));
}

TEST(AudioFaders, InterpolationCurves) {
    // The S-curve row follows 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. The
    // exponential rows with zero tolerance require exact end values, so a finished fade leaves no
    // remainder. Type 7 is no known curve: it gives 0 at the halfway point and the end value at t
    // = 1.
    struct Case {
        int type;
        float start, end, t, expected, tolerance;
    } cases[] = {
        {InterpolationLinear, 0, 1, 0.25f, 0.25f, 1e-6f},
        {InterpolationLinear, 1, 0, 0.25f, 0.75f, 1e-6f},
        {InterpolationSCurve, 0, 1, 0.5f, 0.5f, 1e-6f},
        {InterpolationSCurve, 0, 1, 0.25f, 0.15625f, 1e-6f},
        {InterpolationExponential, 0, 1, 0.0f, 0.0f, 0},
        {InterpolationExponential, 0, 1, 0.9999f, 0.999f, 0.001f},
        {InterpolationExponential, 0, 1, 1.0f, 1.0f, 0},
        {InterpolationExponential, 1, 0, 0.0f, 1.0f, 0},
        {InterpolationExponential, 1, 0, 0.999f, 0.001f, 0.0001f},
        {7, 0, 1, 0.5f, 0.0f, 0},
        {7, 0, 1, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        CDFloatInterpolator* i = new CDFloatInterpolator(c.type, c.start, c.end);
        EXPECT_NEAR(i->interpolate(c.t), c.expected, c.tolerance) << c.type << " " << c.t;
        i->release();
    }
}

TEST_F(SoundEngineTest, FadersDriveTheirTargetAndStopIt) {
    const int b = load(0, "tone1k_mono16.wav");
    CDSoundSource* s = engine->soundSourceForSoundSourceGroupId(b, 0);
    ASSERT_NE(s, nullptr);
    // Looping rules out that the sound ends by itself, so the stop checked below can only come
    // from the fader.
    s->setLooping(true);
    s->play();
    CDSoundSourceFader* fader = new CDSoundSourceFader(s, InterpolationLinear, 1.0f, 0.2f);
    fader->setStopTargetWhenComplete(true);
    // The argument is the fraction of the fade that is done: 1.0 + (0.2 - 1.0) x 0.5 = 0.6.
    fader->modify(0.5f);
    EXPECT_NEAR(s->gain(), 0.6f, 1e-6);
    EXPECT_TRUE(s->isPlaying());
    // At 1.0 the fade is complete: the gain is set to its end value and, because of the flag
    // above, the target stops.
    fader->modify(1.0f);
    EXPECT_NEAR(s->gain(), 0.2f, 1e-6);
    EXPECT_FALSE(s->isPlaying());
    fader->release();
    CDSoundEngineFader* master = new CDSoundEngineFader(engine, InterpolationLinear, 1.0f, 0.0f);
    // Replaces the end value given to the constructor, so the full fade arrives at 0.5 and not at
    // 0.
    master->setEndValue(0.5f);
    master->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    master->release();
    NSAutoreleasePool::drain();
}

TEST_F(SoundEngineTest, InterruptGroupsMuteEveryMember) {
    const int b = load(0, "tone1k_mono16.wav");
    CDAudioInterruptTargetGroup* group = new CDAudioInterruptTargetGroup;
    CDSoundSource* first = engine->soundSourceForSoundSourceGroupId(b, 0);
    group->addAudioInterruptTarget(first);
    group->setMute(true);
    EXPECT_TRUE(first->mute());
    // Created after the group was muted. It takes over the group's state on joining, so members
    // added late do not sound through a mute.
    CDSoundSource* late = engine->soundSourceForSoundSourceGroupId(b, 0);
    group->addAudioInterruptTarget(late);
    EXPECT_TRUE(late->mute());
    group->setMute(false);
    EXPECT_FALSE(first->mute());
    EXPECT_FALSE(late->mute());
    // Once removed, the first source no longer follows the group, and disabling reaches only the
    // one that is left.
    group->removeAudioInterruptTarget(first);
    group->setEnabled(false);
    EXPECT_TRUE(first->enabled());
    EXPECT_FALSE(late->enabled());
    group->release();
    NSAutoreleasePool::drain();
}

}  // namespace
