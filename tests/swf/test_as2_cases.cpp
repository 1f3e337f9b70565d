// The data-driven script cases: each folder under tests/swf/as2 holds a
// source for the assembler (case.as2), the output it must give
// (expected.txt: the "[trace]", "[lua]" and "[host]" lines in order),
// optionally pieces of log lines that must appear (expected-log.txt) and
// a few lines of settings (settings.txt):
//   clip NAME            a child clip of the root movie
//   lua-return TEXT      what the host's Lua handler answers
//   limit KEY N          a script limit (call_depth, budget, walk, path,
//                        string, array, time_ms)
//   script-clock MS      the frame budget's clock moves MS at every look
//   run-again            runs the buffer a second time
//   host-call NAME ARG   after the run, the host calls a registered function
//   collect              after the run, one collection cycle; logs the heap size
//   heap                 logs the heap size
//   kill-this NAME       drops the root member NAME (the object a callback was registered on)
//   fscommand            the host hears fscommand calls ("[host] fscommand COMMAND ARG")
//   content-size         after the run, "[host] content_size W H" as setParam left it
//   clock SECONDS        the calendar clock stands at that time (seconds since the epoch)
//   tz NAME              the local time zone during the run

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "as2_test_support.h"
#include "base/swfplayer_log.h"
#include "base/tu_timer.h"
#include "script/swfplayer_object.h"
#include "stepped_script_clock.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

std::string describe(const as_value& v, int depth = 0) {
    as_object* obj = v.to_object();
    if (obj == nullptr || v.is_function() || depth > 2) return v.to_string();
    std::vector<std::string> parts;
    for (stringi_hash<as_value>::iterator it = obj->members().begin(); it != obj->members().end(); ++it) {
        if (!it->second.is_enum()) continue;
        parts.push_back(std::string(it->first.c_str()) + "=" + describe(it->second, depth + 1));
    }
    std::sort(parts.begin(), parts.end());
    std::string out = "{";
    for (size_t i = 0; i < parts.size(); i++) out += (i ? "," : "") + parts[i];
    return out + "}";
}

time_t s_fixed_clock = 0;
time_t fixed_clock() { return s_fixed_clock; }

