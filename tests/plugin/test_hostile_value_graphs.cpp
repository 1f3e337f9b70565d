#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ScriptPackage.h"
#include "ValueGraphRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

// The home screen plays each value graph row (ValueGraphRows.h) chosen by
// message, the shipped 4524 asked for after it: the crossing is refused at
// the package's line inside its call, the host goes on to 4524, and its
// peak memory stays within the package's Lua memory and 50 MB of the
// control's (a good package crossing a graph of 8 levels every way).

#ifdef TALVO_SPRINGBOARD

namespace {

// Frames each package plays before the next is asked for: its start, the
// movie's first frame, its refusal.
const int kFramesEach = 4;

std::string tailOf(const std::string& log) { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }

// The largest resident size, in KiB, of the children waited for so far.
long childrensPeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// A package of the rows: its id, its script's start and its movie.
struct Package {
    std::string id;
    std::string start;
    std::string movie;
};

std::vector<Package> packagesOf(const valuegraph::Row* rows, size_t count) {
    std::vector<Package> list;
    for (size_t i = 0; i < count; ++i) list.push_back({rows[i].id, valuegraph::start(rows[i]), "value_graph.swf"});
    return list;
}

// Plays the packages one after the other, chosen by message a few frames
// apart, then 4524: under budgets no machine reaches (the rows that are
// refused by a count), or at the user's defaults (those stopped by their
// call's time), the frame's time aside (the movie's, and the package's
// frame that holds it): the movie's building of the value (a text doubled
// to 16 MiB) is not what the row is about, the crossing in its call is.
hostrun::Run play(const std::string& name, const std::vector<Package>& rows, bool defaultBudgets = false,
                 int framesEach = kFramesEach) {
    const std::string root = hostrun::freshRoot("plugin-hostile-value-graphs-" + name);
    const std::string packages = root + "/device/Documents/Talvo/";
    EXPECT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    std::string steps;
    int refresh = 1;
    for (size_t i = 0; i < rows.size(); ++i, refresh += framesEach) {
        const std::string id = rows[i].id;
        EXPECT_TRUE(scriptpackage::write(packages, id, rows[i].start, id + "/bg.png.png"));
        std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/" + rows[i].movie, packages + id + "/movie.qjf");
        std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", packages + id + "/bg.qjb");
        steps += std::to_string(refresh) + " message " + id + "\n";
    }
    steps += std::to_string(refresh) + " message 4524\n";
    EXPECT_TRUE(talvotest::writeAll(root + "/steps.scenario", steps));
    std::string command;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine would keep up to 256 MB of blocks freed by
    // one package while the next plays: held small, so that the peak is the
    // host's own.
    const char* options = std::getenv("ASAN_OPTIONS");
    command = "env ASAN_OPTIONS=" + talvotest::shellQuoted(std::string(options ? options : "") + ":quarantine_size_mb=16") + " ";
#endif
    command += talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(root + "/device") +
               " --frames " + std::to_string(refresh + 4) + " --scenario " +
               talvotest::shellQuoted(root + "/steps.scenario");
    if (!defaultBudgets) return hostrun::run(command, root + "/log.txt");
    const std::string settings = root + "/movie-budget.conf";
    EXPECT_TRUE(talvotest::writeAll(settings, "swfplayer.frame_time_limit_ms = 40000\ntalvo.frame_cpu_limit_ms = 40000\n"));
    chmod(settings.c_str(), 0600);
    return talvotest::runProgram("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + command,
                                 root + "/log.txt");
}

}  // namespace

