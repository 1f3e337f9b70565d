// The application's live preview plays the value graph rows of the home
// screen's (../plugin/ValueGraphRows.h), one after the other in a process
// bounded as the application bounds its own at start, after a control's
// process: each crossing is refused at the package's line inside its call,
// "Back" ends each page, the process ends by itself, and its peak memory
// stays within the package's Lua memory and 50 MB of the control's.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/ScriptPackage.h"
#include "../plugin/ValueGraphRows.h"

#include "ExitCodes/ExitCodes.h"
#include "Foundation/MemoryBound.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "UIKit/UIScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PreviewValueGraphs : public PreviewDeviceTest {
protected:
    PreviewValueGraphs() : PreviewDeviceTest("app-preview-value-graphs-row") {}

    // Lays out a package of the rows: its script's start and its movie.
    void lay(const std::string& id, const std::string& start, const std::string& movie) {
        ASSERT_TRUE(scriptpackage::write(packages, id, start, id + "/bg.png.png"));
        std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/" + movie, packages + id + "/movie.qjf");
        std::filesystem::copy_file(std::string(TALVO_SOURCE_DIR) + "/packages/4524/bg.qjb", packages + id + "/bg.qjb");
    }

    // Shows the row's package, plays it a few frames, and goes back.
    void playRow(const valuegraph::Row& row, talvotest::LogCapture& log) {
        const std::string id = row.id;
        lay(id, valuegraph::start(row), "value_graph.swf");
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(id);
        // The movie's frames (its script's print, "ID: the movie played on",
        // goes to the standard output, which the test below reads).
        if (row.refusal) {
            // Refused by the count, or stopped over its call's time first
            // (valuegraph::Ending): the line that says which goes to the
            // standard output, for the test below.
            const std::string stopped = "PackageSession: package " + id + " stopped";
            for (int i = 0; i < 20 && valuegraph::endingIn(row, log.all()).road.empty() && !log.contains(stopped); ++i)
                advance(0.1);
            const valuegraph::Ending ending = valuegraph::endingIn(row, log.all());
            EXPECT_NE(ending.road, "") << id << "\n" << log.all();
            std::printf("[value graphs] preview, %s: %s\n", row.id, ending.road.empty() ? "neither" : ending.road.c_str());
            std::fflush(stdout);
        }
        advance(0.1);
        advance(0.1);
        // Back.
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    }

    // The same for a crossing that makes few values but much work: it is
    // stopped within its call, as its row says (their control plays on).
    void playWorkRow(const valuegraph::WorkRow& row, talvotest::LogCapture& log) {
        const std::string id = row.id;
        lay(id, valuegraph::workStart(row), "value_work.swf");
        const size_t from = log.all().size();
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        view->showWallpaperWithID(id);
        // The control's movie says it played on to the standard output,
        // which the test below reads.
        const bool control = &row == &valuegraph::kWorkControl;
        auto ended = [&] { return !control && valuegraph::workStopSaid(row, log.all().substr(from)); };
        for (int i = 0; i < 20 && !ended(); ++i) advance(0.1);
        if (!control) {
            EXPECT_TRUE(ended()) << id << "\n" << log.all().substr(from);
        }
        advance(0.1);
        view->release();
        EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    }
};

long childrensPeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// Run by the test below as a program of its own: the control alone, or
// every row, as its environment says.
TEST_F(PreviewValueGraphs, DISABLED_PlayTheRows) {
    const char* which = std::getenv("TALVO_VALUE_GRAPH_ROWS");
    if (!which) GTEST_SKIP() << "run by EachCrossingIsRefusedAtItsLineWithinBoundedMemory";
    std::string how;
    ASSERT_NE(sdk::boundApplicationMemory(&how), sdk::MemoryBoundKind::None) << how;
    talvotest::LogCapture log;
    if (std::string(which) == "control") {
        playRow(valuegraph::kControl, log);
    } else if (std::string(which) == "work-control" || std::string(which) == "work") {
        // The movie's building of the value (a text doubled to 16 MiB) is
        // not what the rows are about: the frame's time aside (the movie's,
        // and the package's frame that holds it), they play at the user's
        // budgets.
        sdk::Settings::shared().setStringForKey("40000", "swfplayer.frame_time_limit_ms");
        sdk::Settings::shared().setStringForKey("40000", "talvo.frame_cpu_limit_ms");
        if (std::string(which) == "work-control") {
            playWorkRow(valuegraph::kWorkControl, log);
        } else {
            for (const valuegraph::WorkRow& row : valuegraph::kWorkRows) playWorkRow(row, log);
        }
    } else {
        for (const valuegraph::Row& row : valuegraph::kRows) playRow(row, log);
    }
    for (const char* never : valuegraph::kNeverSaid) EXPECT_FALSE(log.contains(never)) << never << "\n" << log.all();
}

TEST(PreviewValueGraphsRoad, EachCrossingIsRefusedAtItsLineWithinBoundedMemory) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string root = talvotest::freshFolder("app-preview-value-graphs");
    std::string env;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine would keep up to 256 MB of blocks freed by
    // one page while the next plays: held small, so that the peak is the
    // application's own.
    const char* options = std::getenv("ASAN_OPTIONS");
    env = "ASAN_OPTIONS=" + talvotest::shellQuoted(std::string(options ? options : "") + ":quarantine_size_mb=16") + " ";
#endif
    long controlPeak = 0;
    long workControlPeak = 0;
    for (const char* which : {"control", "rows", "work-control", "work"}) {
        SCOPED_TRACE(which);
        const talvotest::Run run = talvotest::runProgram(
            "env " + env + "TALVO_VALUE_GRAPH_ROWS=" + which + " " + talvotest::shellQuoted(self) +
                " --gtest_also_run_disabled_tests --gtest_filter=PreviewValueGraphs.DISABLED_PlayTheRows",
            root + "/" + which + ".txt");
        const long peak = childrensPeakKiB();
        const int status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
        std::printf("[value graphs] preview, %s: exit status %d, peak %ld KiB\n", which, status, peak);
        EXPECT_NE(status, exitcode::kMemoryBound) << run.log;
        EXPECT_NE(status, exitcode::kStuckCall) << run.log;
        EXPECT_TRUE(run.exitedWith(0)) << run.log;
        if (controlPeak == 0) {
            EXPECT_NE(run.log.find("9570: the movie played on"), std::string::npos) << run.log;
            controlPeak = peak;
        } else {
            // The work rows are held to their own control, whose movie
            // builds the same text.
            if (std::string(which) == "work-control") {
                EXPECT_NE(run.log.find(std::string(valuegraph::kWorkControl.id) + ": the movie played on"),
                          std::string::npos)
                    << run.log;
                workControlPeak = peak;
                continue;
            }
            EXPECT_LE(peak, (std::string(which) == "work" ? workControlPeak : controlPeak) + valuegraph::kRoomKiB)
                << "KiB at the application's peak";
            if (std::string(which) == "work") continue;
            // The handler's refusal leaves the movie playing on; a row
            // stopped over its call's time says so, and the rows after it
            // still play.
            for (const valuegraph::Row& row : valuegraph::kRows) {
                const bool refused =
                    run.log.find(std::string("[value graphs] preview, ") + row.id + ": refused by the count") != std::string::npos;
                const bool overItsTime = run.log.find(std::string("[value graphs] preview, ") + row.id +
                                                      ": stopped over its call's time") != std::string::npos;
                std::printf("[value graphs] preview, %s: %s\n", row.id,
                            refused ? "refused by the count" : overItsTime ? "stopped over its call's time" : "neither");
                EXPECT_TRUE(refused || overItsTime) << row.id;
                if (row.startFails || !refused) continue;
                EXPECT_NE(run.log.find(std::string(row.id) + ": the movie played on"), std::string::npos) << row.id;
            }
        }
    }
}
