#include "HostilePackageFixture.h"
#include "PackageSession.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "support/FrameBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// What a frame costs is bounded by time, whatever spends it: the engine's
// walks over a package's nodes (drawing, entering, leaving, transitions)
// look at the frame's CPU budget, and at the running script call's
// deadline, as script calls look at theirs. A package whose frame goes
// over is stopped over its budget, with the same line as a script's
// budget, and the host goes on and answers. The frames' budget here reads
// a clock the test moves, a millisecond each look (a look every few
// walks' steps), so whether a frame goes over depends on its work and
// never on the machine.

namespace {

double s_clockNow = 0;
double steppedClock() { return s_clockNow += 0.001; }

// A sprite drawn 2^k times a frame at a nesting depth of only 2k: each
// level a sprite holding two render textures whose sprite is the level
// below.
std::string sharedSprite(int k) {
    return "local picture = entry.config.image\n"
           "local s = CCSprite:create(picture)\n"
           "for k = 1, " + std::to_string(k) + " do\n"
           "  local s2 = CCSprite:create(picture)\n"
           "  for j = 1, 2 do local rt = CCRenderTexture:create(4, 4) rt:setSprite(s) s2:addChild(rt) end\n"
           "  s = s2\n"
           "end\n"
           "sceneControllerLayer():addChild(s)\n";
}

// A scene entered 2^levels times: each level a scene holding two fades
// whose incoming scene is the level below.
std::string sharedScenes(int levels, const std::string& play) {
    return "local s = CCScene:create()\n"
           "local layer = CCLayerColor:create(ccc4(200, 40, 40, 255)) layer:setTouchEnabled(true) s:addChild(layer)\n"
           "for k = 1, " + std::to_string(levels) + " do\n"
           "  local s2 = CCScene:create()\n"
           "  for j = 1, 2 do s2:addChild(CCTransitionFade:create(1000, s)) end\n"
           "  s = s2\n"
           "end\n" + play + "\n";
}

// One action stepped 2^levels times a frame: each level a spawn whose
// two parts are one action, the level below, run for ever. It is the first
// part of a sequence, which starts no part when it is run: the spawn's
// start, down every path too, comes in the first frame, not in the call
// that runs it.
std::string sharedSpawn(int levels) {
    return "local a = CCRotateBy:create(1, 1)\n"
           "for k = 1, " + std::to_string(levels) + " do a = CCSpawn:createWithTwoActions(a, a) end\n"
           "a = CCSequence:createWithTwoActions(a, CCDelayTime:create(1))\n"
           "sceneControllerLayer():runAction(CCRepeatForever:create(a))\n";
}

class HostileFramesTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        s_clockNow = 0;
        talvo2d::setFrameBudgetClock(&steppedClock);
        // The frames presented, and the colour at the middle of the last.
        sdk::setPresentHook([this](const sdk::PresentedFrame& frame) {
            ++presented;
            const std::vector<uint8_t> rgba = frame.readPixels();
            const size_t middle = (size_t(frame.height() / 2) * frame.width() + frame.width() / 2) * 4;
            if (middle + 3 < rgba.size()) lastMiddle.assign(rgba.begin() + middle, rgba.begin() + middle + 4);
        });
    }
    void TearDown() override {
        if (IsSkipped()) return;
        talvo2d::setFrameBudgetClock(nullptr);
        HostilePackageFixture::TearDown();
    }
    // Steps frames until the package is stopped (at most seconds of frames).
    bool stepUntilStopped(const std::string& id, int frames = 120) {
        for (int i = 0; i < frames; ++i) {
            if (logged("PackageSession: package " + id + " stopped")) return true;
            step(1);
        }
        return logged("PackageSession: package " + id + " stopped");
    }
    std::vector<uint8_t> lastMiddle;
};

}  // namespace

// Render textures sharing one sprite, and transitions sharing an incoming
// scene: the frame that draws or enters them ends at its budget, the
// package is stopped over it, frames go on, and the default package
// plays at the next message.
TEST_F(HostileFramesTest, AFrameOverItsBudgetStopsThePackageAndTheHostGoesOn) {
    const struct {
        const char* id;
        const char* what;
        std::string setup;
        const char* stop;  // in the stop's line
    } rows[] = {
        {"9401", "a sprite drawn by render textures, 24 levels", sharedSprite(24),
         "the frame's work ran over the frame's CPU budget of 3000 ms"},
        {"9402", "a sprite drawn by render textures, 26 levels", sharedSprite(26),
         "the frame's work ran over the frame's CPU budget of 3000 ms"},
        {"9403", "16 levels of fades sharing their incoming scene, replacing the scene",
         sharedScenes(16, "CCDirector:sharedDirector():replaceScene(s)"),
         "the frame's work ran over the frame's CPU budget of 3000 ms"},
    };
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.setup));
        const size_t from = all().size();
        const unsigned long long over = talvo2d::framesOverBudget();
        ASSERT_EQ(show(view, row.id), 1) << all().substr(from);
        ASSERT_TRUE(stepUntilStopped(row.id)) << all().substr(from);
        EXPECT_EQ(talvo2d::framesOverBudget(), over + 1) << "one frame went over, and the package was stopped";
        EXPECT_NE(all().find(std::string("[LUA BUDGET] package stopped: ") + row.stop + " (package " + row.id + ")", from),
                  std::string::npos)
            << all().substr(from);
        const int frames = presented;
        step(30);
        EXPECT_GT(presented, frames) << "frames go on after the stop";
        EXPECT_EQ(show(view, "4524"), 1) << all().substr(from);
        EXPECT_EQ(scenePackage(), "4524");
        step(5);
        EXPECT_EQ(talvo2d::framesOverBudget(), over + 1) << "the default package plays in budget";
    }
    view->release();
}

