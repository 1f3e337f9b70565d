// The application's live preview plays each movie row of the home
// screen's (../plugin/MovieBudgetRows.h), each in a process of its own
// whose memory is bounded as the application bounds its own at start: the
// package's start is stopped inside its one call by the package's own
// memory limit or time budget, its script error naming the call (or, for
// a movie whose script runs in its frames, that frame is), and
// "Back" ends the page. The process is never ended by its memory bound
// (exit 7) nor by the watchdog of a call stuck in C (exit 6).
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/MovieBudgetRows.h"
#include "../plugin/ScriptPackage.h"

#include "ExitCodes/ExitCodes.h"
#include "Foundation/MemoryBound.h"
#include "Foundation/SDKSettings.h"
#include "LogCapture.h"
#include "UIKit/UIScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PreviewMovieBudgets : public PreviewDeviceTest {
protected:
    PreviewMovieBudgets() : PreviewDeviceTest("app-preview-movie-budgets-row") {}
};

const moviebudget::Row* rowNamed(const std::string& id) {
    for (const moviebudget::Row& row : moviebudget::kRows)
        if (id == row.id) return &row;
    return nullptr;
}

}  // namespace

// Run by the test below as a program of its own, for the row its
// environment names: the preview plays the row's package, in a process
// bounded as the application is.
TEST_F(PreviewMovieBudgets, DISABLED_PlayTheRow) {
    const char* id = std::getenv("TALVO_MOVIE_ROW");
    if (!id) GTEST_SKIP() << "run by EachMovieIsStoppedInsideItsCallByThePackagesOwnBudget";
    const moviebudget::Row* row = rowNamed(id);
    ASSERT_NE(row, nullptr) << id;
    ASSERT_TRUE(scriptpackage::write(packages, id, moviebudget::startMakingTheMovie(), std::string(id) + "/bg.png.png"));
    std::filesystem::copy_file(std::string(TALVO_BUDGET_MOVIE_DIR) + "/" + row->movie, packages + id + "/movie.qjf");
    std::filesystem::copy_file(std::string(TALVO_SOURCE_DIR) + "/packages/4524/bg.qjb", packages + id + "/bg.qjb");
    std::istringstream lines(row->settings);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) sdk::Settings::shared().setStringForKey(line.substr(eq + 3), line.substr(0, eq));
    }
    std::string how;
    ASSERT_NE(sdk::boundApplicationMemory(&how), sdk::MemoryBoundKind::None) << how;
    talvotest::LogCapture log;
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    view->showWallpaperWithID(id);
    const std::string stoppedLine = std::string("PackageSession: package ") + id + " stopped";
    for (int i = 0; i < 20 && !log.contains(stoppedLine); ++i) advance(0.1);
    if (row->error) { EXPECT_TRUE(log.contains(row->error)) << log.all(); }
    const int stop = log.lineOf(std::string("[LUA BUDGET] package stopped: ") + row->stopped);
    ASSERT_GE(stop, 0) << log.all();
    EXPECT_NE(log.lines[size_t(stop)].find(std::string("(package ") + id + ")"), std::string::npos) << log.all();
    EXPECT_TRUE(log.contains(stoppedLine)) << log.all();
    // Back.
    view->release();
    EXPECT_FALSE(PreTalvoWallpaper::engineRunning());
    std::printf("[movie budgets] preview, %s: stopped: %s\n", row->what, row->stopped);
}

TEST(PreviewMovieBudgetsRoad, EachMovieIsStoppedInsideItsCallByThePackagesOwnBudget) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string root = talvotest::freshFolder("app-preview-movie-budgets");
    for (const moviebudget::Row& row : moviebudget::kRows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        const talvotest::Run run = talvotest::runProgram(
            std::string("env TALVO_MOVIE_ROW=") + row.id + " " + talvotest::shellQuoted(self) +
                " --gtest_also_run_disabled_tests --gtest_filter=PreviewMovieBudgets.DISABLED_PlayTheRow",
            root + "/" + row.id + ".txt");
        const int status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
        std::printf("[movie budgets] preview, %s: exit status %d\n", row.what, status);
        EXPECT_NE(status, exitcode::kMemoryBound) << run.log;
        EXPECT_NE(status, exitcode::kStuckCall) << run.log;
        EXPECT_TRUE(run.exitedWith(0)) << run.log;
        // The movie player's refusals go to the standard output only; the
        // line that says the work gave up names the budget that cut it.
        const size_t gaveUp = run.log.find(row.gaveUp);
        EXPECT_NE(gaveUp, std::string::npos) << run.log;
        if (gaveUp != std::string::npos) {
            EXPECT_NE(run.log.substr(gaveUp, run.log.find('\n', gaveUp) - gaveUp).find(row.cutBy), std::string::npos)
                << run.log;
        }
        for (const char* never : moviebudget::kNeverSaid) EXPECT_EQ(run.log.find(never), std::string::npos) << run.log;
    }
}
