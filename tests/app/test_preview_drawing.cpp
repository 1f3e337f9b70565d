// The application's live preview keeps the home screen's frame budget,
// and that budget counts the drawing a frame queues for the GL driver's
// threads: a package of 20,000 full-screen sprites (minutes of the
// driver's time in one frame on any machine) has its first frame cut
// near the budget of a second, is stopped over it, and "Back" ends the page at once.
// The budget reads the machine's real clocks, so the row asserts how far
// the frame got (a few hundred of its sprites at most), never a time.
// What the application's other threads spend meanwhile is not the
// package's: only the driver's threads count beside the frame's own.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/FramesInFlight.h"
#include "../plugin/ResidentMemory.h"
#include "../plugin/ScriptPackage.h"
#include "../plugin/DrawingCountedRows.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/FrameBudget.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class PreviewDrawingTest : public PreviewDeviceTest {
protected:
    PreviewDrawingTest() : PreviewDeviceTest("app-preview-drawing") {}
    void SetUp() override {
        PreviewDeviceTest::SetUp();
        if (laidOut()) sdk::Settings::shared().setStringForKey("1000", "talvo.frame_cpu_limit_ms");
    }
};

TEST_F(PreviewDrawingTest, TwentyThousandFullScreenSpritesAreStoppedAndBackEndsThePage) {
    const int sprites = 20000;
    ASSERT_TRUE(scriptpackage::write(
        packages, "7251",
        "local size = CCDirector:sharedDirector():getWinSize()\n"
        "local layer = sceneControllerLayer()\n"
        "for i = 1, " + std::to_string(sprites) + " do\n"
        "  local s = CCSprite:create(entry.config.image)\n"
        "  local c = s:getContentSize()\n"
        "  s:setScaleX(size.width / c.width) s:setScaleY(size.height / c.height)\n"
        "  s:setPosition(ccp(size.width / 2, size.height / 2))\n"
        "  layer:addChild(s)\n"
        "end\n"));
    talvotest::LogCapture log;
    const unsigned long long over = talvo2d::framesOverBudget();
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("7251")) << log.all();
    const unsigned long quads = talvo2d::SpriteDrawQueue::counts().quads;
    advance(0.2);
    const unsigned long drawn = talvo2d::SpriteDrawQueue::counts().quads - quads;
    EXPECT_EQ(talvo2d::framesOverBudget(), over + 1);
    EXPECT_TRUE(log.contains("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 1000 ms "
                             "(package 7251)"))
        << log.all();
    // The frame ended at its budget, a few dozen screens past it at most,
    // not after all its sprites (a second of CPU is a few hundred of them
    // here, and under 2,000 on a machine seven times as fast).
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, unsigned(sprites / 4)) << "sprites drawn by the stopped frame";
    // Back.
    view->release();
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());

    // The shipped package's frames are in budget, drawing and all.
    view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("4524")) << log.all();
    const unsigned long long shown = view->framesShown();
    advance(0.2);
    EXPECT_GT(view->framesShown(), shown);
    EXPECT_EQ(talvo2d::framesOverBudget(), over + 1);
    view->release();
}

