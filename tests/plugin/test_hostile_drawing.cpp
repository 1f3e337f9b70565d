#include "EAGL/EAGLContext.h"
#include "ExitCodes/ExitCodes.h"
#include "FramesInFlight.h"
#include "HostRun.h"
#include "HostilePackageFixture.h"
#include "ResidentMemory.h"
#include "ScriptPackage.h"
#include "DrawingCountedRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

// What a package's frame costs includes the drawing it queues for the GL
// driver, whose threads draw it later: a frame ends with its drawing
// finished and counted, a frame that queues many screens of pixels waits
// for them as it goes, and a stop finishes what the stopped package
// queued before the next package is worked on. So a package that queues
// far more drawing than its frame's budget pays for is stopped over that
// budget, and the package after it is never blamed for the wait.
//
// The budget is small and the drawing is far beyond it on any machine
// (each sprite covers the whole screen, thousands a frame), so what the
// rows assert is the order of events, never a time.

#ifdef TALVO_SPRINGBOARD

namespace {

// count sprites, each stretched over the whole screen.
std::string fullScreenSprites(int count) {
    return "local size = CCDirector:sharedDirector():getWinSize()\n"
           "local layer = sceneControllerLayer()\n"
           "for i = 1, " + std::to_string(count) + " do\n"
           "  local s = CCSprite:create(entry.config.image)\n"
           "  local c = s:getContentSize()\n"
           "  s:setScaleX(size.width / c.width) s:setScaleY(size.height / c.height)\n"
           "  s:setPosition(ccp(size.width / 2, size.height / 2))\n"
           "  layer:addChild(s)\n"
           "end\n";
}

struct DrawingRow {
    const char* id;
    const char* what;
    const char* next;     // the package the scenario asks for after it
    const char* options;  // the host's options beyond the device and scenario
};

void PrintTo(const DrawingRow& row, std::ostream* os) { *os << row.id; }

const DrawingRow kDrawingRows[] = {
    {"9431", "10,000 full-screen sprites, then the shipped 4527", "4527", " --frames 16"},
    {"9432", "10,000 full-screen sprites, every frame read back", "4524", " --frames 16 --every 1 --out "},
};

// The default budget, which has room for the shipped packages' first
// frames (the package before the row's and the one after it) on a busy
// machine; drawn whole, the sprites would cost the driver about a minute
// of CPU a frame here, many times the budget on a machine ten times as
// fast. The count cuts the frame at the budget.
const int kFrameMs = 3000;
const int kSprites = 10000;

class HostileDrawingRoad : public ::testing::TestWithParam<DrawingRow> {};

}  // namespace

// The home screen plays the package, chosen by message: its first frame
// asks for 10,000 screens of drawing, is stopped over the frame's budget, and
// the next package's message is answered after the stop. Nothing ends the
// host, and its next start sets nothing aside.
TEST_P(HostileDrawingRoad, IsStoppedOverTheFramesBudgetAndTheNextPackageIsNotBlamed) {
    const DrawingRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-drawing-") + row.id);
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, fullScreenSprites(kSprites)));
    ASSERT_TRUE(talvotest::writeAll(device + "/Library/Talvo/settings.conf",
                                    "talvo.frame_cpu_limit_ms = " + std::to_string(kFrameMs) + "\n"));
    chmod((device + "/Library/Talvo/settings.conf").c_str(), 0600);
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario",
                                    std::string("1 message ") + row.id + "\n8 message " + row.next + "\n"));
    std::string options = row.options;
    if (options.size() > 6 && options.compare(options.size() - 7, 7, " --out ") == 0)
        options += talvotest::shellQuoted(root + "/frames");
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                             talvotest::shellQuoted(device);
    const hostrun::Run r = hostrun::run(host + options + " --scenario " + talvotest::shellQuoted(root + "/steps.scenario"),
                                        root + "/log.txt");
    const std::string tail = r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_EQ(r.log.find("[FRAME WATCH]"), std::string::npos) << tail;
    // The host's summary names the package that did not play as meant.
    EXPECT_TRUE(r.exitedWith(1)) << tail;
    const size_t stopped = r.log.find("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of " +
                                      std::to_string(kFrameMs) + " ms (package " + row.id + ")");
    EXPECT_NE(stopped, std::string::npos) << tail;
    const size_t answered = r.log.find(std::string("message for ") + row.next + " answered, Status 1");
    EXPECT_NE(answered, std::string::npos) << tail;
    EXPECT_LT(stopped, answered) << "the stop comes first";
    EXPECT_EQ(r.log.find(std::string("package ") + row.next + " does not play as meant"), std::string::npos) << tail;

    // The next start plays the package the scenario chose last; nothing
    // went down, so nothing is set aside.
    const hostrun::Run again = hostrun::run(host + " --frames 3", root + "/again.txt");
    EXPECT_TRUE(again.exitedWith(exitcode::kDone)) << again.log;
    EXPECT_EQ(again.log.find("set aside"), std::string::npos) << again.log;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileDrawingRoad, ::testing::ValuesIn(kDrawingRows),
                         [](const ::testing::TestParamInfo<DrawingRow>& info) { return std::string(info.param.id); });

