/*
 * Does its work once, before the tests run: takeTestPart reads the shard variables, lists the
 * registered cases that the current filter admits, gets their costs through caseCosts, has
 * partsOfCases deal out the whole list, and sets the filter to the names dealt to this part. Each
 * process works out the full deal by itself, so the parts complete one another only when their
 * processes see the same cases, filter and table.
 */
#include "TestParts.h"

#include "CheckoutPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace talvotest {

namespace {

// A case that took no measurable time still adds to its part, so that
// the first cases dealt out go to distinct parts.
constexpr double kLeastCost = 0.001;

// The table's column for this build: the sanitizers make some cases many
// times slower than others, so each build balances by its own figures.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCostColumn = 0;
#else
constexpr int kCostColumn = 1;
#endif

// GoogleTest's wildcards: '?' one character, '*' any run of them.
bool patternMatches(const char* pattern, const char* end, const char* name) {
    // A used-up pattern matches only a used-up name, so a match covers the whole name and not just
    // its start.
    if (pattern == end) return *name == '\0';
    // The star first stands for nothing, then takes one character and tries again: in "a*c"
    // against "abbc" it takes both b's before the c matches.
    if (*pattern == '*') return patternMatches(pattern + 1, end, name) || (*name && patternMatches(pattern, end, name + 1));
    if (*name == '\0') return false;
    return (*pattern == '?' || *pattern == *name) && patternMatches(pattern + 1, end, name + 1);
}

bool anyPatternMatches(const std::string& patterns, const std::string& name) {
    size_t from = 0;
    while (true) {
        const size_t colon = patterns.find(':', from);
        // The last pattern has no colon after it and runs to the end of the string.
        const size_t to = colon == std::string::npos ? patterns.size() : colon;
        if (patternMatches(patterns.data() + from, patterns.data() + to, name.c_str())) return true;
        if (colon == std::string::npos) return false;
        from = colon + 1;
    }
}

std::string programName() {
    char self[4096] = {};
    // readlink writes no terminator; the zeroed buffer, with its last byte held back, supplies it.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
    const std::string path(self);
    // Without a slash, rfind gives npos and adding 1 wraps it to 0, which keeps the whole string.
    return path.substr(path.rfind('/') + 1);
}

// A whole number from the environment; -1 when the variable is not set,
// -2 when it is not a whole number from 0 up.
long environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return -1;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    // An empty value and one with trailing characters, such as "4x", both give -2, which
    // takeTestPart refuses; -1 is kept apart because it can mean that no part was asked for.
    return *value != '\0' && *end == '\0' && number >= 0 ? number : -2;
}

}  // namespace

std::vector<int> partsOfCases(const std::vector<double>& seconds, int parts) {
    std::vector<int> part(seconds.size(), 0);
    if (parts < 2) return part;
    std::vector<size_t> known, unknown;
    std::vector<double> knownCosts;
    for (size_t i = 0; i < seconds.size(); ++i) {
        if (seconds[i] < 0) {
            unknown.push_back(i);
        } else {
            known.push_back(i);
            knownCosts.push_back(std::max(seconds[i], kLeastCost));
        }
    }
    // Stable, so cases of equal cost keep their order and the same input gives the same deal in
    // each process.
    std::stable_sort(known.begin(), known.end(), [&](size_t a, size_t b) { return seconds[a] > seconds[b]; });
    double unknownCost = 1;
    if (!knownCosts.empty()) {
        std::sort(knownCosts.begin(), knownCosts.end());
        // For an even number of costs this is the upper of the two middle ones: 1, 2, 3 and 10
        // give index 2, so 3.
        unknownCost = knownCosts[knownCosts.size() / 2];
    }
    std::vector<double> load(size_t(parts), 0);
    std::vector<size_t> count(size_t(parts), 0);
    // Known costs 5, 3, 3 and 1 over two parts: 5 goes to part 0, both 3s go to part 1 (0, then 3,
    // against 5), and 1 goes to part 0 (5 against 6), so both end at 6.
    auto place = [&](size_t i, double cost) {
        size_t best = 0;
        for (size_t p = 1; p < load.size(); ++p)
            if (load[p] < load[best] || (load[p] == load[best] && count[p] < count[best])) best = p;
        part[i] = int(best);
        load[best] += cost;
        ++count[best];
    };
    for (size_t i : known) place(i, std::max(seconds[i], kLeastCost));
    for (size_t i : unknown) place(i, unknownCost);
    return part;
}

