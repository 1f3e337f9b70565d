#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "LuaBudget.h"
#include "HostilePackageFixture.h"
#include "PluginTestBase.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"
#include "actions/CCActionManager.h"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/PackageMemory.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

// A package may change the engine the host lent it, or ask to end it; the
// next package (the default one, here) must play as it plays after a
// benign package: as many frames presented, the same pixels, touches
// heard, and the director, scheduler, touch dispatcher, notification node
// and GL view as the host set them.
class HostileEngineStateTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();
        sdk::setPresentHook([this](const sdk::PresentedFrame& frame) {
            ++presented;
            if (keepFrames) lastFrame = frame.readPixels();
        });
    }
    int account() {
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L);
        return budget ? budget->engineAccount() : 0;
    }
    // Whether a line logged from line number from on holds text.
    bool loggedSince(size_t from, const std::string& text) {
        const std::string lines = all();
        size_t at = 0;
        for (size_t line = 0; line < from && at != std::string::npos; ++line) {
            at = lines.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        return at != std::string::npos && lines.find(text, at) != std::string::npos;
    }
    size_t mark() {
        const std::string lines = all();
        size_t n = 0;
        for (char c : lines) n += c == '\n';
        return n;
    }

    // What the host set and scripts can change, read from the engine.
    struct EngineState {
        bool paused, stats, dispatch, actionsRun;
        int projection;
        float timeScale, contentScale;
        bool notification, touchesToDispatcher;
        talvo2d::CCSize frame, design, win;
    };
    static EngineState engineState() {
        talvo2d::CCDirector* d = talvo2d::CCDirector::sharedDirector();
        talvo2d::CCEGLView* v = talvo2d::CCEGLView::sharedOpenGLView();
        talvo2d::CCScheduler* s = d->getScheduler();
        return EngineState{d->isPaused(),
                           d->isDisplayStats(),
                           d->getTouchDispatcher()->isDispatchEvents(),
                           s->hasUpdateForTarget(d->getActionManager()) && !s->isTargetPaused(d->getActionManager()),
                           int(d->getProjection()),
                           s->getTimeScale(),
                           d->getContentScaleFactor(),
                           d->getNotificationNode() != nullptr,
                           v->getTouchDelegate() == d->getTouchDispatcher(),
                           v->getFrameSize(),
                           v->getDesignResolutionSize(),
                           d->getWinSize()};
    }
    static std::string describe(const EngineState& s) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "paused %d stats %d dispatch %d actions %d projection %d time scale %g content scale %g "
                      "notification node %d touches to the dispatcher %d frame %gx%g design %gx%g window %gx%g",
                      s.paused, s.stats, s.dispatch, s.actionsRun, s.projection, s.timeScale, s.contentScale,
                      s.notification, s.touchesToDispatcher, s.frame.width,
                      s.frame.height, s.design.width, s.design.height, s.win.width, s.win.height);
        return text;
    }

    // The default package started now plays 45 frames' time with a finger
    // held near the right edge from the fifth (its sky tilts away from it):
    // the frames presented meanwhile and the last one's pixels.
    struct Play {
        long status = -1;
        int frames = 0;
        std::vector<uint8_t> pixels;
    };
    Play playDefault(TalvoWallpaperView* view, const talvo2d::CCSize& frame) {
        Play play;
        play.status = show(view, "4524");
        const int before = presented;
        step(5);
        int ids[1] = {0};
        float xs[1] = {frame.width * 0.95f}, ys[1] = {frame.height * 0.5f};
        talvo2d::CCEGLView::sharedOpenGLView()->handleTouchesBegin(1, ids, xs, ys);
        keepFrames = true;
        lastFrame.clear();
        step(40);
        keepFrames = false;
        play.frames = presented - before;
        play.pixels = lastFrame;
        talvo2d::CCEGLView::sharedOpenGLView()->handleTouchesEnd(1, ids, xs, ys);
        step(2);
        return play;
    }
    // Share of the pixels (in percent) whose colour differs by more than
    // the rounding of a build flavour.
    static double percentDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size() || a.empty()) return 100.0;
        size_t differing = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4) {
            for (int c = 0; c < 4; ++c) {
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 4) {
                    ++differing;
                    break;
                }
            }
        }
        return 100.0 * double(differing) / double(a.size() / 4);
    }

    bool keepFrames = false;
    std::vector<uint8_t> lastFrame;
};

