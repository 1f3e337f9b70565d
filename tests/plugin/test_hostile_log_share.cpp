#include "HostilePackageFixture.h"
#include "LogShareRows.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// A package's share of the home screen's log: every line written for it
// (its movie's traces in the movie's own frames, the engine's refusals of
// its calls) counts as its own, and a minute of its flood leaves under
// 1 MB in the log, on the stepped clock.

namespace {

class HostileLogShareTest : public HostilePackageFixture {};

}  // namespace

TEST_F(HostileLogShareTest, AMinuteOfAPackagesFloodLeavesUnderAMegabyte) {
    for (const auto& budget : logshare::budgets()) useSetting(budget.first, budget.second);
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    for (const logshare::Row& row : logshare::rows()) {
        const std::string id = row.id;
        SCOPED_TRACE(id + ": " + row.what);
        // A movie lies beside the package's own picture, where its script
        // finds it.
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, row.setup, row.movie ? id + "/bg.png.png" : "4524/bg.png.png"));
        if (row.movie) {
            std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/" + row.movie, talvoRoot + id + "/movie.qjf");
            std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", talvoRoot + id + "/bg.qjb");
        }
        log.clear();
        testing::internal::CaptureStdout();
        ASSERT_EQ(show(view, id), 1) << all();
        // A minute of the engine's clock, one frame a second.
        NSRunLoop::mainRunLoop()->advanceBy(60);
        const std::vector<std::string> minute = log.take();
        const std::string printed = testing::internal::GetCapturedStdout();
        // The stop says what the share dropped.
        EXPECT_EQ(show(view, "4524"), 1);
        step(2);
        const std::vector<std::string> after = log.take();
        const size_t bytes = logshare::bytesWritten(minute, printed);
        const unsigned long written = logshare::linesHolding(minute, printed, row.line);
        const unsigned long dropped = logshare::engineLinesDropped(minute) + logshare::engineLinesDropped(after);
        std::printf("[log share] home screen, %s: %zu bytes of log in a minute, %lu of its lines written, %lu "
                    "dropped\n",
                    row.what, bytes, written, dropped);
        EXPECT_LT(bytes, size_t(1000000));
        EXPECT_GE(written + dropped, row.tried) << "the package flooded the log for the whole minute";
        EXPECT_GT(written, 0ul);
        for (const std::string& line : minute)
            EXPECT_EQ(line.find("[LUA BUDGET] package stopped"), std::string::npos) << line;
    }
    view->release();
}

// The writers no script call makes, each within the package's share: the
// text engine's warnings for text that is not UTF-8 (its library's, which
// went to standard error, 600 a frame), and the trace lines the stop of a
// package of 20,000 nodes writes, one a node. Standard output and standard
// error are counted with the log.
TEST_F(HostileLogShareTest, TheTextEnginesWarningsAndTheStopsTraceLinesKeepToTheShare) {
    for (const auto& budget : logshare::budgets()) useSetting(budget.first, budget.second);
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(2);
    for (const logshare::WriterRow& row : logshare::writerRows()) {
        const std::string id = row.id;
        SCOPED_TRACE(id + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, row.setup));
        log.clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_EQ(show(view, id), 1) << all();
        NSRunLoop::mainRunLoop()->advanceBy(row.seconds);
        // The switch: the package's stop, then the default package.
        EXPECT_EQ(show(view, "4524"), 1);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::vector<std::string> lines = log.take();
        const size_t bytes =
            logshare::bytesUpTo(lines, "PackageSession: package " + id + " stopped") + printed.size() + errors.size();
        std::printf("[log share] home screen, %s: %zu bytes of log (%zu on standard error) against a share of %zu\n",
                    row.what, bytes, errors.size(), logshare::shareFor(row.seconds));
        EXPECT_LE(bytes, logshare::shareFor(row.seconds)) << errors.substr(0, 2000);
        if (row.saidOnce) { EXPECT_EQ(logshare::logLinesHolding(lines, row.saidOnce), 1ul) << row.saidOnce; }
        step(2);
    }
    view->release();
}