// After a stop over the frame's budget the last frame is held while the
// host's empty scene runs; the next package's start ends the hold, so a
// package that draws into the scene that runs, rather than one of its
// own, is shown.
TEST_F(HostileFramesTest, APackageAfterABudgetStopIsShownWhereverItDraws) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9411", sharedSprite(24)));
    ASSERT_TRUE(scriptpackage::write(
        talvoRoot, "9412",
        "local done = false\n"
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
        "  if done then return end done = true\n"
        "  CCDirector:sharedDirector():getRunningScene():addChild(CCLayerColor:create(ccc4(20, 200, 40, 255)))\n"
        "end, 0, false)\n"));
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "9411"), 1) << all();
    ASSERT_TRUE(stepUntilStopped("9411")) << all();
    step(3);
    ASSERT_EQ(show(view, "9412"), 1) << all();
    step(30);
    ASSERT_EQ(lastMiddle.size(), 4u);
    EXPECT_EQ(lastMiddle[0], 20);
    EXPECT_EQ(lastMiddle[1], 200);
    EXPECT_EQ(lastMiddle[2], 40);
    // The scene controller runs a scene of its own at every start, which
    // ends the hold by itself; a package started without one, whose script
    // adds its layer to the host's scene that holds the frame, is shown too.
    ASSERT_EQ(show(view, "9411"), 1) << all();
    ASSERT_TRUE(stepUntilStopped("9411")) << all();
    step(3);
    lastMiddle.clear();
    {
        PackageSession session;
        talvo2d::CCLuaEngine* engine = session.start("9413", PackageSession::Folders::current());
        ASSERT_NE(engine, nullptr);
        engine->executeString(
            "CCDirector:sharedDirector():getRunningScene():addChild(CCLayerColor:create(ccc4(40, 20, 200, 255)))");
        step(30);
        ASSERT_EQ(lastMiddle.size(), 4u) << "no frame was presented";
        EXPECT_EQ(lastMiddle[0], 40);
        EXPECT_EQ(lastMiddle[1], 20);
        EXPECT_EQ(lastMiddle[2], 200);
        session.stop(PackageSession::AfterStop::Replaced);
    }
    view->release();
}

#ifdef TALVO_SPRINGBOARD

#include "HostRun.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

struct RoadRow {
    const char* id;
    const char* what;
    std::string setup;
    // The frame's budget (the host's run gives the start a budget far
    // beyond what any row builds).
    int frameMs = 1000;
};

// A row prints as its package id in the test's messages.
void PrintTo(const RoadRow& row, std::ostream* os) { *os << row.id; }

const RoadRow kRoadRows[] = {
    {"9421", "a sprite drawn by render textures, 24 levels", sharedSprite(24)},
    {"9422", "a sprite drawn by render textures, 26 levels", sharedSprite(26)},
    {"9423", "16 levels of fades sharing their incoming scene",
     sharedScenes(16, "CCDirector:sharedDirector():replaceScene(s)")},
    // 2^60 calls a frame, which no machine makes within any budget.
    {"9424", "one action as both parts of a spawn, 60 levels, run for ever", sharedSpawn(60)},
};

class HostileFrameRoad : public ::testing::TestWithParam<RoadRow> {};

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// The home screen plays the package on the device, chosen by message: its
// first frame goes over the frame's budget (a small one, so that the row
// costs a second or two), the package is stopped over it with the same
// lines as a script's budget, and the default package's message that
// follows is answered, with the host up to its last frame.
TEST_P(HostileFrameRoad, IsStoppedOverTheFramesBudgetAndTheHostAnswersAfter) {
    const RoadRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-frame-") + row.id);
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup));
    ASSERT_TRUE(talvotest::writeAll(root + "/device/Library/Talvo/settings.conf",
                                    "talvo.frame_cpu_limit_ms = " + std::to_string(row.frameMs) + "\n"));
    chmod((root + "/device/Library/Talvo/settings.conf").c_str(), 0600);
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario",
                                    std::string("1 message ") + row.id + "\n30 message 4524\n"));
    const std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                talvotest::shellQuoted(root + "/device") + " --frames 40 --scenario " +
                                talvotest::shellQuoted(root + "/steps.scenario");
    const double cpuBefore = childCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("[frame budget] %s (%s): %s %d, %lld ms, %.1f s of CPU\n", row.id, row.what,
                WIFSIGNALED(r.status) ? "signal" : "exit",
                WIFSIGNALED(r.status) ? WTERMSIG(r.status) : (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1), ms,
                childCpuSeconds() - cpuBefore);
    const std::string tail = r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    // The host's summary names the package that did not play as meant.
    EXPECT_TRUE(r.exitedWith(1)) << tail;
    const std::string stop = std::string("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU "
                                         "budget of ") + std::to_string(row.frameMs) + " ms (package " + row.id + ")";
    const size_t stopped = r.log.find(stop);
    EXPECT_NE(stopped, std::string::npos) << tail;
    EXPECT_NE(r.log.find(std::string("package ") + row.id + " does not play as meant: it was stopped: the frame's work"),
              std::string::npos)
        << tail;
    const size_t answered = r.log.find("message for 4524 answered, Status 1");
    EXPECT_NE(answered, std::string::npos) << "the default package's message is answered\n" << tail;
    EXPECT_LT(stopped, answered) << "the stop comes first";
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileFrameRoad, ::testing::ValuesIn(kRoadRows),
                         [](const ::testing::TestParamInfo<RoadRow>& info) { return std::string(info.param.id); });

#endif