// The local time zone of one case, put back afterwards.
class zone_override {
public:
    void set(const std::string& zone) {
        if (!m_active) {
            const char* old = std::getenv("TZ");
            m_had_old = old != nullptr;
            if (old) m_old = old;
            m_active = true;
        }
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~zone_override() {
        if (!m_active) return;
        if (m_had_old) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_active = false;
    bool m_had_old = false;
    std::string m_old;
};

struct host_state {
    std::string lua_return;
    bool has_return = false;
};

as_value host_lua(void* data, const char* key, as_value value) {
    host_state* state = static_cast<host_state*>(data);
    log_msg("[lua] %s %s\n", key, describe(value).c_str());
    if (!state->has_return) return as_value();
    return as_value(state->lua_return.c_str());
}

void host_fscommand(character*, const char* command, const char* arg) {
    log_msg("[host] fscommand %s %s\n", command, arg);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::string strip_newline(std::string s) {
    while (!s.empty() && (s.back() == '\n')) s.pop_back();
    return s;
}

std::vector<std::string> case_names() { return swftest::case_folders(std::string(TALVO_TEST_DIR) + "/as2"); }

class as2_case : public ::testing::TestWithParam<std::string> {};

TEST_P(as2_case, TraceMatches) {
    const std::string name = GetParam();
    const std::string dir = std::string(TALVO_TEST_DIR) + "/as2/" + name;
    const std::string bytes = swftest::read_file(std::string(AS2_BIN_DIR) + "/" + name + ".bin");
    ASSERT_FALSE(bytes.empty()) << "the case was not assembled";

    const script_limits saved = get_script_limits();
    swftest::log_capture log;
    zone_override zone;
    {
        swftest::stage stage;
        host_state host;
        stage.get_player()->register_lua_callback(host_lua, &host);
        bool run_again = false;
        // The frame's script time stands still unless the case moves it:
        // no case's output may depend on how fast the machine runs it.
        std::unique_ptr<swftest::stepped_script_clock> script_clock(new swftest::stepped_script_clock(0));
        std::vector<std::vector<std::string> > after;
        for (const std::string& line : lines_of(swftest::read_file(dir + "/settings.txt"))) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "clip") {
                std::string clip;
                words >> clip;
                stage.add_clip(clip.c_str());
            } else if (key == "lua-return") {
                std::getline(words >> std::ws, host.lua_return);
                host.has_return = true;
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
                if (which == "walk") limits.walk_depth_limit = static_cast<int>(n);
                if (which == "path") limits.target_path_limit = static_cast<int>(n);
                set_script_limits(limits);
            } else if (key == "clock") {
                long long seconds = 0;
                words >> seconds;
                s_fixed_clock = static_cast<time_t>(seconds);
                tu_timer::set_systime_source(fixed_clock);
            } else if (key == "tz") {
                std::string name;
                words >> name;
                zone.set(name);
            } else if (key == "fscommand") {
                register_fscommand_callback(host_fscommand);
            } else if (key == "script-clock") {
                double step_ms = 0;
                words >> step_ms;
                script_clock.reset();  // the old one clears the clock as it goes
                script_clock.reset(new swftest::stepped_script_clock(step_ms));
            } else if (key == "run-again") {
                run_again = true;
            } else {
                std::vector<std::string> step{key};
                std::string w;
                while (words >> w) step.push_back(w);
                after.push_back(step);
            }
        }
        stage.run(bytes);
        if (run_again) stage.run(bytes);
        for (const std::vector<std::string>& step : after) {
            if (step[0] == "host-call") {
                as_value result;
                const bool called =
                    stage.get_player()->call_registered_function(step[1].c_str(), as_value(step[2].c_str()), &result);
                log_msg("[host] %s %s %s\n", step[1].c_str(), called ? "called" : "not-called",
                        describe(result).c_str());
            } else if (step[0] == "collect") {
                stage.collect();
                log_msg("[host] heap %d\n", stage.get_player()->heap_size());
            } else if (step[0] == "content-size") {
                log_msg("[host] content_size %g %g\n", stage.get_player()->m_content_width,
                        stage.get_player()->m_content_height);
            } else if (step[0] == "heap") {
                log_msg("[host] heap %d\n", stage.get_player()->heap_size());
            } else if (step[0] == "kill-this") {
                stage.movie()->members().erase(step[1].c_str());
                // Slots above the stack's top keep their last values: scrub them too.
                vm_stack& slots = stage.env()->m_stack;
                for (int i = 0; i < slots.allocated(); i++) slots.slot(i).set_undefined();
                log_msg("[host] dropped %s\n", step[1].c_str());
            }
        }
    }
    set_script_limits(saved);
    register_fscommand_callback(nullptr);
    tu_timer::set_systime_source(nullptr);

    std::vector<std::string> outputs;
    std::vector<std::string> others;
    for (const swftest::log_line& l : log.lines()) {
        const std::string text = strip_newline(l.text);
        if (text.rfind("[trace] ", 0) == 0 || text.rfind("[lua] ", 0) == 0 || text.rfind("[host] ", 0) == 0) {
            outputs.push_back(text);
        } else {
            others.push_back(text);
        }
    }
    const std::vector<std::string> expected = lines_of(swftest::read_file(dir + "/expected.txt"));
    std::string all_log;
    for (const std::string& o : others) all_log += o + "\n";
    EXPECT_EQ(expected, outputs) << "other log lines:\n" << all_log;
    for (const std::string& piece : lines_of(swftest::read_file(dir + "/expected-log.txt"))) {
        EXPECT_NE(all_log.find(piece), std::string::npos) << "missing log text: " << piece << "\nlog:\n" << all_log;
    }
}

// With the trace on, every run reads its byte code record by record: the
// cases that need no host settings give the same output that way.
TEST_P(as2_case, TraceMatchesWithTheActionTraceOn) {
    const std::string name = GetParam();
    const std::string dir = std::string(TALVO_TEST_DIR) + "/as2/" + name;
    if (!swftest::read_file(dir + "/settings.txt").empty()) GTEST_SKIP() << "the case needs host settings";
    const std::string bytes = swftest::read_file(std::string(AS2_BIN_DIR) + "/" + name + ".bin");
    ASSERT_FALSE(bytes.empty()) << "the case was not assembled";
    // The trace's lines take time: the frame's time budget is not what
    // this compares.
    const script_limits saved = get_script_limits();
    script_limits limits = saved;
    limits.frame_time_ms = 3600 * 1000;
    set_script_limits(limits);
    std::vector<std::string> outputs;
    {
        swftest::log_capture log;
        set_verbose_action(true);
        {
            swftest::stage stage;
            stage.run(bytes);
        }
        set_verbose_action(false);
        for (const swftest::log_line& l : log.lines()) {
            const std::string text = strip_newline(l.text);
            if (text.rfind("[trace] ", 0) == 0) outputs.push_back(text);
        }
    }
    set_script_limits(saved);
    EXPECT_EQ(lines_of(swftest::read_file(dir + "/expected.txt")), outputs);
}

// Runs one action buffer twice on a fresh stage, each run with a fresh
// frame budget, so that the second run starts decoded; `after` looks at
// the stage after each run.
template <class After>
void run_twice(const std::string& bytes, After after) {
    swftest::stage stage;
    action_buffer ab;
    ab.read_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    for (int run = 0; run < 2; run++) {
        stage.get_player()->begin_frame_budget();
        ab.execute(stage.env());
        after(stage, run);
    }
}

// A loop stopped by the frame's budget stops at the same action whether
// its records are decoded or read from the bytes (the trace on).
TEST(DecodedRuns, TheBudgetStopsAtTheSameAction) {
    const std::string bytes = swftest::read_file(std::string(SCRIPT_FIXTURE_DIR) + "/spin-counter.bin");
    ASSERT_FALSE(bytes.empty());
    const script_limits saved = get_script_limits();
    struct row {
        bool trace;
        long long budget;
        double turns;  // two actions, then five per turn: the set of turn n+1 is refused
    } rows[] = {{false, 1000, 199}, {true, 1000, 199}, {false, 1002, 200}, {true, 1002, 200},
                {false, 7, 1}, {true, 7, 1}};
    for (const row& r : rows) {
        script_limits limits = saved;
        limits.action_budget = r.budget;
        set_script_limits(limits);
        swftest::log_capture log;
        set_verbose_action(r.trace);
        double turns = -1;
        run_twice(bytes, [&](swftest::stage& stage, int run) {
            as_value n;
            stage.movie()->get_member("n", &n);
            turns = n.to_number();
            EXPECT_EQ(r.turns, turns) << "budget " << r.budget << (r.trace ? ", traced" : "") << ", run " << run;
        });
        set_verbose_action(false);
        EXPECT_TRUE(log.contains("more than " + std::to_string(r.budget) + " actions in one frame"));
    }
    set_script_limits(saved);
}

// Straight runs of decoded records are counted at their start: a budget
// that ends anywhere in a turn of a register loop (statements, a string
// register, a call, a loop test, a counter compared on the stack) stops
// at the same action as counting one by one with the trace on.
TEST(DecodedRuns, RegisterLoopsStopAtTheSameAction) {
    for (const char* fixture : {"register-spin", "register-count"}) {
        SCOPED_TRACE(fixture);
        const std::string bytes = swftest::read_file(std::string(SCRIPT_FIXTURE_DIR) + "/" + fixture + ".bin");
        ASSERT_FALSE(bytes.empty());
        const script_limits saved = get_script_limits();
        // Two turns and more, from within the first turn on.
        for (long long budget = 30; budget <= 90; budget++) {
            script_limits limits = saved;
            limits.action_budget = budget;
            set_script_limits(limits);
            std::string traced[2];
            for (bool trace : {true, false}) {
                swftest::log_capture log;
                set_verbose_action(trace);
                run_twice(bytes, [&](swftest::stage& stage, int run) {
                    std::string registers;
                    for (int r = 0; r < 4; r++) {
                        registers += std::string(stage.env()->m_global_register[r].to_string()) + " ";
                    }
                    if (trace) {
                        traced[run] = registers;
                    } else {
                        EXPECT_EQ(traced[run], registers) << "budget " << budget << ", run " << run;
                    }
                });
                set_verbose_action(false);
                EXPECT_TRUE(log.contains("more than " + std::to_string(budget) + " actions in one frame"));
            }
            EXPECT_NE("0", traced[1].substr(0, 1)) << "budget " << budget << ": the loop turned";
        }
        set_script_limits(saved);
    }
}

// An action that copies, walks or hashes a long string costs as much as
// thousands of others: the clock is looked at after it, so that a loop of
// such actions stops at the frame's time budget after as many looks as
// the budget has steps, not after thousands of them per look.
TEST(TimeBudget, WorkOnALongStringLooksAtTheClock) {
    const script_limits saved = get_script_limits();
    script_limits limits = saved;
    limits.action_budget = 1000000000;
    limits.frame_time_ms = 40;
    set_script_limits(limits);
    for (const char* fixture : {"large-copy-spin", "large-call-spin", "large-member-spin"}) {
        SCOPED_TRACE(fixture);
        const std::string bytes = swftest::read_file(std::string(SCRIPT_FIXTURE_DIR) + "/" + fixture + ".bin");
        ASSERT_FALSE(bytes.empty());
        swftest::stepped_script_clock clock(1);
        swftest::log_capture log;
        swftest::stage stage;
        stage.run(bytes);
        EXPECT_TRUE(log.contains("more than 40 ms of script time in one frame"));
        const double turns = stage.env()->m_global_register[0].to_number();
        EXPECT_GT(turns, 0);
        EXPECT_LT(turns, 100);
    }
    set_script_limits(saved);
}

INSTANTIATE_TEST_SUITE_P(cases, as2_case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