TEST(HostileValueGraphs, EachCrossingIsRefusedAtItsLineWithinBoundedMemory) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const hostrun::Run control = play("control", packagesOf(&valuegraph::kControl, 1));
    ASSERT_TRUE(control.exitedWith(0)) << tailOf(control.log);
    ASSERT_NE(control.log.find("9570: the movie played on"), std::string::npos) << tailOf(control.log);
    const long controlPeak = childrensPeakKiB();
    const size_t count = sizeof valuegraph::kRows / sizeof valuegraph::kRows[0];
    const hostrun::Run run = play("rows", packagesOf(valuegraph::kRows, count));
    const long peak = childrensPeakKiB();
    std::printf("[value graphs] home screen, %zu rows: %s %d, peak %ld KiB (control %ld KiB)\n", count,
                WIFSIGNALED(run.status) ? "signal" : "exit",
                WIFSIGNALED(run.status) ? WTERMSIG(run.status) : WEXITSTATUS(run.status), peak, controlPeak);
    // Script errors: the packages did not play as meant.
    EXPECT_TRUE(run.exitedWith(1)) << tailOf(run.log);
    for (const char* never : valuegraph::kNeverSaid) EXPECT_EQ(run.log.find(never), std::string::npos) << never << tailOf(run.log);
    for (const valuegraph::Row& row : valuegraph::kRows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.way + ", " + std::to_string(row.levels) + " levels");
        const valuegraph::Ending ending = valuegraph::endingIn(row, run.log);
        std::printf("[value graphs] home screen, %s: %s\n", row.id,
                    ending.road.empty() ? "neither refused nor stopped" : (ending.road + ": " + ending.line).c_str());
        EXPECT_NE(ending.road, "") << tailOf(run.log);
        // The handler's refusal leaves the movie playing on.
        if (valuegraph::refusedByTheCount(ending) && !row.startFails) {
            EXPECT_NE(run.log.find(std::string(row.id) + ": the movie played on"), std::string::npos) << tailOf(run.log);
        }
    }
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tailOf(run.log);
    EXPECT_LE(peak, controlPeak + valuegraph::kRoomKiB) << "KiB at the host's peak";
}

// The crossings that make few values but much work (valuegraph::
// kWorkRows), after their control's run: each is stopped inside its call, by
// its time or at the handler's line by the text it copies, the host goes
// on to 4524, and its peak memory stays within the package's Lua memory
// and 50 MB of the control's.
TEST(HostileValueGraphs, EachCrossingsWorkIsCountedAndStoppedWithinItsCall) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const valuegraph::WorkRow& c = valuegraph::kWorkControl;
    const hostrun::Run control =
        play("work-control", {{c.id, valuegraph::workStart(c), "value_work.swf"}}, true, 3 * kFramesEach);
    ASSERT_TRUE(control.exitedWith(0)) << tailOf(control.log);
    ASSERT_NE(control.log.find(std::string(c.id) + ": the movie played on"), std::string::npos) << tailOf(control.log);
    const long controlPeak = childrensPeakKiB();
    std::vector<Package> rows;
    for (const valuegraph::WorkRow& row : valuegraph::kWorkRows)
        rows.push_back({row.id, valuegraph::workStart(row), "value_work.swf"});
    // Each row's stop can take a few frames' time (the start's 5 s, a
    // movie's frames before its call): more frames each.
    const hostrun::Run run = play("work", rows, true, 3 * kFramesEach);
    const long peak = childrensPeakKiB();
    std::printf("[value graphs] home screen, %zu work rows: %s %d, peak %ld KiB (control %ld KiB)\n", rows.size(),
                WIFSIGNALED(run.status) ? "signal" : "exit",
                WIFSIGNALED(run.status) ? WTERMSIG(run.status) : WEXITSTATUS(run.status), peak, controlPeak);
    EXPECT_TRUE(run.exitedWith(1)) << tailOf(run.log);
    for (const char* never : valuegraph::kNeverSaid) EXPECT_EQ(run.log.find(never), std::string::npos) << never << tailOf(run.log);
    for (const valuegraph::WorkRow& row : valuegraph::kWorkRows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.kind);
        EXPECT_TRUE(valuegraph::workStopSaid(row, run.log)) << tailOf(run.log);
    }
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tailOf(run.log);
    EXPECT_LE(peak, controlPeak + valuegraph::kRoomKiB) << "KiB at the host's peak";
}

#endif