// Drawing is counted before it is queued, wherever the package's work
// queues it: its start, a handler in its close, a finalizer at its close,
// or one draw call of a frame that covers thousands of screens. Each
// package queues minutes of the driver's time (each quad covers a whole
// screen or a 2048 x 2048 target); each is stopped by its own budget, the
// drawing it queued is cut at that budget, and the host goes on: no frame
// watch, no exit 6. The CPU the host spent (its driver's threads
// included), beyond what it spends playing a package that draws nothing,
// is under three times the budget that stopped the package.
namespace {

using drawingrows::CountedRow;
using drawingrows::kCountedRows;

// The CPU time the children waited for so far spent, all their threads.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays the package chosen by message, then the default one, on a copy of
// the project's packages, with budgets of a second for the start, a call
// or close, and a frame; the run and the CPU seconds it spent.
hostrun::Run playThenDefault(const std::string& id, const std::string& script, double* cpuSeconds,
                             const char* movie = nullptr, const std::string& folder = "") {
    const std::string root = hostrun::freshRoot("plugin-hostile-drawing-counted-" + (folder.empty() ? id : folder));
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    EXPECT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    if (movie) {
        // The movie and the picture in the package's own folder, where
        // sceneControllerPackageFile finds them.
        EXPECT_TRUE(scriptpackage::write(packages, id, script, id + "/bg.png.png"));
        std::filesystem::copy_file(std::string(TALVO_DRAWING_MOVIE_DIR) + "/" + movie, packages + id + "/movie.qjf");
        std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", packages + id + "/bg.qjb");
    } else {
        EXPECT_TRUE(scriptpackage::write(packages, id, script));
    }
    const std::string settings = root + "/budgets.conf";
    EXPECT_TRUE(talvotest::writeAll(settings, "lua.call_time_limit_ms = 1000\n"
                                              "lua.setup_time_limit_ms = 1000\n"
                                              "talvo.frame_cpu_limit_ms = 1000\n"
                                              "lua.frame_time_limit_ms = 40000\n"
                                              "swfplayer.frame_time_limit_ms = 40000\n"));
    chmod(settings.c_str(), 0600);
    EXPECT_TRUE(talvotest::writeAll(root + "/steps.scenario", "1 message " + id + "\n30 message 4524\n"));
    const double before = childrenCpuSeconds();
    const hostrun::Run r = talvotest::runProgram(
        "env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + talvotest::shellQuoted(TALVO_SPRINGBOARD) +
            " --device-root " + talvotest::shellQuoted(device) + " --frames 40 --scenario " +
            talvotest::shellQuoted(root + "/steps.scenario"),
        root + "/log.txt");
    *cpuSeconds = childrenCpuSeconds() - before;
    return r;
}

// The line of the log that holds both pieces; "" if none.
std::string lineWith(const std::string& log, const std::string& a, const std::string& b) {
    for (size_t at = log.find(a); at != std::string::npos; at = log.find(a, at + 1)) {
        const size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find(b) != std::string::npos) return line;
    }
    return "";
}

class HostileDrawingCounted : public ::testing::TestWithParam<CountedRow> {};

// The home screen's rows are packages 9441 to 9445.
std::string homeId(const CountedRow& row) { return std::to_string(9440 + row.number); }

}  // namespace

TEST_P(HostileDrawingCounted, IsStoppedByItsBudgetAtItsLineAndTheHostGoesOn) {
    const CountedRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    // What the same road costs with a package that draws nothing, once in
    // each process (the rows run in parts side by side: its folder is
    // named by the row that plays it).
    const std::string id = homeId(row);
    static double control = -1;
    if (control < 0) playThenDefault("9440", "sceneControllerLayer()\n", &control, nullptr, "9440-before-" + id);
    double cpu = 0;
    const hostrun::Run r = playThenDefault(id, row.script, &cpu, row.movie);
    const std::string tail = r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
    std::printf("[drawing counted] %s (%s): exit %d, %.1f s of CPU, %.1f s for the control\n", id.c_str(), row.what,
                WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, cpu, control);
    EXPECT_EQ(r.log.find("[FRAME WATCH]"), std::string::npos) << tail;
    // Ended by itself at its last frame, never by the watch (exit 6).
    EXPECT_TRUE(WIFEXITED(r.status) && !r.exitedWith(exitcode::kStuckCall)) << tail;
    const std::string stop = lineWith(r.log, "[LUA BUDGET] ", row.stopWords);
    EXPECT_NE(stop, "") << tail;
    // Named at the row's line, or where its start made the driver work
    // before it, each the start's own line (DrawingCountedRows.h).
    const std::string named = drawingrows::namedIn(row, id, stop);
    std::printf("[drawing counted] %s: stopped, naming %s\n", id.c_str(), named.empty() ? "neither" : named.c_str());
    EXPECT_NE(named, "") << stop << "\n" << tail;
    EXPECT_NE(r.log.find("message for 4524 answered"), std::string::npos) << tail;
    // The next package is neither stopped nor charged.
    EXPECT_EQ(r.log.find("(package 4524)"), std::string::npos) << tail;
    EXPECT_EQ(r.log.find("package 4524 does not play as meant"), std::string::npos) << tail;
    EXPECT_LT(cpu - control, 3.0 * row.budgetMs / 1000) << "CPU seconds beyond the control's";
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileDrawingCounted, ::testing::ValuesIn(kCountedRows),
                         [](const ::testing::TestParamInfo<CountedRow>& info) { return homeId(info.param); });

