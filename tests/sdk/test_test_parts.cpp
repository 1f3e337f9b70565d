// A test program run in parts: the cases dealt out by their cost, and a
// program a case starts runs its own cases whole.
#include "ProgramRun.h"
#include "TestParts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string self() {
    char path[4096] = {};
    EXPECT_GT(readlink("/proc/self/exe", path, sizeof path - 1), 0);
    return path;
}

// Sets the variables of a part in this process for the life of the
// object, as if the test main had left them for the cases to pass on.
struct PartVariables {
    PartVariables(const char* total, const char* index) {
        setenv("GTEST_TOTAL_SHARDS", total, 1);
        setenv("GTEST_SHARD_INDEX", index, 1);
    }
    ~PartVariables() {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};

std::string partsOf(const std::vector<double>& seconds, int parts) {
    std::string out;
    for (int part : talvotest::partsOfCases(seconds, parts)) out += char('1' + part);
    return out;
}

}  // namespace

// Known cases go longest first to the part that costs least so far;
// cases not in the table follow in their order, each as the median known
// case; with as many cases as parts each part gets one, even at no cost.
TEST(TestParts, CasesAreDealtOutByTheirCost) {
    struct Row {
        const char* what;
        std::vector<double> seconds;
        int parts;
        const char* expected;  // the part of each case, from 1
    } rows[] = {
        {"two slow cases apart, the quick ones beside the lighter", {40, 1, 1, 1, 38, 1}, 2, "122122"},
        {"no figures: by index", {-1, -1, -1, -1, -1}, 2, "12121"},
        {"no figures, three parts", {-1, -1, -1, -1}, 3, "1231"},
        {"a new case goes where least is", {10, 4, 4, -1}, 2, "1222"},
        {"a new case costs the median, not nothing", {3, 1, -1, -1}, 2, "1221"},
        {"free cases still spread", {0, 0, 0}, 3, "123"},
        {"one part runs them all", {5, 1, -1}, 1, "111"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(partsOf(row.seconds, row.parts), row.expected) << row.what;
    }
    // A hundred cases of uneven cost over three parts: every case in a
    // part, and no part more than the dearest case above another.
    std::vector<double> seconds;
    for (int i = 0; i < 100; ++i) seconds.push_back(i % 7 == 0 ? 9.0 + i % 5 : 0.1 * (i % 11));
    const std::vector<int> parts = talvotest::partsOfCases(seconds, 3);
    std::vector<double> load(3, 0);
    for (size_t i = 0; i < seconds.size(); ++i) {
        ASSERT_GE(parts[i], 0);
        ASSERT_LT(parts[i], 3);
        load[size_t(parts[i])] += seconds[i];
    }
    const auto range = std::minmax_element(load.begin(), load.end());
    EXPECT_LE(*range.second - *range.first, 13.0) << load[0] << " " << load[1] << " " << load[2];
}

// The filter is read as the test framework reads it, so that a part is
// dealt out of the cases the run selects.
TEST(TestParts, FiltersSelectAsTheFrameworkDoes) {
    struct Row {
        const char* filter;
        const char* name;
        bool selected;
    } rows[] = {
        {"", "Suite.Case", true},
        {"*", "Suite.Case", true},
        {"Suite.*", "Suite.Case", true},
        {"Suite.*", "Other.Case", false},
        {"Other.*:Suite.Case", "Suite.Case", true},
        {"Suite.Cas?", "Suite.Case", true},
        {"Suite.Cas?", "Suite.Cases", false},
        {"-Suite.Case", "Suite.Case", false},
        {"-Suite.Case", "Suite.Other", true},
        {"Suite.*-Suite.Slow*:Other.*", "Suite.SlowOne", false},
        {"Rows/Table.Case/*", "Rows/Table.Case/3", true},
        {"Rows/Table.Case/*", "Rows/Table.Case", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(talvotest::filterSelects(row.filter, row.name), row.selected) << row.filter << " " << row.name;
    }
}

// The table's column of this build; rows of other programs, malformed
// rows and unknown figures are left out.
TEST(TestParts, TheTableGivesThisBuildsColumn) {
    const std::string table = talvotest::scratchPath("part-costs.txt");
    ASSERT_TRUE(talvotest::writeAll(table,
                                    "# program case sanitizer release\n"
                                    "prog Suite.A 12.5 1.25\n"
                                    "prog Suite.B - 2\n"
                                    "prog Suite.C 3\n"
                                    "other Suite.A 7 7\n"
                                    "prog Rows/T.Case/0 4 0.5\n"));
    const auto costs = talvotest::caseCosts(table, "prog");
#if defined(__SANITIZE_ADDRESS__)
    const std::vector<std::pair<std::string, double>> expected = {{"Suite.A", 12.5}, {"Rows/T.Case/0", 4}};
#else
    const std::vector<std::pair<std::string, double>> expected = {{"Suite.A", 1.25}, {"Suite.B", 2}, {"Rows/T.Case/0", 0.5}};
#endif
    EXPECT_EQ(costs, expected);
}

// Run by the test below in a program of its own: says whether it sees a
// part's variables.
TEST(TestParts, DISABLED_RunAsAChild) {
    std::printf("[child] ran; part variables %s\n",
                std::getenv("GTEST_TOTAL_SHARDS") || std::getenv("GTEST_SHARD_INDEX") ? "seen" : "not seen");
}

// A case of part 2 of 2 runs this program again for one case: the child
// runs it (the variables are not passed on, by the test main nor by the
// helpers that start programs), and sees no part's variables itself. A
// child given them all the same runs the case in part 1 and, in part 2,
// where its one case is not, fails saying so instead of passing empty.
TEST(TestParts, AProgramACaseStartsRunsItsCases) {
    const std::string command = talvotest::shellQuoted(self()) +
                                " --gtest_also_run_disabled_tests --gtest_filter=TestParts.DISABLED_RunAsAChild";
    const std::string log = talvotest::scratchPath("test-parts-child.txt");
    {
        PartVariables part("2", "1");
        const talvotest::Run run = talvotest::runProgram(command, log);
        EXPECT_TRUE(run.exitedWith(0)) << run.log;
        EXPECT_NE(run.log.find("[child] ran; part variables not seen"), std::string::npos) << run.log;

        talvotest::BackgroundRun background(command, log + ".background");
        EXPECT_EQ(background.waitForExit(60), 0) << background.output();
        EXPECT_NE(background.output().find("[child] ran; part variables not seen"), std::string::npos)
            << background.output();
    }
    struct Row {
        const char* index;
        int exitCode;
        const char* shown;
    } rows[] = {
        {"0", 0, "[child] ran; part variables not seen"},
        {"1", 1, "part 2 of 2 of sdk_test_support_tests runs none of the 1 cases selected"},
    };
    for (const Row& row : rows) {
        const talvotest::Run run = talvotest::runProgram(
            std::string("env GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=") + row.index + " " + command, log);
        EXPECT_TRUE(run.exitedWith(row.exitCode)) << run.log;
        EXPECT_NE(run.log.find(row.shown), std::string::npos) << run.log;
    }
}
