// Every content fixture (shapes, morphs, fonts, sounds, and the malformed
// variants that must be refused) against the dump the reader gives of it:
// the definitions as read and the recorded drawing of each shape.
// TALVO_UPDATE_GOLDEN=1 rewrites the expected files after a deliberate
// change; tools/swf-writer/make_shape_fixtures.py writes the fixtures.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/swfplayer_dump.h"
#include "reader_test_support.h"

namespace {

std::string shape_dir() { return std::string(TALVO_TEST_DIR) + "/shapes"; }

std::vector<std::string> fixture_names() { return readertest::fixture_names(shape_dir() + "/fixtures"); }

class ContentDump : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentDump, MatchesExpectedOutput) {
    readertest::reader_env env;
    const std::string name = GetParam() + ".swf";
    // Through the in-memory opener, so that the log names the file alone.
    readertest::set_memory_file(name, readertest::read_file(shape_dir() + "/fixtures/" + name));
    const std::string actual = swfplayer::dump_movie(env.get(), name.c_str(), name.c_str());
    const std::string expected_path = shape_dir() + "/expected/" + GetParam() + ".txt";
    if (std::getenv("TALVO_UPDATE_GOLDEN")) {
        std::ofstream(expected_path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(readertest::read_file(expected_path), actual) << "fixture " << name;
    // Malformed content refuses the movie; everything else loads.
    const bool refused = actual.find("result: refused") != std::string::npos;
    EXPECT_EQ(GetParam().compare(0, 4, "bad-") == 0, refused) << name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ContentDump, ::testing::ValuesIn(fixture_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(ContentDump, EveryFixtureHasAnExpectedOutput) {
    const std::vector<std::string> names = fixture_names();
    ASSERT_GT(names.size(), 10u);
    for (const std::string& n : names) {
        std::ifstream f(shape_dir() + "/expected/" + n + ".txt");
        EXPECT_TRUE(f.good()) << n;
    }
}

}  // namespace