#endif

namespace {

// count particle systems of the most particles a system takes, on the
// package's layer: a few hundred megabytes of particles, and frames whose
// drawing costs the driver seconds.
std::string particleSystems(int count) {
    return "local layer = sceneControllerLayer()\n"
           "for i = 1, " + std::to_string(count) + " do\n"
           "  local p = CCParticleSun:createWithTotalParticles(16384)\n"
           "  p:setPosition(ccp(160, 240)) layer:addChild(p)\n"
           "end\n";
}

// The KiB in the first "it held N KiB at most" after from; -1 if none.
long heldKiB(const std::string& log, size_t from) {
    const size_t at = log.find("it held ", from);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + 8);
}

class HostileDrawingFrames : public HostilePackageFixture {};

}  // namespace

// The home screen plays 50 particle systems of 16,384 particles at its
// default limits, after the default package and before it again. At most
// one frame is in flight at any present (every frame presented two
// presents before it is drawn: its stop waits for one frame at most); the
// package is stopped by its own memory limit or frame budget, having held
// little more than its limit; and once the default package plays again the
// process holds within 100 MB of what it held with the default package
// before. (The stop's time is printed; how many frames it can wait for is
// the verdict.)
TEST_F(HostileDrawingFrames, FiftyParticleSystemsAreStoppedWithinTheirLimitAndTheirStopWaitsForOneFrame) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9551", particleSystems(50)));
    const size_t limit = size_t(256) << 20;
    useSetting("lua.engine_memory_limit", std::to_string(limit));
    useSetting("talvo.frame_cpu_limit_ms", "3000");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1);
    step(3);
    ASSERT_EQ(show(view, "4524"), 1);
    step(3);
    const long control = talvotest::residentAfterRelease();
    talvotest::FramesInFlight inFlight;
    if (!inFlight.measures()) GTEST_SKIP() << "the display makes no fences";
    const size_t from = all().size();
    ASSERT_EQ(show(view, "9551"), 1) << all().substr(from);
    int frames = 0;
    while (frames < 120 && all().find("PackageSession: package 9551 stopped", from) == std::string::npos) {
        step(1);
        ++frames;
    }
    const std::string said = all().substr(from);
    ASSERT_NE(said.find("PackageSession: package 9551 stopped"), std::string::npos) << said;
    const long held = heldKiB(said, said.find("PackageSession: package 9551 stopped in "));
    ASSERT_EQ(show(view, "4524"), 1);
    step(3);
    const long after = talvotest::residentAfterRelease();
    const bool byMemory = said.find("[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit) +
                                    " bytes (package 9551)") != std::string::npos;
    const bool byFrame = said.find("[LUA BUDGET] package stopped: the frame's work ran over the frame's CPU budget of "
                                   "3000 ms (package 9551)") != std::string::npos;
    const size_t stopAt = said.find("stopped in ", said.find("PackageSession: package 9551 stopped in "));
    std::printf("[frames in flight] 50 particle systems: %s after %d frames, %s; it held %ld KiB at most; "
                "%d frame(s) at most behind the one before a present; resident %ld MiB after, %ld MiB for the "
                "control\n",
                byMemory ? "over its memory" : byFrame ? "over its frame's budget" : "not stopped by its own", frames,
                said.substr(stopAt, said.find(';', stopAt) - stopAt).c_str(), held, inFlight.mostBehind(),
                after >> 10, control >> 10);
    EXPECT_TRUE(byMemory || byFrame) << said;
    EXPECT_EQ(inFlight.mostBehind(), 0) << "frames left queued for the driver";
    // Past its limit by what one system's update or draw makes at most.
    EXPECT_LE(held, long((limit + (size_t(32) << 20)) >> 10));
    EXPECT_LE(after, control + 100 * 1024) << "KiB resident after the switch";
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}
