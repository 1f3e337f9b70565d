#include "ActionStepRows.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

// A callback that gives the action running it new parts (a repeat's inner
// action, a sequence's or spawn's two, an ease's) while that action is
// being stepped, then collects the script's garbage: the parts it gave
// away were freed under the step that called it, and the host fell with a
// signal. The call is refused with a script error naming it (the run
// ends with exit code 1 naming the package), what the step holds stays
// alive until the step returns, and the home screen answers the next
// package's message. Played by the home-screen host, as
// the catalogue's message asks it to.

namespace {

using actionsteps::kStepRows;
using actionsteps::StepRow;

class HostileActionSteps : public ::testing::TestWithParam<StepRow> {};

}  // namespace

#ifdef TALVO_SPRINGBOARD

TEST_P(HostileActionSteps, NewPartsFromACallbackAreRefusedAndTheNextPackagePlays) {
    const StepRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-action-steps-") + row.id);
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_EQ(
        std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
        0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, actionsteps::setupOf(row)));
    ASSERT_TRUE(
        talvotest::writeAll(root + "/steps.scenario", std::string("1 message ") + row.id + "\n30 message 4524\n"));
    const std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                talvotest::shellQuoted(root + "/device") + " --frames 40 --scenario " +
                                talvotest::shellQuoted(root + "/steps.scenario");
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const std::string tail = r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    ASSERT_FALSE(WIFSIGNALED(r.status)) << "signal " << WTERMSIG(r.status) << "\n" << tail;
    EXPECT_EQ(r.log.find("AddressSanitizer"), std::string::npos) << tail;
    EXPECT_EQ(r.log.find("runtime error:"), std::string::npos) << tail;
    const size_t refused = r.log.find(row.refusal);
    EXPECT_NE(refused, std::string::npos) << tail;
    const size_t answered =
        r.log.find("message for 4524 answered, Status 1", refused == std::string::npos ? 0 : refused);
    EXPECT_NE(answered, std::string::npos) << "the default package's message is answered after the refusal\n" << tail;
    // The run ends naming the package whose call was refused.
    EXPECT_TRUE(r.exitedWith(1)) << tail;
    EXPECT_NE(r.log.find(std::string("package ") + row.id + " does not play as meant: "), std::string::npos) << tail;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileActionSteps, ::testing::ValuesIn(kStepRows),
                         [](const ::testing::TestParamInfo<StepRow>& info) { return std::string(info.param.id); });

#endif