// The preview plays 50 particle systems of 16,384 particles, between two
// previews of the default package, under an engine memory limit that
// leaves its start room for its particles (their arrays are near the
// default limit): at most one frame is in flight at any present (every frame
// presented two presents before it is drawn: the stop waits for one frame
// at most), the package is stopped by its own memory limit or frame
// budget having held little more than its limit, and after "Back" and the
// default package's preview the application holds within 100 MB of what
// it held after the default package's first preview.
TEST_F(PreviewDrawingTest, FiftyParticleSystemsAreStoppedWithinTheirLimitAndTheirStopWaitsForOneFrame) {
    ASSERT_TRUE(scriptpackage::write(packages, "7261",
                                     "local layer = sceneControllerLayer()\n"
                                     "for i = 1, 50 do\n"
                                     "  local p = CCParticleSun:createWithTotalParticles(16384)\n"
                                     "  p:setPosition(ccp(160, 240)) layer:addChild(p)\n"
                                     "end\n"));
    const size_t limit = size_t(384) << 20;
    sdk::Settings::shared().setStringForKey(std::to_string(limit), "lua.engine_memory_limit");
    auto preview = [&](const char* id, int tenths) {
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        EXPECT_TRUE(view->showWallpaperWithID(id));
        for (int i = 0; i < tenths; ++i) advance(0.1);
        view->release();
    };
    talvotest::LogCapture log;
    preview("4524", 2);
    const long control = talvotest::residentAfterRelease();
    int frames = 0;
    int behind = 0;
    {
        talvotest::FramesInFlight inFlight;
        if (!inFlight.measures()) GTEST_SKIP() << "the display makes no fences";
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        ASSERT_TRUE(view->showWallpaperWithID("7261")) << log.all();
        for (int i = 0; i < 40 && !log.contains("PackageSession: package 7261 stopped"); ++i) advance(0.1);
        frames = int(inFlight.frames());
        behind = inFlight.mostBehind();
        // Back.
        view->release();
    }
    const int stop = log.lineOf("PackageSession: package 7261 stopped in ");
    ASSERT_GE(stop, 0) << log.all();
    const std::string stopLine = log.lines[size_t(stop)];
    const size_t heldAt = stopLine.find("it held ");
    const long held = heldAt == std::string::npos ? -1 : std::atol(stopLine.c_str() + heldAt + 8);
    preview("4524", 2);
    const long after = talvotest::residentAfterRelease();
    const bool byMemory = log.contains("[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit) +
                                       " bytes (package 7261)");
    const bool byFrame =
        log.contains("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of 1000 ms "
                     "(package 7261)");
    std::printf("[frames in flight] preview, 50 particle systems: %s after %d frames; %s; %d frame(s) at most behind "
                "the one before a present; resident %ld MiB after, %ld MiB for the control\n",
                byMemory ? "over its memory" : byFrame ? "over its frame's budget" : "not stopped by its own", frames,
                stopLine.substr(stopLine.find("stopped in "), stopLine.find(';') - stopLine.find("stopped in ")).c_str(),
                behind, after >> 10, control >> 10);
    EXPECT_TRUE(byMemory || byFrame) << log.all();
    EXPECT_EQ(behind, 0) << "frames left queued for the driver";
    EXPECT_LE(held, long((limit + (size_t(32) << 20)) >> 10));
    EXPECT_LE(after, control + 100 * 1024) << "KiB resident after the switch";
    sdk::Settings::shared().removeKey("lua.engine_memory_limit");
}

// A thread of the application's own (as its thumbnail decodes and
// downloads are) kept busy while the preview's frames are measured: each
// frame asks it to spend a fixed amount of its own CPU time, more than the
// frame's whole budget, and waits for it. Whether the package is blamed
// for it depends on what is counted, never on the machine's speed.
class BusyAppThread {
public:
    explicit BusyAppThread(double secondsAFrame) : m_seconds(secondsAFrame), m_thread([this] { run(); }) {}
    ~BusyAppThread() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Called inside a frame: the thread works its share while the frame waits.
    void workAndWait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_asked;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_done == m_asked; });
    }
    unsigned long worked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }

private:
    static double threadSeconds() {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_done < m_asked; });
            if (m_quit) return;
            lock.unlock();
            // Decoding, as far as the machine can tell.
            volatile unsigned long sum = 0;
            for (const double until = threadSeconds() + m_seconds; threadSeconds() < until;)
                for (int i = 0; i < 10000; ++i) sum = sum + unsigned(i);
            lock.lock();
            ++m_done;
            m_wake.notify_all();
        }
    }

    const double m_seconds;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    unsigned long m_asked = 0, m_done = 0;
    bool m_quit = false;
    std::thread m_thread;
};

// What the scheduler calls each frame, inside the frame's measured work:
// the first few frames keep the thread busy.
class BusyDuringFrames : public talvo2d::CCObject {
public:
    BusyDuringFrames(BusyAppThread* thread, int frames) : m_thread(thread), m_frames(frames) {}
    void tick(float) {
        if (m_frames == 0) return;
        --m_frames;
        m_thread->workAndWait();
    }

private:
    BusyAppThread* m_thread;
    int m_frames;
};

TEST_F(PreviewDrawingTest, TheApplicationsOtherThreadsAreNotThePackagesCost) {
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(view->showWallpaperWithID("4524")) << log.all();
    const unsigned long long over = talvo2d::framesOverBudget();
    const unsigned long long shown = view->framesShown();
    // Another thread spends more than the frame's whole budget of CPU in
    // each of three frames.
    BusyAppThread busy(talvo2d::frameBudget() * 1.2);
    BusyDuringFrames* work = new BusyDuringFrames(&busy, 3);
    talvo2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(schedule_selector(BusyDuringFrames::tick),
                                                                            work, 0, false);
    work->release();
    advance(0.2);
    EXPECT_EQ(busy.worked(), 3ul) << "frames the other thread worked through";
    EXPECT_GT(view->framesShown(), shown + 5);
    EXPECT_EQ(talvo2d::framesOverBudget(), over) << log.all();
    EXPECT_FALSE(log.contains("[LUA BUDGET]")) << log.all();
    EXPECT_TRUE(PreTalvoWallpaper::engineRunning());
    view->release();
}

