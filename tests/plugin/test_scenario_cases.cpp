// Every folder of scenarios/ is a case: the home-screen host plays its
// scenario with its options on a fresh device root, ends well, and its
// log holds the case's expected lines in order.
#include "Cases.h"
#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ScenarioCase : public ::testing::TestWithParam<talvotest::Case> {};

TEST_P(ScenarioCase, LogHoldsTheExpectedLines) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const talvotest::Case& c = GetParam();
    std::string options = talvotest::readAll(c.file("options"));
    while (!options.empty() && (options.back() == '\n' || options.back() == ' ')) options.pop_back();
    const std::string root = talvotest::freshFolder("plugin-scenario-case-" + c.name);
    const hostrun::Run run = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                              talvotest::shellQuoted(root + "/device") + " --scenario " +
                                              talvotest::shellQuoted(c.input) + " " + options,
                                          root + "/log.txt");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_TRUE(talvotest::logHoldsLinesInOrder(run.log, c.expected, "scenario-" + c.name));
}

INSTANTIATE_TEST_SUITE_P(Springboard, ScenarioCase,
                         ::testing::ValuesIn(talvotest::caseFolders(talvotest::joined(TALVO_TEST_DIR, "/scenarios"), "scenario")),
                         talvotest::caseName);

}  // namespace
