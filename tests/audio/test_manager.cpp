// The audio manager: session modes, background music through the audio
// player (heard on the loopback device), mute and enable, interruptions,
// resign behaviours and the manager's life.

#include "AudioTestSupport.h"

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "ios/CDAudioManager.h"

using audiotest::allowReads;
using audiotest::fixture;
using audiotest::render;

namespace {

// Tests the manager directly, one layer below the facade. Each test picks a session mode and
// judges the outcome by the rendered sound, by the shared audio session's records, or by both.
class AudioManagerTest : public audiotest::LoopbackTest {
protected:
    void TearDown() override {
        // The manager is ended before the base class resets the session and runs the calls still
        // waiting on the main loop. The mode is put back after the end, so it applies to the next
        // manager.
        CDAudioManager::end();
        CDAudioManager::configure(kAMM_FxPlusMusicIfNoOtherAudio);
        LoopbackTest::TearDown();
    }
    // Gives a fresh manager in the given mode. The old one must go first, because the mode is read
    // when a manager is made. Pointers from an earlier call are dead afterwards, so tests that
    // call this twice take the new pointer.
    CDAudioManager* manager(int mode) {
        CDAudioManager::end();
        CDAudioManager::configure(mode);
        return CDAudioManager::sharedManager();
    }
    static bool audible(int frames = 4410) { return render(frames).rms(0) > 0.05; }
    // A limit date of 0 lies in the past, so the loop handles what is waiting and returns without
    // blocking.
    static void runMainLoopOnce() { NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0); }
};

TEST_F(AudioManagerTest, ModesChooseTheCategoryAndWhetherMusicPlays) {
    // ModeMusicIfNoOtherAudio appears twice because its result turns on the other audio: music and
    // the solo category without it, no music and the ambient category with it. The number 9, which
    // has no name in this table, is treated like ModeEffectsAndMusic.
    struct Case {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    } cases[] = {
        {ModeEffectsOnly, false, AVAudioSessionCategoryAmbient, false},
        {ModeEffectsAndMusic, true, AVAudioSessionCategorySoloAmbient, true},
        {ModeMusicIfNoOtherAudio, false, AVAudioSessionCategorySoloAmbient, true},
        {ModeMusicIfNoOtherAudio, true, AVAudioSessionCategoryAmbient, false},
        {ModeMediaPlayback, true, AVAudioSessionCategoryPlayback, true},
        {ModePlayAndRecord, false, AVAudioSessionCategoryPlayAndRecord, true},
        {9, false, AVAudioSessionCategorySoloAmbient, true},
    };
    for (const Case& c : cases) {
        // Set before the manager is made, since the choice of category and music is checked
        // straight after it starts.
        AVAudioSession::sharedInstance()->setOtherAudioPlaying(c.otherAudio);
        CDAudioManager* m = manager(c.mode);
        EXPECT_EQ(AVAudioSession::sharedInstance()->category(), c.category) << c.mode;
        EXPECT_EQ(m->willPlayBackgroundMusic(), c.music) << c.mode;
        EXPECT_FALSE(AVAudioSession::sharedInstance()->isActive()) << "the session is not activated at start";
    }
    AVAudioSession::sharedInstance()->setAudioRoute("");
    EXPECT_TRUE(CDAudioManager::sharedManager()->isDeviceMuted());
    AVAudioSession::sharedInstance()->setAudioRoute("Headphone");
    EXPECT_FALSE(CDAudioManager::sharedManager()->isDeviceMuted());
}

