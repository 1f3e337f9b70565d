// The demo scene loaded by a script through the proxy: the script wires
// its handlers with setCallback and setCallFunc and starts the auto-play
// timeline; the stepped clock runs it at 60 frames a second while the
// loopback device renders, frame by frame, what is heard.
#include "LuaHarness.h"
#include "SceneTestSupport.h"

#include "AVFoundation/AVAudioSession.h"
#include "CCBReader/CCBAnimationManager.h"
#include "CCLuaEngine.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "Golden.h"
#include "OpenAL/AudioOutput.h"
#include "ProgramRun.h"
#include "SimpleAudioEngine.h"
#include "cocoa/CCString.h"
#include "ios/CDAudioManager.h"
#include "lua.hpp"
#include "menu_nodes/CCMenuItem.h"
#include "script_support/CCScriptSupport.h"
#include "tolua++.h"
#include "tolua_fix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

constexpr int kFps = 60;
constexpr int kSamplesPerFrame = sdk::AudioOutput::kLoopbackRate / kFps;

// What the host gives the script: an id of its handler registry for a
// function of the script.
int handlerId(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_pushinteger(L, toluafix_ref_function(L, 1, 0));
    return 1;
}

// The horizontal centre of the red pixels in one row (GL rows, from the
// bottom); -1 when the row has none.
double redCentre(const talvotest::Image& frame, int row) {
    int count = 0, sum = 0;
    for (int x = 0; x < frame.width; ++x) {
        const talvotest::Rgba p = talvotest::atGL(frame, x, row);
        if (p.r > 200 && p.g < 60 && p.b < 60) {
            ++count;
            sum += x;
        }
    }
    return count ? double(sum) / count + 0.5 : -1;
}

// Frames side by side, for a person to look at and for the golden.
talvotest::Image strip(const std::vector<talvotest::Image>& frames) {
    talvotest::Image out;
    out.width = frames[0].width * int(frames.size());
    out.height = frames[0].height;
    out.pixels.resize(size_t(out.width) * out.height * 4);
    for (size_t f = 0; f < frames.size(); ++f)
        for (int y = 0; y < out.height; ++y)
            std::memcpy(&out.pixels[(size_t(y) * out.width + f * frames[f].width) * 4],
                        &frames[f].pixels[size_t(y) * frames[f].width * 4], size_t(frames[f].width) * 4);
    return out;
}

class DemoScript : public scenetest::StageTest, protected talvotest::LuaHarness {
protected:
    void SetUp() override {
        StageTest::SetUp();
        sdk::AudioOutput::setDeviceKind("loopback");
        AVAudioSession::sharedInstance()->resetForTesting();
        CDAudioManager::configure(ModeEffectsAndMusic);
        start();
        lua_register(L, "handlerId", handlerId);
    }
    void TearDown() override {
        run("if proxy then proxy:release() end if reader then reader:release() end "
            "proxy, reader, root, manager = nil collectgarbage()");
        StageTest::TearDown();
        stop();
        TalvoAudio::SimpleAudioEngine::end();
        CDAudioManager::configure(ModeMusicIfNoOtherAudio);
    }
    CCNode* outlet(CCBAnimationManager* manager, const char* name) {
        for (unsigned int i = 0; i < manager->getDocumentOutletNames()->count(); ++i)
            if (static_cast<CCString*>(manager->getDocumentOutletNames()->objectAtIndex(i))->compare(name) == 0)
                return static_cast<CCNode*>(manager->getDocumentOutletNodes()->objectAtIndex(i));
        return nullptr;
    }
};

}  // namespace

