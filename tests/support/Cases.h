#ifndef TESTS_SUPPORT_CASES_H
#define TESTS_SUPPORT_CASES_H

// Data-driven tests: each case is a folder holding its input and the
// output expected of it, and one parameterised test runs them all, so a
// new case is a new folder and no new code.
//
//   cases/<name>/<input>       what the harness feeds the system
//   cases/<name>/expected.txt  the text it must produce (a transcript), or
//                              the lines its log must hold in order
//   cases/<name>/expected.png  the picture it must draw (compared as a golden)
//
// A mismatch writes the actual output into the scratch folder; with
// TALVO_UPDATE_GOLDEN=1 the expected files are rewritten instead.
//
//   class SceneCase : public ::testing::TestWithParam<talvotest::Case> {};
//   TEST_P(SceneCase, DrawsItsPicture) { const talvotest::Case& c = GetParam(); ... }
//   INSTANTIATE_TEST_SUITE_P(Scenes, SceneCase,
//       ::testing::ValuesIn(talvotest::caseFolders(talvotest::joined(TALVO_TEST_DIR, "/scenes"), "scene.lua")),
//       talvotest::caseName);

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace talvotest {

struct Case {
    std::string name;      // a test name: letters, digits and underscores
    std::string folder;    // where the case's files are
    std::string input;     // the case's input file
    std::string expected;  // the expected text (the folder's expected.txt, or NAME.expected)

    // A file of the case's folder.
    std::string file(const std::string& leaf) const { return folder + "/" + leaf; }
};

// The sub-folders of root holding a file named input, sorted by name.
std::vector<Case> caseFolders(const std::string& root, const std::string& input);

// Cases kept flat in one folder: NAME<suffix> is the input and
// NAME.expected the expected text, sorted by name.
std::vector<Case> caseFiles(const std::string& root, const std::string& suffix);

// For INSTANTIATE_TEST_SUITE_P: the case's name as the test's name.
std::string caseName(const ::testing::TestParamInfo<Case>& info);

// Compares text with the expected file. A mismatch writes the text as
// <label>.actual into the scratch folder and says where; with
// TALVO_UPDATE_GOLDEN=1 the expected file is rewritten instead.
::testing::AssertionResult matchesExpectedText(const std::string& actual, const std::string& expectedPath,
                                               const std::string& label);

// Whether every line of the expected file (blank lines and lines starting
// with "#" aside) is found in the log, each after the one before: for
// logs that hold far more than a case cares about. A failure names the
// first line not found and writes the log as <label>.log into the
// scratch folder.
::testing::AssertionResult logHoldsLinesInOrder(const std::string& log, const std::string& expectedPath,
                                                const std::string& label);

// gtest prints the case by its name.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

}  // namespace talvotest

#endif