TEST_F(AudioManagerTest, BackgroundMusicPlaysPausesAndLoops) {
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    m->playBackgroundMusicLoop(fixture("bed440.wav"), true);
    // The loop flag becomes a repeat count: -1 repeats without end, and 0, checked further down,
    // plays once.
    EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(m->isBackgroundMusicPlaying());
    audiotest::Rendered r = render(22050);
    // Checks the pitch as well as the loudness, so the right file is playing at the right rate.
    // The first 2000 frames are skipped to leave out the start.
    EXPECT_NEAR(r.frequency(0, 2000, 20000), 440.0, 5.0);
    m->pauseBackgroundMusic();
    EXPECT_FALSE(audible());
    m->resumeBackgroundMusic();
    EXPECT_TRUE(audible());
    // The 1 s bed loops: three seconds later it still sounds.
    render(3 * 44100);
    EXPECT_TRUE(audible());
    m->stopBackgroundMusic();
    EXPECT_FALSE(audible());
    // Stopped is not paused: resume does nothing.
    m->resumeBackgroundMusic();
    EXPECT_FALSE(audible());
    m->playBackgroundMusicLoop(fixture("bed440.wav"), false);
    EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_TRUE(audible());
}

TEST_F(AudioManagerTest, TheEndOfTheMusicReachesTheCompletionListener) {
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    int finished = 0;
    // The listener holds the local counter by reference, so it may run only while this test body
    // does. It is set before playing starts.
    m->setBackgroundMusicCompletionListenerSelector(this, [&] { ++finished; });
    m->playBackgroundMusicLoop(fixture("bed440.wav"), false);
    // One and a half seconds, enough to run past the end of the one-second bed, which does not
    // loop this time.
    render(44100 + 22050);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    EXPECT_EQ(finished, 0) << "delegate calls arrive through the main run loop";
    runMainLoopOnce();
    EXPECT_EQ(finished, 1);
    // Played to the end, it plays again from the start.
    m->playBackgroundMusicLoop(fixture("bed440.wav"), false);
    EXPECT_TRUE(audible());
}

