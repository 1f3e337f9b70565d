// Every reader fixture against the dump the reader gives of it: the
// header forms, scrambling, the tag loop's repairs and refusals, every
// bitmap form, sprites, display-list and action tags, video tags, the
// ActionScript 3 blocks and the size caps. TALVO_UPDATE_GOLDEN=1 rewrites
// the expected files after a deliberate change.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/swfplayer_dump.h"
#include "reader_test_support.h"

namespace {

std::vector<std::string> fixture_names() { return readertest::fixture_names(readertest::fixture_dir()); }

class ReaderDump : public ::testing::TestWithParam<std::string> {};

TEST_P(ReaderDump, MatchesExpectedOutput) {
    readertest::reader_env env;
    const std::string name = GetParam() + ".swf";
    const std::string actual = swfplayer::dump_movie(env.get(), name.c_str(), name.c_str());
    const std::string expected_path = std::string(TALVO_TEST_DIR) + "/reader/expected/" + GetParam() + ".txt";
    if (std::getenv("TALVO_UPDATE_GOLDEN")) {
        std::ofstream(expected_path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(readertest::read_file(expected_path), actual) << "fixture " << name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderDump, ::testing::ValuesIn(fixture_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(ReaderDump, EveryFixtureHasAnExpectedOutput) {
    const std::vector<std::string> names = fixture_names();
    ASSERT_GT(names.size(), 40u);
    for (const std::string& n : names) {
        std::ifstream f(std::string(TALVO_TEST_DIR) + "/reader/expected/" + n + ".txt");
        EXPECT_TRUE(f.good()) << n;
    }
}

}  // namespace
