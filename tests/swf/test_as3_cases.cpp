// The ActionScript 3 cases: each folder under tests/swf/as3 holds a source
// for the project's ABC assembler (case.abc), which the build turns into a
// movie, the "[trace]" lines it must give (expected.txt), optionally
// pieces of log lines that must appear (expected-log.txt) and a few lines
// of settings (settings.txt):
//   frames N        frames the host plays (default 1)
//   verbose         the action trace is on while the movie plays
//   limit KEY N     a script limit (call_depth, budget, string, array,
//                   time_ms)
//   script-clock MS the frame budget's clock moves MS at every look
//   root-member N   after playing, traces the root clip's member N
//
// Beside them: the movies the haxe compiler wrote for the reader run until
// their first instruction the interpreter lacks, and damaged blocks and
// damaged method code play without harm.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/swfplayer_log.h"
#include "runtime/runtime_test_support.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_abc.h"
#include "script/swfplayer_avm2.h"
#include "script/swfplayer_player.h"
#include "stepped_script_clock.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

std::vector<std::string> case_names() { return swftest::case_folders(std::string(TALVO_TEST_DIR) + "/as3"); }

std::string movie_of(const std::string& name) { return std::string(AS3_BIN_DIR) + "/" + name + ".swf"; }

std::string strip_newline(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

class as3_case : public ::testing::TestWithParam<std::string> {};

TEST_P(as3_case, TraceMatches) {
    const std::string name = GetParam();
    const std::string dir = std::string(TALVO_TEST_DIR) + "/as3/" + name;
    ASSERT_TRUE(fs::exists(movie_of(name))) << "the case was not assembled";

    const script_limits saved = get_script_limits();
    int frames = 1;
    bool verbose = false;
    std::vector<std::string> root_members;
    std::unique_ptr<swftest::stepped_script_clock> script_clock;
    for (const std::string& line : swftest::text_lines(runtimetest::read_file(dir + "/settings.txt"))) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "frames") {
            words >> frames;
        } else if (key == "verbose") {
            verbose = true;
        } else if (key == "script-clock") {
            double step_ms = 0;
            words >> step_ms;
            script_clock.reset(new swftest::stepped_script_clock(step_ms));
        } else if (key == "root-member") {
            std::string member;
            words >> member;
            root_members.push_back(member);
        } else if (key == "limit") {
            std::string which;
            long long n = 0;
            words >> which >> n;
            script_limits limits = get_script_limits();
            if (which == "call_depth") limits.call_depth_limit = static_cast<int>(n);
            if (which == "budget") limits.action_budget = n;
            if (which == "string") limits.string_limit = n;
            if (which == "array") limits.array_limit = n;
            if (which == "time_ms") limits.frame_time_ms = n;
            set_script_limits(limits);
        } else {
            FAIL() << "unknown setting " << line;
        }
    }

    swftest::log_capture log;
    {
        runtimetest::movie_host host;
        ASSERT_TRUE(host.load(movie_of(name)));
        set_verbose_action(verbose);
        for (int f = 0; f < frames; f++) host.step();
        set_verbose_action(false);
        for (const std::string& member : root_members) {
            as_value v;
            const bool found = host.get_root()->get_root_sprite()->get_member(member.c_str(), &v);
            log_msg("[trace] root.%s %s\n", member.c_str(), found ? v.to_xstring() : "(none)");
        }
    }
    set_script_limits(saved);
    script_clock.reset();

    std::vector<std::string> traces;
    std::string all_log;
    for (const swftest::log_line& l : log.lines()) {
        const std::string text = strip_newline(l.text);
        if (text.rfind("[trace] ", 0) == 0) traces.push_back(text);
        all_log += text + "\n";
    }
    const std::vector<std::string> expected = swftest::text_lines(runtimetest::read_file(dir + "/expected.txt"));
    EXPECT_EQ(expected, traces) << "log:\n" << all_log;
    for (const std::string& piece : swftest::text_lines(runtimetest::read_file(dir + "/expected-log.txt"))) {
        EXPECT_NE(all_log.find(piece), std::string::npos) << "missing log text: " << piece << "\nlog:\n" << all_log;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, as3_case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return swftest::case_test_name(info.param);
                         });

// The compiler's movies use far more of the instruction set than the
// interpreter knows: each runs until an instruction it lacks, which is
// logged, and the host plays on.
TEST(as3_haxe, CompiledMoviesStopAtTheirFirstUnknownInstruction) {
    for (const char* movie : {"haxe-plain", "haxe-trace", "haxe-classes"}) {
        SCOPED_TRACE(movie);
        swftest::log_capture log;
        runtimetest::movie_host host;
        ASSERT_TRUE(host.load(std::string(TALVO_TEST_DIR) + "/reader/fixtures/" + movie + ".swf"));
        for (int f = 0; f < 3; f++) host.step();
        EXPECT_TRUE(log.contains("TODO opcode 0x"));
        ASSERT_NE(host.get_root(), nullptr);
        EXPECT_NE(host.get_root()->get_root_sprite(), nullptr);
    }
}

// Damaged movies: every case movie, mutated as a file, and every case's
// method code, mutated in memory after a clean load (so that the reader's
// checks do not keep the damage away from the interpreter).
TEST(as3_mutation, DamagedBlocksAndCodePlayWithoutHarm) {
    swftest::log_capture quiet;
    int played = 0;
    const std::vector<std::string> names = case_names();
    ASSERT_FALSE(names.empty());
    for (size_t c = 0; c < names.size(); c++) {
        const std::string original = runtimetest::read_file(movie_of(names[c]));
        swftest::mutator mutate(static_cast<unsigned>(c + 101));
        for (int round = 0; round < 30; round++) {
            runtimetest::movie_host host;
            if (!host.load_bytes(mutate.mutate(original))) continue;
            played++;
            for (int f = 0; f < 3; f++) host.step();
            quiet.clear();
        }
        for (int round = 0; round < 30; round++) {
            runtimetest::movie_host host;
            if (!host.load(movie_of(names[c]))) continue;
            abc_def* abc = host.get_root()->get_movie_def()->get_abc();
            if (abc == nullptr) continue;
            for (int m = 0; m < abc->m_method.size(); m++) {
                membuf& code = abc->m_method[m]->m_code;
                const std::string damaged =
                    mutate.mutate(std::string(static_cast<const char*>(code.data()), code.size()));
                code.resize(static_cast<int>(damaged.size()));
                if (!damaged.empty()) std::copy(damaged.begin(), damaged.end(), static_cast<char*>(code.data()));
            }
            played++;
            for (int f = 0; f < 3; f++) host.step();
            quiet.clear();
        }
    }
    // Not a target: the mutations must not all be refused, or nothing ran.
    EXPECT_GT(played, 0);
}

}  // namespace