bool filterSelects(const std::string& filter, const std::string& fullName) {
    // The first dash ends the positive patterns and everything after it is negative. "-Suite.Slow"
    // leaves the positive side empty, which then becomes "*": all cases but that one.
    const size_t dash = filter.find('-');
    std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
    if (positive.empty()) positive = "*";
    return anyPatternMatches(positive, fullName) && !(!negative.empty() && anyPatternMatches(negative, fullName));
}

std::vector<std::pair<std::string, double>> caseCosts(const std::string& table, const std::string& program) {
    std::vector<std::pair<std::string, double>> costs;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, testCase, column[2];
        // Both columns must be present, whichever one this build reads; a shorter line is skipped.
        if (!(fields >> name >> testCase >> column[0] >> column[1]) || name != program) continue;
        char* end = nullptr;
        const double seconds = std::strtod(column[kCostColumn].c_str(), &end);
        // The whole field must be a number from 0 up. A field such as "-" adds no entry, so the
        // case counts as unknown instead of free.
        if (end != column[kCostColumn].c_str() && *end == '\0' && seconds >= 0) costs.emplace_back(testCase, seconds);
    }
    return costs;
}

bool takeTestPart() {
    const long total = environmentNumber("GTEST_TOTAL_SHARDS");
    const long index = environmentNumber("GTEST_SHARD_INDEX");
    // The runner asks that the file be made by a program that honours the
    // variables.
    if (const char* status = std::getenv("GTEST_SHARD_STATUS_FILE")) {
        if (FILE* made = std::fopen(status, "w")) std::fclose(made);
    }
    // The values needed here were read above, and GoogleTest already holds GTEST_FILTER in its
    // flag. With the shard variables left set, RUN_ALL_TESTS would divide this part's cases a
    // second time.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"})
        unsetenv(name);
    if (total == -1 && index == -1) return true;
    // Setting just one of the two variables ends here too, since the other is still -1.
    if (total < 1 || index < 0 || index >= total) {
        std::fprintf(stderr, "test parts: GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX name no part (a count from 1 up "
                             "and an index below it, both set)\n");
        return false;
    }
    // GoogleTest runs a death test's own case again in a child, whole.
    if (total == 1 || !GTEST_FLAG_GET(internal_run_death_test).empty()) return true;

    const std::string filter = GTEST_FLAG_GET(filter);
    const bool withDisabled = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> names;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            // This filter has no dash, so filterSelects serves as a plain match: the prefix counts
            // at the start of a name or after a slash, as in parameterized names.
            const bool disabled = filterSelects("DISABLED_*:*/DISABLED_*", info.test_suite_name()) ||
                                  filterSelects("DISABLED_*:*/DISABLED_*", info.name());
            if ((withDisabled || !disabled) && filterSelects(filter, name)) names.push_back(name);
        }
    }

    const std::string program = programName();
    const std::string table = inSource("tests/part-costs.txt");
    std::map<std::string, double> known;
    for (const auto& cost : caseCosts(table, program)) known[cost.first] = cost.second;
    std::vector<double> seconds;
    for (const std::string& name : names) seconds.push_back(known.count(name) ? known[name] : -1);
    // The deal covers all selected cases, not just this part's, so that each case falls to exactly
    // one index.
    const std::vector<int> parts = partsOfCases(seconds, int(total));

    std::string mine;
    size_t cases = 0, unknown = 0;
    double cost = 0, whole = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (seconds[i] >= 0) whole += seconds[i];
        if (parts[i] != index) continue;
        mine += (cases++ ? ":" : "") + names[i];
        if (seconds[i] >= 0) cost += seconds[i];
        else ++unknown;
    }
    if (cases == 0) {
        std::fprintf(stderr,
                     "test parts: part %ld of %ld of %s runs none of the %zu cases selected; a part runs at least one "
                     "(a program started by a test inherits no part: it is started without GTEST_TOTAL_SHARDS and "
                     "GTEST_SHARD_INDEX)\n",
                     index + 1, total, program.c_str(), names.size());
        return false;
    }
    std::fprintf(stderr, "test parts: part %ld of %ld runs %zu of %zu cases, %.1f s of %.1f s in %s (%zu not in it)\n",
                 index + 1, total, cases, names.size(), cost, whole, table.c_str(), unknown);
    // The names joined by colons form a filter that holds exactly this part's cases, and
    // RUN_ALL_TESTS then applies it.
    GTEST_FLAG_SET(filter, mine);
    return true;
}

}  // namespace talvotest
