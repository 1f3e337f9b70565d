// Scripts reach the audio facade through the engine's Lua package: they
// play, pause and stop effects and music, and wrong calls raise the
// binding's errors.

#include "LuaHarness.h"
#include "AudioTestSupport.h"

#include "AVFoundation/AVAudioSession.h"
#include "CCLuaEngine.h"
#include "DeviceRoots.h"
#include "OpenAL/AudioOutput.h"
#include "ProgramRun.h"
#include "SimpleAudioEngine.h"
#include "cocoa/CCPoolManager.h"
#include "ios/CDAudioManager.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

using audiotest::fixture;
using audiotest::render;
using namespace talvo2d;

namespace {

// Joins the device folders, the loopback device and a Lua state, so that a script's calls can be
// judged by the sound they make. Results come back through Lua globals, which number() reads, so
// the chunks do not declare them local.
class LuaAudioTest : public talvotest::DeviceRootsTest, protected talvotest::LuaHarness {
protected:
    LuaAudioTest() : DeviceRootsTest("lua-audio") {}
    void SetUp() override {
        DeviceRootsTest::SetUp();
        sdk::AudioOutput::setDeviceKind("loopback");
        AVAudioSession::sharedInstance()->resetForTesting();
        CDAudioManager::configure(ModeEffectsAndMusic);
        for (const char* f : {"tone1k_mono16.wav", "bed440.wav"})
            ASSERT_TRUE(talvotest::writeAll(bundle + f, talvotest::readAll(fixture(f))));
        // Lua starts last, when the files, the session and the mode a script depends on are in
        // place. TearDown goes the other way: scripts stop first, then the facade ends.
        start();
    }
    void TearDown() override {
        stop();
        TalvoAudio::SimpleAudioEngine::end();
        CDAudioManager::configure(ModeMusicIfNoOtherAudio);
        DeviceRootsTest::TearDown();
    }
    // Runs a chunk; returns "" or the error message.
    std::string run(const std::string& code) { return tryRun(code); }
    // Gives the loudness itself, not a yes or no, so each check can set its own limit. As every
    // render moves playback on, the order of the checks matters.
    static double level(int frames = 4410) { return render(frames).rms(0); }
};

TEST_F(LuaAudioTest, AScriptPlaysPausesAndStopsEffectsAndMusic) {
    ASSERT_EQ(run("audio = SimpleAudioEngine:sharedEngine()\n"
                  "beep = audio:playEffect('tone1k_mono16.wav', true)\n"
                  "once = audio:playEffect('tone1k_mono16.wav')\n"
                  "missing = audio:playEffect('nowhere.wav')\n"),
              "");
    // A missing file raises no Lua error; the script gets the same id as a C++ caller does.
    EXPECT_EQ(number("missing"), 267312043.0);
    EXPECT_NE(number("beep"), number("once"));
    EXPECT_GT(level(), 0.1);
    ASSERT_EQ(run("audio:pauseEffect(beep) audio:stopEffect(once)"), "");
    // Measures just the first 256 frames, about 6 ms, so the pause and the stop must take hold at
    // the very start of the next rendering.
    EXPECT_LT(render(4410).rms(0, 256), 0.01);
    // The fraction has to be cut off, not rounded: an id of 5 is passed as 5.7 and must still mean
    // 5, where rounding would address 6.
    ASSERT_EQ(run("audio:resumeEffect(beep + 0.7)"), "") << "a fractional id addresses the same sound";
    EXPECT_GT(level(), 0.1);
    ASSERT_EQ(run("audio:stopAllEffects()"), "");
    EXPECT_LT(render(4410).rms(0, 256), 0.01);

    // number() reads numbers, so the script turns the boolean into 1 or 0.
    ASSERT_EQ(run("audio:playBackgroundMusic('bed440.wav', true)\n"
                  "playing = audio:isBackgroundMusicPlaying() and 1 or 0"),
              "");
    EXPECT_EQ(number("playing"), 1.0);
    audiotest::Rendered music = render(22050);
    // The first 2000 frames are left out to keep the start of playing away from the measurement.
    // The 18,000 that remain hold about 180 periods of 440 Hz.
    EXPECT_NEAR(music.frequency(0, 2000, 20000), 440.0, 5.0);
    ASSERT_EQ(run("audio:pauseBackgroundMusic()"), "");
    EXPECT_LT(render(4410).rms(0, 256), 0.01);
    ASSERT_EQ(run("audio:resumeBackgroundMusic()"), "");
    EXPECT_GT(level(), 0.1);
    ASSERT_EQ(run("audio:setBackgroundMusicVolume(7) v = audio:getBackgroundMusicVolume()\n"
                  "audio:setEffectsVolume(-1) e = audio:getEffectsVolume()\n"
                  "audio:stopBackgroundMusic()\n"
                  "after = audio:isBackgroundMusicPlaying() and 1 or 0"),
              "");
    // The volumes 7 and -1 went through the binding unchanged in type and were clamped by the
    // facade to 1 and 0.
    EXPECT_EQ(number("v"), 1.0);
    EXPECT_EQ(number("e"), 0.0);
    EXPECT_EQ(number("after"), 0.0);
    EXPECT_LT(render(4410).rms(0, 256), 0.01);
}

TEST_F(LuaAudioTest, OverloadsAndErrorsFollowTheBindingRules) {
    // nil stands for an argument left out, but 3 is not taken as a boolean. Calling playEffect on
    // the class passes the class table as self, where an object is needed. Calling with a dot
    // passes the first argument as self, hence the nil in the stopEffect row.
    struct Case {
        const char* code;
        const char* error;  // "" when the call succeeds
    } cases[] = {
        {"SimpleAudioEngine:sharedEngine():playEffect('tone1k_mono16.wav', nil)", ""},
        {"SimpleAudioEngine:sharedEngine():stopBackgroundMusic(true)", ""},
        {"SimpleAudioEngine:sharedEngine():stopBackgroundMusic()", ""},
        {"SimpleAudioEngine:sharedEngine():playEffect('tone1k_mono16.wav', 3)", "error in function 'playEffect'."},
        {"SimpleAudioEngine:sharedEngine():playEffect()", "error in function 'playEffect'."},
        {"SimpleAudioEngine:playEffect('tone1k_mono16.wav')", "error in function 'playEffect'."},
        {"SimpleAudioEngine.stopEffect(nil, 1)", "invalid 'self' in function 'stopEffect'"},
        {"SimpleAudioEngine.sharedEngine({})", "error in function 'sharedEngine'."},
    };
    for (const Case& c : cases) {
        const std::string got = run(c.code);
        if (*c.error == '\0') {
            EXPECT_EQ(got, "") << c.code;
        } else {
            // Looks for the text inside the message instead of comparing the whole, since the
            // message says more, such as which argument was wrong.
            EXPECT_NE(got.find(c.error), std::string::npos) << c.code << " gave " << got;
        }
    }
    // Lua counts self as argument 1, so the file name is 2 and the loop flag is 3.
    EXPECT_NE(run("SimpleAudioEngine:sharedEngine():playEffect('tone1k_mono16.wav', 3)").find("argument #3"),
              std::string::npos);
    // sharedEngine must give values that compare equal each time. new_local and calling the class
    // make further objects, which share the class hash.
    ASSERT_EQ(run("a = SimpleAudioEngine:sharedEngine() b = SimpleAudioEngine:sharedEngine() same = (a == b) and 1 or 0\n"
                  "extra = SimpleAudioEngine:new_local() called = SimpleAudioEngine()\n"
                  "hash = (extra:getClassTypeInfo() == a:getClassTypeInfo() and called:getClassTypeInfo() == "
                  "a:getClassTypeInfo()) and 1 or 0"),
              "");
    EXPECT_EQ(number("same"), 1.0);
    EXPECT_EQ(number("hash"), 1.0);
    // "end" is a reserved word: scripts index the class table.
    ASSERT_EQ(run("SimpleAudioEngine['end'](SimpleAudioEngine)"), "");
    EXPECT_FALSE(CDAudioManager::hasSharedManager());
    // A value fetched before end stays usable (the facade holds no state).
    ASSERT_EQ(run("stale = a:getBackgroundMusicVolume() a:stopAllEffects()"), "");
    EXPECT_EQ(number("stale"), 1.0);
    // Ended again after calls through the old value. The play that follows must get a real id, so
    // the facade can be rebuilt more than once.
    ASSERT_EQ(run("SimpleAudioEngine['end'](SimpleAudioEngine)"), "");
    ASSERT_EQ(run("id = SimpleAudioEngine:sharedEngine():playEffect('tone1k_mono16.wav')"), "");
    EXPECT_NE(number("id"), 267312043.0);
    // Forces a full collection while the globals still hold facade objects from before the two
    // ends. There is no result to compare; it has to return without trouble.
    lua_gc(L, LUA_GCCOLLECT, 0);
}

}  // namespace