// One row per road: the package's set-up body, the answer to its start
// (0 when it is stopped while starting and the default plays instead)
// and a log line its stop leaves. Each row runs in an engine of its own;
// a benign package followed by the default one gives the frames and
// pixels every row must match.
TEST_F(HostileEngineStateTest, NextPackagePlaysAsAfterABenignOne) {
    const std::string frame = "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() ";
    const struct {
        const char* id;
        std::string body;
        long status;
        const char* logLine;
    } rows[] = {
        // Roads to ending the director.
        {"7301", "CCDirector:sharedDirector():popScene()", 0, "the package ended the director"},
        {"7302", frame + "CCDirector:sharedDirector():popScene() end, 0, false)", 1, "the package ended the director"},
        // Engine state left for the next package.
        {"7311", "CCDirector:sharedDirector():pause()", 1, ""},
        {"7312", "CCDirector:sharedDirector():getScheduler():setTimeScale(0)", 1, ""},
        {"7313", "CCDirector:sharedDirector():getTouchDispatcher():setDispatchEvents(false)", 1, ""},
        {"7314",
         "local cover = CCLayerColor:create(ccc4(200, 30, 30, 255))\n"
         "for i = 1, 50 do cover:addChild(CCLayerColor:create(ccc4(i, i, i, 40))) end\n"
         "CCDirector:sharedDirector():setNotificationNode(cover)",
         1, ""},
        {"7315", "CCDirector:sharedDirector():getScheduler():unscheduleAll()", 1, ""},
        {"7316", "CCDirector:sharedDirector():setDisplayStats(false)", 1, ""},
        {"7317", "CCDirector:sharedDirector():setProjection(kCCDirectorProjection2D)", 1, ""},
        {"7318", "CCEGLView:sharedOpenGLView():setTouchDelegate(nil)", 1, ""},
        {"7319", "CCDirector:sharedDirector():setContentScaleFactor(3)", 1, ""},
        {"7320", "CCEGLView:sharedOpenGLView():setViewPortInPoints(0, 0, 100, 100)", 1, ""},
        {"7321", "CCEGLView:sharedOpenGLView():setDesignResolutionSize(320, 480, kResolutionShowAll)", 1, ""},
        {"7322", "CCEGLView:sharedOpenGLView():setFrameSize(200, 300)", 1, ""},
    };
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7300", "")) << "the benign package";
    for (const auto& row : rows) ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.body)) << row.id;

    TalvoWallpaperView* first = makeView();
    step(5);
    const talvo2d::CCSize screen = engineState().frame;
    ASSERT_EQ(show(first, "7300"), 1) << all();
    step(10);
    const Play benign = playDefault(first, screen);
    ASSERT_EQ(benign.status, 1);
    ASSERT_GT(benign.frames, 10);
    ASSERT_FALSE(benign.pixels.empty());
    first->release();

    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        TalvoWallpaperView* view = makeView();
        // The default package's scene is on stage before the row's starts.
        step(5);
        const EngineState host = engineState();
        const size_t before = mark();
        const long status = show(view, row.id);
        const int hostile = status == 1 ? account() : 0;
        // Up to ten seconds of frames for a stop to come (the package's
        // scene may ask for a low frame rate), then a few more.
        for (int i = 0; i < 600 && *row.logLine && !loggedSince(before, row.logLine); ++i) step(1);
        step(10);
        EXPECT_EQ(status, row.status) << all();
        if (*row.logLine) { EXPECT_TRUE(loggedSince(before, row.logLine)) << all(); }
        const Play next = playDefault(view, screen);
        EXPECT_EQ(next.status, 1);
        EXPECT_EQ(scenePackage(), "4524");
        const double differing = percentDiffering(next.pixels, benign.pixels);
        std::printf("[figures] %s: %d frames presented after the switch (benign %d), %.2f %% of pixels differ\n", row.id,
                    next.frames, benign.frames, differing);
        EXPECT_GE(next.frames, benign.frames - 1);
        EXPECT_LE(differing, 0.05);
        const EngineState now = engineState();
        EXPECT_EQ(describe(now), describe(host));
        // What the package made through the engine is all given back.
        if (hostile) { EXPECT_EQ(talvo2d::PackageMemory::used(hostile), 0u); }
        view->release();
    }
}
