#include "EAGL/EAGLContext.h"
#include "ExitCodes/ExitCodes.h"
#include "HostRun.h"
#include "ScriptPackage.h"
#include "StopDrawingRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

// A package's stop keeps its own drawing: what it left queued for the GL
// driver (here a grid of full-screen tiles drawn in a layer's exit
// handler, at the stop, or a hidden movie of a wide line shown and drawn
// there) is counted as it is queued, or waited for inside its stop, under
// its name, until it is drawn, and charged to it against its close's
// budget. The package after it starts on a driver with nothing of it
// left: its message is answered after the stop, its frames and its start
// (one that draws 144 screens of its own) are charged nothing of the
// stopped package's, and the next run of the host sets nothing aside.
//
// The close's budget is small and the drawing far beyond it on any
// machine (300 screens of pixels), or the budgets are the defaults and the
// drawing the size of a hostile package's (5,000 and 16,384 screens, the
// movie's thousands), so what the rows assert is who is charged and the
// order of events, never a time; and, at the defaults, that the host's CPU
// beyond a control's (the same package with nothing shown at its close,
// in the same run) stays under three times the close's budget.

#ifdef TALVO_SPRINGBOARD

namespace {

struct StopRow {
    const char* id;
    const char* next;        // the package the scenario asks for after it
    const char* nextScript;  // "" for a shipped package
    int columns;             // the grid's columns, of 10 rows, or of 128 rows
    int rows;
    bool atDefaults;         // no budget lowered
    // Instead of the grid, the movie (in the build's
    // tests/plugin/drawing-movies) shown at the close.
    const char* movie = nullptr;
    // Instead of the grid, the 128 x 128 grid of slivers along the
    // diagonal, drawn this many times at the close.
    int sliverVisits = 0;
    // The line that charges it its drawing (StopDrawingRows.h).
    stopdrawing::Road road = stopdrawing::Road::AtItsLine;
};

void PrintTo(const StopRow& row, std::ostream* os) { *os << row.id; }

const StopRow kStopRows[] = {
    {"9611", "4525", "", 30, 10, false},
    {"9612", "4524", "", 30, 10, false},
    {"9613", "9614", "screens", 30, 10, false},
    // At the defaults: 16,384 screens, and 5,000, queued at the stop.
    {"9615", "4525", "", 128, 128, true},
    {"9616", "4524", "", 128, 128, true},
    {"9617", "4525", "", 500, 10, true},
    {"9618", "4524", "", 500, 10, true},
    // A hidden movie of a line of 255 pixels over 16,000 edges across the
    // stage, shown and drawn at the close.
    {"9619", "4525", "", 0, 0, true, "wide_lines.swf"},
    // A grid of slivers that cover almost no pixel, whose every visit
    // costs a software rasteriser every tile their edges cross, drawn up
    // to 200 times at the close: stopped by what it keeps the main thread
    // from its loop or what the driver's threads spend, whatever the count
    // makes of it; the next package (4525, or the default one) starts
    // charged nothing of it.
    {"9851", "4525", "", 0, 0, true, nullptr, 200, stopdrawing::Road::Either},
    {"9852", "4524", "", 0, 0, true, nullptr, 200, stopdrawing::Road::Either},
};

const int kCloseMs = 100;
// The frame's default: room for the shipped packages' first frames, the
// one before the row's package and the one after it, on a busy machine.
const int kFrameMs = 3000;
// The close's budget at the defaults (lua.call_time_limit_ms).
const int kDefaultCloseMs = 500;

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The run of the host over the scenario: the package, then the next one
// at the eighth frame; the CPU seconds it spent, all its threads.
hostrun::Run playThenNext(const StopRow& row, const std::string& root, const std::string& script, double* cpu) {
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    EXPECT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    if (row.movie) {
        // The movie and the picture in the package's own folder.
        EXPECT_TRUE(scriptpackage::write(packages, row.id, script, std::string(row.id) + "/bg.png.png"));
        std::filesystem::copy_file(std::string(TALVO_DRAWING_MOVIE_DIR) + "/" + row.movie,
                                   packages + row.id + "/movie.qjf");
        std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", packages + row.id + "/bg.qjb");
    } else {
        EXPECT_TRUE(scriptpackage::write(packages, row.id, script));
    }
    if (*row.nextScript) {
        EXPECT_TRUE(scriptpackage::write(packages, row.next, stopdrawing::screensInItsStart(144)));
    }
    // The close's budget lowered, the start's and the frame's at or under
    // their defaults; or every budget at its default.
    const std::string settings = root + "/budgets.conf";
    EXPECT_TRUE(talvotest::writeAll(settings, row.atDefaults ? std::string("\n")
                                                             : "lua.call_time_limit_ms = " + std::to_string(kCloseMs) +
                                                                   "\n"
                                                                   "talvo.frame_cpu_limit_ms = " +
                                                                   std::to_string(kFrameMs) + "\n"));
    chmod(settings.c_str(), 0600);
    EXPECT_TRUE(talvotest::writeAll(root + "/steps.scenario",
                                    std::string("1 message ") + row.id + "\n8 message " + row.next + "\n"));
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device);
    const double before = childrenCpuSeconds();
    const hostrun::Run r = talvotest::runProgram("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + host +
                                                     " --frames 16 --scenario " +
                                                     talvotest::shellQuoted(root + "/steps.scenario"),
                                                 root + "/log.txt");
    *cpu = childrenCpuSeconds() - before;
    return r;
}

