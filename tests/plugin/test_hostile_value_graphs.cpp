#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ScriptPackage.h"
#include "ValueGraphRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

// The home screen plays each value graph row (ValueGraphRows.h) chosen by
// message, the shipped 4524 asked for after it: the crossing is refused at
// the package's line inside its call, the host goes on to 4524, and its
// peak memory stays within the package's Lua memory and 50 MB of the
// control's (a good package crossing a graph of 8 levels every way).

#ifdef TALVO_SPRINGBOARD

namespace {

std::string tailOf(const std::string& log) { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }

// The largest resident size, in KiB, of the children waited for so far.
long childrensPeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

hostrun::Run play(const valuegraph::Row& row) {
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-value-graphs-") + row.id);
    const std::string packages = root + "/device/Documents/Talvo/";
    EXPECT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    const std::string id = row.id;
    EXPECT_TRUE(scriptpackage::write(packages, id, valuegraph::start(row), id + "/bg.png.png"));
    std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/value_graph.swf", packages + id + "/movie.qjf");
    std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", packages + id + "/bg.qjb");
    EXPECT_TRUE(talvotest::writeAll(root + "/steps.scenario", "1 message " + id + "\n8 message 4524\n"));
    return hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                            talvotest::shellQuoted(root + "/device") + " --frames 12 --scenario " +
                            talvotest::shellQuoted(root + "/steps.scenario"),
                        root + "/log.txt");
}

}  // namespace

TEST(HostileValueGraphs, EachCrossingIsRefusedAtItsLineWithinBoundedMemory) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const hostrun::Run control = play(valuegraph::kControl);
    ASSERT_TRUE(control.exitedWith(0)) << tailOf(control.log);
    ASSERT_NE(control.log.find("the movie played on"), std::string::npos) << tailOf(control.log);
    const long controlPeak = childrensPeakKiB();
    for (const valuegraph::Row& row : valuegraph::kRows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.way + ", " + std::to_string(row.levels) + " levels");
        const hostrun::Run run = play(row);
        const long peak = childrensPeakKiB();
        std::printf("[value graphs] home screen, %s of %d levels: %s %d, peak so far %ld KiB (control %ld KiB)\n",
                    row.way, row.levels, WIFSIGNALED(run.status) ? "signal" : "exit",
                    WIFSIGNALED(run.status) ? WTERMSIG(run.status) : WEXITSTATUS(run.status), peak, controlPeak);
        ASSERT_TRUE(WIFEXITED(run.status)) << tailOf(run.log);
        // A script error, the start's or the handler's: the package did not
        // play as meant (the handler's leaves the movie playing on).
        EXPECT_TRUE(run.exitedWith(1)) << tailOf(run.log);
        for (const char* never : valuegraph::kNeverSaid) EXPECT_EQ(run.log.find(never), std::string::npos) << never << tailOf(run.log);
        EXPECT_NE(run.log.find(valuegraph::refusalPlace(row) + ": " + row.refusal), std::string::npos) << tailOf(run.log);
        if (!row.startFails) EXPECT_NE(run.log.find("the movie played on"), std::string::npos) << tailOf(run.log);
        EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tailOf(run.log);
        EXPECT_LE(peak, controlPeak + valuegraph::kRoomKiB) << "KiB at the host's peak";
    }
}

#endif
