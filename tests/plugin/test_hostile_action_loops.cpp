#include "HostRun.h"
#include "HostilePackageFixture.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

// An action that runs itself never ends a step: a sequence given, again,
// a chain of sequences built on top of it would run its own chain for
// ever, the process growing until the machine's memory is gone. However
// long the chain it is closed through, the loop is refused where it is
// made: the package's start ends with a script error naming the call, the
// home screen ends the run with exit code 1 naming the package, and it
// answers the next package's message. Played by the home-screen host, as
// the catalogue's message asks it to.

namespace {

struct LoopRow {
    const char* id;
    const char* what;
    const char* setup;
    const char* refusal;  // in the run's last line
};

const LoopRow kLoopRows[] = {
    {"9401", "a sequence given, again, a chain of 80,000 sequences built on top of it",
     "local node = sceneControllerLayer()\n"
     "local d = CCDelayTime:create(0.01)\n"
     "local self = CCSequence:createWithTwoActions(d, d)\n"
     "local chain = self\n"
     "for i = 1, 80000 do chain = CCSequence:createWithTwoActions(chain, d) end\n"
     "self:initWithTwoActions(chain, d)\n"
     "node:runAction(chain)",
     "CCSequence: the action given already runs this one; refused"},
};

// A row prints as its package id in the test's messages.
void PrintTo(const LoopRow& row, std::ostream* os) { *os << row.id; }

class HostileActionLoopRoad : public ::testing::TestWithParam<LoopRow> {};

std::string lastLineOf(const std::string& log) {
    const size_t end = log.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = log.rfind('\n', end);
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    return log.substr(from, end - from + 1);
}

// The largest resident size, in KiB, of the children this process waited
// for so far.
long childrensPeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

}  // namespace

#ifdef TALVO_SPRINGBOARD

TEST_P(HostileActionLoopRoad, IsRefusedWhereItIsMadeWithinBoundedMemory) {
    const LoopRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-action-loop-") + row.id);
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup));
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario",
                                    std::string("1 message ") + row.id + "\n30 message 4524\n"));
    std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                          talvotest::shellQuoted(root + "/device") + " --frames 40 --scenario " +
                          talvotest::shellQuoted(root + "/steps.scenario");
#if !defined(__SANITIZE_ADDRESS__)
    // Should the loop get through, the host would take the machine's
    // memory: its address space is held to 3 GiB here (the sanitizers'
    // runtime reserves far more address space than it uses, so not there).
    command = "sh -c " + talvotest::shellQuoted("ulimit -v 3145728; exec " + command);
#endif
    const long peakBefore = childrensPeakKiB();
    const auto started = std::chrono::steady_clock::now();
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    const long peak = childrensPeakKiB();
    const std::string last = lastLineOf(r.log);
    std::printf("[action loop] %s (%s): %s %d, %lld ms, peak %s %ld KiB, last line: %s\n", row.id, row.what,
                WIFSIGNALED(r.status) ? "signal" : "exit",
                WIFSIGNALED(r.status) ? WTERMSIG(r.status) : (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1), ms,
                peak > peakBefore ? "" : "at most", peak, last.c_str());
    EXPECT_TRUE(r.exitedWith(1)) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_NE(last.find(std::string("package ") + row.id + " does not play as meant: "), std::string::npos) << last;
    EXPECT_NE(last.find(row.refusal), std::string::npos) << last;
    const size_t refused = r.log.find(row.refusal);
    const size_t answered = r.log.find("message for 4524 answered, Status 1");
    EXPECT_NE(answered, std::string::npos) << "the default package's message is answered";
    EXPECT_LT(refused, answered) << "the refusal comes first";
    EXPECT_LT(peak, 500L * 1024) << "KiB at the process's peak";
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileActionLoopRoad, ::testing::ValuesIn(kLoopRows),
                         [](const ::testing::TestParamInfo<LoopRow>& info) { return std::string(info.param.id); });

#endif