// The preview plays the packages of the home screen's table of drawing
// counted before it is queued (tests/plugin/DrawingCountedRows.h), as 7281
// to 7285: each queues minutes of the driver's time from its start, its
// close's exit handler, a finalizer at its close, or one draw call of a
// frame; each is stopped by its budget of a second, naming its line where
// a script draws; "Back" ends the page and the default package previews
// after it. The CPU the process spent over the preview (the driver's
// threads included), beyond a preview of a package that draws nothing, is
// under three times that budget.
class PreviewDrawingCounted : public PreviewDeviceTest,
                              public ::testing::WithParamInterface<drawingrows::CountedRow> {
protected:
    PreviewDrawingCounted() : PreviewDeviceTest("app-preview-drawing-counted") {}
    void SetUp() override {
        PreviewDeviceTest::SetUp();
        if (!laidOut()) return;
        sdk::Settings& settings = sdk::Settings::shared();
        settings.setStringForKey("1000", "lua.call_time_limit_ms");
        settings.setStringForKey("1000", "lua.setup_time_limit_ms");
        settings.setStringForKey("1000", "talvo.frame_cpu_limit_ms");
    }
    static double processSeconds() {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    // Previews the package for three tenths of a second and goes back; the
    // process's CPU seconds over it.
    double previewAndBack(const std::string& id) {
        const double before = processSeconds();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(id);
        for (int i = 0; i < 3; ++i) advance(0.1);
        view->release();
        return processSeconds() - before;
    }
};

TEST_P(PreviewDrawingCounted, IsStoppedByItsBudgetAtItsLineAndTheApplicationGoesOn) {
    if (!laidOut()) return;
    const drawingrows::CountedRow& row = GetParam();
    const std::string id = std::to_string(7280 + row.number);
    ASSERT_TRUE(scriptpackage::write(packages, "7280", "sceneControllerLayer()\n"));
    if (row.movie) {
        // The movie and the picture in the package's own folder.
        ASSERT_TRUE(scriptpackage::write(packages, id, row.script, id + "/bg.png.png"));
        std::filesystem::copy_file(std::string(TALVO_DRAWING_MOVIE_DIR) + "/" + row.movie, packages + id + "/movie.qjf");
        std::filesystem::copy_file(packages + "4524/bg.qjb", packages + id + "/bg.qjb");
    } else {
        ASSERT_TRUE(scriptpackage::write(packages, id, row.script));
    }
    talvotest::LogCapture log;
    const double control = previewAndBack("7280");
    const double cpu = previewAndBack(id);
    std::printf("[drawing counted] preview %s (%s): %.1f s of CPU, %.1f s for the control\n", id.c_str(), row.what, cpu,
                control);
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    EXPECT_FALSE(log.contains("[FRAME WATCH]")) << log.all();
    int stop = -1;
    for (size_t i = 0; i < log.lines.size() && stop < 0; ++i) {
        const std::string& line = log.lines[i];
        if (line.find("[LUA BUDGET] ") != std::string::npos && line.find(row.stopWords) != std::string::npos)
            stop = int(i);
    }
    ASSERT_GE(stop, 0) << log.all();
    // Named at the row's line, or where its start made the driver work
    // before it, each the start's own line (DrawingCountedRows.h).
    const std::string named = drawingrows::namedIn(row, id, log.lines[size_t(stop)]);
    std::printf("[drawing counted] preview %s: stopped, naming %s\n", id.c_str(), named.empty() ? "neither" : named.c_str());
    EXPECT_NE(named, "") << log.lines[size_t(stop)];
    EXPECT_LT(cpu - control, 3.0 * row.budgetMs / 1000) << "CPU seconds beyond the control's";
    // The application goes on: the default package previews after it.
    PreTalvoWallpaper* next = new PreTalvoWallpaper();
    next->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_TRUE(next->showWallpaperWithID("4524")) << log.all();
    const unsigned long long shown = next->framesShown();
    advance(0.2);
    EXPECT_GT(next->framesShown(), shown) << "the next package plays";
    next->release();
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewDrawingCounted, ::testing::ValuesIn(drawingrows::kCountedRows),
                         [](const ::testing::TestParamInfo<drawingrows::CountedRow>& info) {
                             return std::to_string(7280 + info.param.number);
                         });

}  // namespace