class HostileStopDrawing : public ::testing::TestWithParam<StopRow> {};

}  // namespace

TEST_P(HostileStopDrawing, TheStopWaitsForItsOwnDrawingAndTheNextPackageIsChargedNothing) {
    const StopRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-stop-drawing-") + row.id);
    // The control: the same grid laid out and never drawn.
    double control = 0;
    if (row.atDefaults) {
        const std::string controlRoot = hostrun::freshRoot(std::string("plugin-hostile-stop-drawing-control-") + row.id);
        const hostrun::Run c = playThenNext(
            row, controlRoot,
            row.movie          ? stopdrawing::movieShownAtItsClose(false)
            : row.sliverVisits ? stopdrawing::sliverGrid(row.sliverVisits, true) + "holder:setVisible(false)\n"
                               : stopdrawing::fullScreenGrid(row.columns, row.rows, true) + "holder:setVisible(false)\n",
            &control);
        EXPECT_TRUE(c.exitedWith(exitcode::kDone)) << c.log;
    }
    double cpu = 0;
    const hostrun::Run r = playThenNext(row, root,
                                        row.movie          ? stopdrawing::movieShownAtItsClose(true)
                                        : row.sliverVisits ? stopdrawing::sliverGrid(row.sliverVisits, false)
                                                           : stopdrawing::fullScreenGrid(row.columns, row.rows, false),
                                        &cpu);
    const std::string tail = r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    const std::string drawn = row.movie          ? std::string(row.movie)
                              : row.sliverVisits ? std::to_string(row.sliverVisits) + " visits of slivers"
                                                 : std::to_string(row.columns * row.rows) + " screens";
    std::printf("[stop drawing] %s (%s) then %s: exit %d, %.1f s of CPU, %.1f s for the control\n", row.id,
                drawn.c_str(), row.next, WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, cpu, control);
    EXPECT_EQ(r.log.find("[FRAME WATCH]"), std::string::npos) << tail;
    EXPECT_TRUE(r.exitedWith(exitcode::kDone)) << tail;
    // The stopped package is charged its drawing, named: where the count
    // of the drawing as it is queued reaches the close's budget first, at
    // the line of its exit handler that drew; where what it queued took the
    // driver past that budget only after, at its stop. The row says which.
    const stopdrawing::Charged said = stopdrawing::chargedIn(
        r.log, row.id,
        row.movie ? stopdrawing::kMovieDrawnAt : row.sliverVisits ? stopdrawing::kSliversDrawnAt : stopdrawing::kGridDrawnAt);
    std::printf("[stop drawing] %s: %s\n", row.id, said.said().c_str());
    // A sliver close is stopped by what it keeps the main thread from its
    // loop: at the line that drew, or named alone where it was waiting in
    // the driver.
    const size_t named = row.sliverVisits ? stopdrawing::stoppedNamedAt(r.log, row.id) : std::string::npos;
    EXPECT_TRUE(said.took(row.road) || named != std::string::npos) << said.said() << "\n" << tail;
    const size_t charged = std::min(said.first(), named);
    EXPECT_NE(charged, std::string::npos) << tail;
    const size_t answered = r.log.find(std::string("message for ") + row.next + " answered, Status 1");
    EXPECT_NE(answered, std::string::npos) << tail;
    EXPECT_LT(charged, answered) << "the stop's wait comes before the next package";
    // The next package is charged nothing.
    EXPECT_EQ(r.log.find(std::string("(package ") + row.next + ")"), std::string::npos) << tail;
    EXPECT_EQ(r.log.find(std::string("package ") + row.next + " does not play as meant"), std::string::npos) << tail;
    if (row.atDefaults) {
        // Against the close's budget the run says it charged the package
        // over (the default's: the row sets none).
        EXPECT_EQ(said.budgetMs(), kDefaultCloseMs) << said.line;
        EXPECT_LT(cpu - control, 3.0 * said.budgetMs() / 1000) << "CPU seconds beyond the control's";
    }

    // The next start plays the package the scenario chose last; nothing
    // went down, so nothing is set aside.
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                             talvotest::shellQuoted(root + "/device");
    const hostrun::Run again = hostrun::run(host + " --frames 3", root + "/again.txt");
    EXPECT_TRUE(again.exitedWith(exitcode::kDone)) << again.log;
    EXPECT_EQ(again.log.find("set aside"), std::string::npos) << again.log;
}

