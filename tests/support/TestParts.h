#ifndef TESTS_SUPPORT_TESTPARTS_H
#define TESTS_SUPPORT_TESTPARTS_H

// A test program run as several CTest tests, each a part of its cases.
//
// CTest asks a program for a part with GoogleTest's shard variables
// (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), as any runner of GoogleTest
// programs may. GoogleTest alone would deal the cases out by their index,
// so that one part of a program could take seconds and another most of a
// minute; the test main deals them out by what each case costs instead,
// as the committed table tests/part-costs.txt says (tools/test-parts
// costs writes it), so the parts end close together. The table is read,
// never measured at run time: every machine runs the same cases in the
// same part. A case the table does not know yet still runs, in one part.
//
// The variables name this process's part and no other's: the main takes
// them out of the environment before any case runs, so that a program a
// case starts (this program again with a filter of one case, to run a
// host that must end itself) runs its cases whole instead of a part of
// them. A part that would run no case fails, naming the variables.

#include <string>
#include <vector>

namespace talvotest {

// The part (0 to parts - 1) of each case, given what each costs in
// seconds (negative: not in the table). The cases of known cost go
// longest first, each to the part that costs least so far (the one with
// fewer cases, then the first, on a tie); then the others, in their
// order, each as if it cost the median of the known ones. With n cases or
// more, each of n parts gets at least one.
std::vector<int> partsOfCases(const std::vector<double>& seconds, int parts);

// Whether a GoogleTest filter ("Suite.*:Other.Case-Suite.Slow") selects
// the case whose full name is "Suite.Case", as GoogleTest decides it.
bool filterSelects(const std::string& filter, const std::string& fullName);

// The table's seconds for each case of a program ("Suite.Case"), from
// the column of this build (sanitizers or not); cases it has no figure
// for are left out.
std::vector<std::pair<std::string, double>> caseCosts(const std::string& table, const std::string& program);

// Run by every test main between InitGoogleTest and RUN_ALL_TESTS. Takes
// the shard variables and GTEST_FILTER out of the environment and, when
// the variables ask for a part of several, narrows the filter to that
// part's cases. False, after a line on the error output that says why,
// when the variables are malformed or the part would run no case.
bool takeTestPart();

}  // namespace talvotest

#endif