TEST_F(AudioManagerTest, MusicStaysSilentWhereTheModeOrMuteSaySo) {
    CDAudioManager* m = manager(ModeEffectsOnly);
    m->playBackgroundMusicLoop(fixture("bed440.wav"), true);
    // The repeat count shows that the call did prepare the player; the mode held back only the
    // playing. That is why resume has nothing to wake either.
    EXPECT_EQ(m->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    m->resumeBackgroundMusic();
    EXPECT_FALSE(audible());

    m = manager(ModeEffectsAndMusic);
    m->setMute(true);
    m->playBackgroundMusicLoop(fixture("bed440.wav"), true);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    m->setMute(false);
    // Music asked for while muted was not started, so after unmuting the test starts it itself.
    m->backgroundMusic()->play();
    EXPECT_TRUE(audible());
    m->setMute(true);
    EXPECT_TRUE(m->soundEngine()->mute());
    EXPECT_FALSE(audible());
    // A volume set while muted must be kept and take effect on unmuting. The player then stands at
    // 0.5, not at the volume it had before the mute.
    m->backgroundMusic()->setVolume(0.5f);
    m->setMute(false);
    EXPECT_FLOAT_EQ(m->backgroundMusic()->audioSourcePlayer()->volume(), 0.5f);
    EXPECT_TRUE(audible());
}

TEST_F(AudioManagerTest, DisablingStopsEffectsAndRewindsTheMusic) {
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    m->playBackgroundMusicLoop(fixture("bed440.wav"), true);
    render(4410);
    m->setEnabled(false);
    EXPECT_FALSE(m->soundEngine()->enabled());
    EXPECT_FALSE(m->backgroundMusic()->paused()) << "the rewind clears paused";
    // With paused cleared, resume finds nothing to resume, and a direct play is refused as well
    // while the channel is disabled. After enabling, the test starts the music itself.
    m->resumeBackgroundMusic();
    EXPECT_FALSE(audible());
    m->backgroundMusic()->play();
    EXPECT_FALSE(audible()) << "a disabled channel does not play";
    m->setEnabled(true);
    m->backgroundMusic()->play();
    EXPECT_TRUE(audible());
}

TEST_F(AudioManagerTest, AMissingMusicFileCanBeLoadedOnceItExists) {
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    const std::string path = ::testing::TempDir() + "/late_music.wav";
    // Without this the path policy would keep the reader from the file even once it exists, and
    // the second half would fail for the wrong reason.
    allowReads(::testing::TempDir());
    // Clears a copy left by an earlier run, so the first attempt really meets a missing file.
    std::remove(path.c_str());
    m->playBackgroundMusicLoop(path, true);
    EXPECT_FALSE(m->isBackgroundMusicPlaying());
    // Pausing and rewinding with no track loaded must pass quietly.
    m->pauseBackgroundMusic();
    m->rewindBackgroundMusic();
    EXPECT_FALSE(audible());
    {
        FILE* in = std::fopen(fixture("bed440.wav").c_str(), "rb");
        FILE* out = std::fopen(path.c_str(), "wb");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
        std::fclose(in);
        // Closing writes out the bytes still buffered. It has to happen before the player opens
        // the file, or the end of the sound could be missing.
        std::fclose(out);
    }
    // Same path as the failed attempt: the manager must try the file again and not take it for the
    // track it already has.
    m->playBackgroundMusicLoop(path, true);
    EXPECT_TRUE(audible());
    std::remove(path.c_str());
}

TEST_F(AudioManagerTest, InterruptionsDetachAndRestoreTheContext) {
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    AVAudioSession* session = AVAudioSession::sharedInstance();
    // Remembered so that the end of the interruption can be shown to bring back this very context
    // and not a new one.
    ALCcontext* context = m->soundEngine()->openALContext();
    session->endInterruptionForTesting();
    EXPECT_EQ(session->activationRequests(), 0) << "an end without a begin does nothing";
    session->beginInterruptionForTesting();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_TRUE(m->interrupted());
    // A second begin without an end between them. Both begins together account for a single
    // activation request.
    session->beginInterruptionForTesting();
    EXPECT_EQ(session->activationRequests(), 1);
    session->endInterruptionForTesting();
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(session->isActive());
    EXPECT_TRUE(m->audioSessionActive());
}

TEST_F(AudioManagerTest, RefusedActivationIsRetriedOnTheRunLoopNotBySleeping) {
    // With the stepped clock, time moves only as the test advances it, so a sleep inside the
    // manager would show up as a changed time below.
    sdk::Clock::useSteppedClock();
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    AVAudioSession* session = AVAudioSession::sharedInstance();
    session->beginInterruptionForTesting();
    // Set after the begin, so the three refusals are met by the end of the interruption and its
    // retries. Still inactive at 1.0 s and active by 1.5 s fits a retry each half second: refused
    // at once, at 0.5 and at 1.0, granted at 1.5.
    session->refuseActivations(3);
    const double before = sdk::Clock::now();
    session->endInterruptionForTesting();
    EXPECT_EQ(sdk::Clock::now(), before) << "the end of an interruption returns at once";
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(alcGetCurrentContext(), m->soundEngine()->openALContext()) << "the context comes back regardless";
    NSRunLoop::mainRunLoop()->advanceBy(1.0);
    EXPECT_FALSE(session->isActive());
    NSRunLoop::mainRunLoop()->advanceBy(0.5);
    EXPECT_TRUE(session->isActive());
    const int requests = session->activationRequests();
    NSRunLoop::mainRunLoop()->advanceBy(5.0);
    EXPECT_EQ(session->activationRequests(), requests) << "no retries once active";
    // Ten retries at most.
    session->beginInterruptionForTesting();
    // More refusals than retries, so none of the attempts can succeed and the limit alone ends
    // them.
    session->refuseActivations(100);
    session->endInterruptionForTesting();
    // Read after the end of the interruption, so its own immediate request is not counted among
    // the ten retries. The 20 seconds that follow leave time for more than ten, if there were no
    // limit.
    const int start = session->activationRequests();
    NSRunLoop::mainRunLoop()->advanceBy(20.0);
    EXPECT_EQ(session->activationRequests() - start, 10);
    // The clock is shared by the process, so later tests need the real one back.
    sdk::Clock::useRealClock();
}

TEST_F(AudioManagerTest, ABadContextDuringAnInterruptionRestoresIt) {
    CDAudioManager* m = manager(ModeEffectsAndMusic);
    CDSoundEngine* engine = m->soundEngine();
    // Loaded while the context is still current, so that the failing play below can be put down to
    // the missing context and not to a missing buffer.
    ASSERT_TRUE(engine->loadBufferFilePath(0, fixture("tone1k_mono16.wav")));
    AVAudioSession::sharedInstance()->beginInterruptionForTesting();
    // With no context the play fails; the engine's notification makes
    // the manager bring the context back.
    EXPECT_EQ(engine->playSoundSourceGroupIdPitchPanGainLoop(0, 0, 1, 0, 1, false), kCDSoundIdNoSource);
    // The failed play is not repeated; its caller gets the no-source id. What it brings about is
    // the return of the context and the end of the interrupted state, without the session
    // reporting an end.
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_FALSE(m->interrupted());
}

TEST_F(AudioManagerTest, ResignBehavioursStopAndResumeMusic) {
    // Music that was already paused before the resign must stay silent on return, even with
    // ResignStopResume: the manager resumes only what it stopped itself.
    struct Case {
        int behaviour;
        bool pausedBefore;
        bool soundsAfterReturn;
    } cases[] = {{ResignStopResume, false, true},
                 {ResignStopResume, true, false},
                 {ResignStop, false, false},
                 {ResignDoNothing, false, true}};
    for (const Case& c : cases) {
        CDAudioManager* m = manager(ModeEffectsAndMusic);
        // The second argument makes the manager act on the application's notifications by itself,
        // so posting them is all the test has to do.
        m->setResignBehaviorAutoHandle(c.behaviour, true);
        m->playBackgroundMusicLoop(fixture("bed440.wav"), true);
        if (c.pausedBefore) m->pauseBackgroundMusic();
        render(4410);
        NSNotificationCenter::defaultCenter()->postNotificationNameObject("UIApplicationWillResignActiveNotification",
                                                                          nullptr);
        // The category changes to ambient on resigning and back to solo on return for all the
        // behaviours, ResignDoNothing included.
        EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryAmbient);
        // For ResignDoNothing the sound in between is not checked; the check after the return
        // covers it.
        if (c.behaviour != ResignDoNothing) { EXPECT_FALSE(audible()) << c.behaviour; }
        NSNotificationCenter::defaultCenter()->postNotificationNameObject("UIApplicationDidBecomeActiveNotification",
                                                                          nullptr);
        EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategorySoloAmbient);
        EXPECT_EQ(audible(), c.soundsAfterReturn) << c.behaviour << " " << c.pausedBefore;
    }
}