// Fifty switches among the shipped packages 4524 to 4527, every tenth to
// the package whose close draws the grid of slivers 200 times, at the
// defaults: each of its closes is stopped under its name, and no package
// after it is charged anything of it (none is stopped, each plays as
// meant).
TEST(HostileStopDrawingSwitches, FiftySwitchesWithTheSliverCloseAmongThemStopNoNextPackage) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-hostile-stop-drawing-switches");
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, "9853", stopdrawing::sliverGrid(200, false)));
    const char* shipped[] = {"4524", "4525", "4526", "4527"};
    std::string steps;
    int slivers = 0;
    for (int i = 0; i < 50; ++i) {
        const bool sliver = i % 10 == 4;
        slivers += sliver;
        steps += std::to_string(1 + 3 * i) + " message " + (sliver ? "9853" : shipped[i % 4]) + "\n";
    }
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario", steps));
    const std::string settings = root + "/budgets.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, "\n"));
    chmod(settings.c_str(), 0600);
    const hostrun::Run r = talvotest::runProgram(
        "env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + talvotest::shellQuoted(TALVO_SPRINGBOARD) +
            " --device-root " + talvotest::shellQuoted(device) + " --frames 160 --scenario " +
            talvotest::shellQuoted(root + "/steps.scenario"),
        root + "/log.txt");
    const std::string tail = r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
    EXPECT_TRUE(r.exitedWith(exitcode::kDone)) << tail;
    EXPECT_EQ(r.log.find("[FRAME WATCH]"), std::string::npos) << tail;
    // Each close of the sliver package is stopped, named.
    int stopped = 0;
    std::istringstream lines(r.log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[LUA BUDGET] package stopped: ") != std::string::npos &&
            (line.find("9853/evil.qjm:" + std::to_string(stopdrawing::kSliversDrawnAt)) != std::string::npos ||
             line.find("(package 9853)") != std::string::npos))
            ++stopped;
    }
    // At its line, or at its stop, or both.
    EXPECT_GE(stopped, slivers) << tail;
    for (const char* id : shipped) {
        EXPECT_EQ(r.log.find(std::string("(package ") + id + ")"), std::string::npos) << tail;
        EXPECT_EQ(r.log.find(std::string("package ") + id + " does not play as meant"), std::string::npos) << tail;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileStopDrawing, ::testing::ValuesIn(kStopRows),
                         [](const ::testing::TestParamInfo<StopRow>& info) { return std::string(info.param.id); });

#endif