TEST_F(DemoScript, TimelineCallbackAndClickMeetAtTheKeyframe) {
    scenetest::LogCapture log;
    ASSERT_EQ(0, luaL_dofile(L, talvotest::joined(TALVO_TEST_DIR, "/lua/demo.lua"))) << lua_tostring(L, -1) << "\n" << log.all();
    CCNode* root = global<CCNode>("root");
    ASSERT_NE(nullptr, root) << log.all();
    CCBAnimationManager* manager = global<CCBAnimationManager>("manager");
    ASSERT_NE(nullptr, manager);
    EXPECT_STREQ("show", manager->getRunningSequenceName());

    // The host's audio is up before the timeline runs (the loopback device
    // opens with the first sound loaded), and nothing is heard yet.
    TalvoAudio::SimpleAudioEngine::sharedEngine()->preloadEffect("click.wav");
    std::vector<int16_t> heard(size_t(kSamplesPerFrame) * 2);
    ASSERT_TRUE(sdk::AudioOutput::renderSamples(heard.data(), kSamplesPerFrame));
    for (int16_t v : heard) ASSERT_LT(std::abs(v), 600);

    stage()->addChild(root);
    step(0);
    std::vector<talvotest::Image> frames;
    int callbackFrame = -1;
    for (int frame = 0; frame <= 2 * kFps; ++frame) {
        if (frame > 0) step(1.0f / kFps);
        const size_t at = heard.size();
        heard.resize(at + size_t(kSamplesPerFrame) * 2);
        ASSERT_TRUE(sdk::AudioOutput::renderSamples(heard.data() + at, kSamplesPerFrame));
        if (callbackFrame < 0 && number("#keyframeTimes") > 0) callbackFrame = frame;
        if (frame % kFps == 0) frames.push_back(scenetest::drawFrame(stage()));
    }

    // The frames show the sprite's timeline: x 16 to 112 over two seconds.
    ASSERT_EQ(3u, frames.size());
    EXPECT_NEAR(16, redCentre(frames[0], 64), 1.0);
    EXPECT_NEAR(64, redCentre(frames[1], 64), 1.0);
    EXPECT_NEAR(112, redCentre(frames[2], 64), 1.0);
    const talvotest::Image sheet = strip(frames);
    talvotest::writePng(talvotest::scratchPath("scenefiles-demo-strip.png"), sheet);
    // Text edges and the nested files' rotation may differ slightly
    // between builds.
    EXPECT_TRUE(talvotest::matchesGolden(sheet, talvotest::goldenPath("demo-strip.png"), {8, 300, true}));

    // The script's callback ran once, at the keyframe's time (one second),
    // by the frame count and by the script's own clock.
    ASSERT_GE(callbackFrame, 0) << log.all();
    EXPECT_NEAR(kFps, callbackFrame, 1);
    EXPECT_EQ(1, number("#keyframeTimes"));
    EXPECT_NEAR(1.0, number("keyframeTimes[1]"), 2.0 / kFps);

    // The click is heard from that moment: its onset lies in the frame the
    // callback ran in, or the one after.
    size_t onset = SIZE_MAX;
    for (size_t i = 0; i < heard.size() / 2 && onset == SIZE_MAX; ++i)
        if (std::abs(heard[2 * i]) > 600 || std::abs(heard[2 * i + 1]) > 600) onset = i;
    ASSERT_NE(SIZE_MAX, onset) << "no click was heard";
    // Frame 0 of the loop is the second chunk rendered.
    const double onsetFrame = double(onset) / kSamplesPerFrame - 1;
    EXPECT_GE(onsetFrame, callbackFrame - 1.0);
    EXPECT_LT(onsetFrame, callbackFrame + 2.0);

    // The menu item and the button reach the script's handlers.
    CCMenuItem* item = dynamic_cast<CCMenuItem*>(outlet(manager, "button"));
    CCControlButton* button = dynamic_cast<CCControlButton*>(outlet(manager, "push"));
    ASSERT_NE(nullptr, item);
    ASSERT_NE(nullptr, button);
    item->activate();
    button->sendActionsForControlEvents(CCControlEventTouchUpInside);
    button->sendActionsForControlEvents(CCControlEventTouchUpOutside);
    EXPECT_EQ(1, number("taps"));
    EXPECT_EQ(1, number("presses"));
}