TEST_F(AudioManagerTest, EndLeavesNoDelegateAndTheNextManagerIsFresh) {
    CDAudioManager* first = manager(ModeEffectsAndMusic);
    CDSoundEngine* firstEngine = first->soundEngine();
    // The cast gives the address of the delegate part of the manager, the type in which the
    // session holds it.
    EXPECT_EQ(AVAudioSession::sharedInstance()->delegate(), static_cast<AVAudioSessionDelegate*>(first));
    EXPECT_EQ(CDAudioManager::sharedManagerState(), ManagerInitialised);
    // From here on first and its engine are gone and their pointers may not be followed. The
    // session must have let go of its delegate too, or the interruption below would reach a
    // deleted object.
    CDAudioManager::end();
    EXPECT_EQ(AVAudioSession::sharedInstance()->delegate(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "teardown destroyed its own context";
    AVAudioSession::sharedInstance()->beginInterruptionForTesting();  // reaches nobody
    // Made without configuring again: the mode chosen earlier still holds, and the new manager
    // must have a working engine with a context of its own.
    CDAudioManager* second = CDAudioManager::sharedManager();
    EXPECT_TRUE(second->soundEngine()->functioning());
    EXPECT_NE(second->soundEngine()->openALContext(), nullptr);
    (void)firstEngine;
}

}  // namespace
