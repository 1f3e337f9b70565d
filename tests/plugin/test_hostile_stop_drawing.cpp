#include "EAGL/EAGLContext.h"
#include "ExitCodes/ExitCodes.h"
#include "HostRun.h"
#include "ScriptPackage.h"
#include "StopDrawingRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

// A package's stop keeps its own drawing: what it left queued for the GL
// driver (here a grid of full-screen tiles drawn in a layer's exit
// handler, at the stop) is waited for inside its stop, under its name,
// until it is drawn, and charged to it against its close's budget. The
// package after it starts on a driver with nothing of it left: its
// message is answered after the stop, its frames and its start (one that
// draws 144 screens of its own) are charged nothing of the stopped
// package's, and the next run of the host sets nothing aside.
//
// The close's budget is small and the drawing far beyond it on any
// machine (300 screens of pixels), so what the rows assert is who is
// charged and the order of events, never a time.

#ifdef TALVO_SPRINGBOARD

namespace {

struct StopRow {
    const char* id;
    const char* next;        // the package the scenario asks for after it
    const char* nextScript;  // "" for a shipped package
};

void PrintTo(const StopRow& row, std::ostream* os) { *os << row.id; }

const StopRow kStopRows[] = {
    {"9611", "4525", ""},
    {"9612", "4524", ""},
    {"9613", "9614", "screens"},
};

const int kCloseMs = 100;
const int kFrameMs = 1000;

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class HostileStopDrawing : public ::testing::TestWithParam<StopRow> {};

}  // namespace

TEST_P(HostileStopDrawing, TheStopWaitsForItsOwnDrawingAndTheNextPackageIsChargedNothing) {
    const StopRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-stop-drawing-") + row.id);
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, stopdrawing::fullScreenTiles(30, false)));
    if (*row.nextScript) {
        ASSERT_TRUE(scriptpackage::write(packages, row.next, stopdrawing::screensInItsStart(144)));
    }
    // The close's budget lowered; the start's and the frame's at or under
    // their defaults.
    const std::string settings = root + "/budgets.conf";
    ASSERT_TRUE(talvotest::writeAll(settings, "lua.call_time_limit_ms = " + std::to_string(kCloseMs) +
                                                  "\n"
                                                  "talvo.frame_cpu_limit_ms = " +
                                                  std::to_string(kFrameMs) + "\n"));
    chmod(settings.c_str(), 0600);
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario",
                                    std::string("1 message ") + row.id + "\n8 message " + row.next + "\n"));
    const std::string host = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " + talvotest::shellQuoted(device);
    const double before = childrenCpuSeconds();
    const hostrun::Run r = talvotest::runProgram("env TALVO_SETTINGS=" + talvotest::shellQuoted(settings) + " " + host +
                                                     " --frames 16 --scenario " +
                                                     talvotest::shellQuoted(root + "/steps.scenario"),
                                                 root + "/log.txt");
    const double cpu = childrenCpuSeconds() - before;
    const std::string tail = r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    std::printf("[stop drawing] %s then %s: exit %d, %.1f s of CPU\n", row.id, row.next,
                WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, cpu);
    EXPECT_EQ(r.log.find("[FRAME WATCH]"), std::string::npos) << tail;
    EXPECT_TRUE(r.exitedWith(exitcode::kDone)) << tail;
    // The stopped package is charged its drawing, named.
    const size_t charged = r.log.find(stopdrawing::chargedAtItsStop(row.id, kCloseMs));
    EXPECT_NE(charged, std::string::npos) << tail;
    const size_t answered = r.log.find(std::string("message for ") + row.next + " answered, Status 1");
    EXPECT_NE(answered, std::string::npos) << tail;
    EXPECT_LT(charged, answered) << "the stop's wait comes before the next package";
    // The next package is charged nothing.
    EXPECT_EQ(r.log.find(std::string("(package ") + row.next + ")"), std::string::npos) << tail;
    EXPECT_EQ(r.log.find(std::string("package ") + row.next + " does not play as meant"), std::string::npos) << tail;

    // The next start plays the package the scenario chose last; nothing
    // went down, so nothing is set aside.
    const hostrun::Run again = hostrun::run(host + " --frames 3", root + "/again.txt");
    EXPECT_TRUE(again.exitedWith(exitcode::kDone)) << again.log;
    EXPECT_EQ(again.log.find("set aside"), std::string::npos) << again.log;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileStopDrawing, ::testing::ValuesIn(kStopRows),
                         [](const ::testing::TestParamInfo<StopRow>& info) { return std::string(info.param.id); });

#endif
