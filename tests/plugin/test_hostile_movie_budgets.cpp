#include "EAGL/EAGLContext.h"
#include "ExitCodes/ExitCodes.h"
#include "HostRun.h"
#include "MovieBudgetRows.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

// The home screen plays each movie row (MovieBudgetRows.h) chosen by
// message, the shipped 4524 asked for after it: the package's start is
// stopped inside its one call by the package's own memory limit or time
// budget, its script error naming the call (or, for a movie whose script
// runs in its frames, that frame is); the host goes on to 4524 and
// ends as a run whose chosen package did not play as meant, never at its
// memory bound or by its watchdog. Real bounds, real clocks: what the rows
// assert is which of them stopped the package, never a time.

#ifdef TALVO_SPRINGBOARD

namespace {

class HostileMovieBudgets : public ::testing::TestWithParam<moviebudget::Row> {};

std::string tailOf(const std::string& log) { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }

// The first line of the log that holds text ("" when none does).
std::string lineWith(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos) return "";
    const size_t start = log.rfind('\n', at);
    const size_t end = log.find('\n', at);
    return log.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1));
}

int exitStatus(const hostrun::Run& run) {
    return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : 128 + WTERMSIG(run.status);
}

}  // namespace

TEST_P(HostileMovieBudgets, IsStoppedInsideItsCallByItsOwnBudget) {
    const moviebudget::Row& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-movie-budgets-") + row.id);
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    const std::string id = row.id;
    ASSERT_TRUE(scriptpackage::write(packages, id, moviebudget::startMakingTheMovie(), id + "/bg.png.png"));
    std::filesystem::copy_file(std::string(TALVO_BUDGET_MOVIE_DIR) + "/" + row.movie, packages + id + "/movie.qjf");
    std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", packages + id + "/bg.qjb");
    // The tests' budgets, then the row's own (the later line holds).
    const std::string settings = root + "/settings.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, std::string(hostrun::budgetSettings()) + row.settings));
    chmod(settings.c_str(), 0600);
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario", "1 message " + id + "\n8 message 4524\n"));
    const hostrun::Run run = hostrun::run("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " +
                                              talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                              talvotest::shellQuoted(device) + " --frames 12 --scenario " +
                                              talvotest::shellQuoted(root + "/steps.scenario"),
                                          root + "/log.txt");
    const std::string stopped = "[LUA BUDGET] package stopped: " + std::string(row.stopped);
    std::printf("[movie budgets] home screen, %s: exit status %d, %s\n", row.what, exitStatus(run),
                run.log.find(stopped) != std::string::npos ? row.stopped : "not stopped by its own budget");
    EXPECT_TRUE(run.exitedWith(exitcode::kFailed)) << tailOf(run.log);
    for (const char* never : moviebudget::kNeverSaid) EXPECT_EQ(run.log.find(never), std::string::npos) << tailOf(run.log);
    // The line that says the work gave up names the budget that cut it.
    EXPECT_NE(lineWith(run.log, row.gaveUp).find(row.cutBy), std::string::npos) << tailOf(run.log);
    if (row.error) { EXPECT_NE(run.log.find(row.error), std::string::npos) << tailOf(run.log); }
    EXPECT_NE(lineWith(run.log, stopped).find("(package " + id + ")"), std::string::npos) << tailOf(run.log);
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tailOf(run.log);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileMovieBudgets, ::testing::ValuesIn(moviebudget::kRows),
                         [](const ::testing::TestParamInfo<moviebudget::Row>& info) { return std::string(info.param.id); });

#endif
