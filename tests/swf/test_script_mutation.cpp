// Replays mutated action buffers, derived from the assembled cases,
// through the interpreter: each must run to an end (possibly a refusal)
// without a crash, a hang or an escaping exception; the sanitizers check
// every byte touched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "as2_test_support.h"
#include "base/swfplayer_log.h"
#include "script/swfplayer_player.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

void discard(bool, const char*) {}

TEST(ScriptMutationReplay, MutatedBuffersRunToAnEnd) {
    std::vector<std::string> originals;
    for (const auto& entry : fs::directory_iterator(AS2_BIN_DIR)) {
        if (entry.path().extension() == ".bin") originals.push_back(swftest::read_file(entry.path().string()));
    }
    ASSERT_GE(originals.size(), 10u);

    const script_limits saved = get_script_limits();
    script_limits limits = saved;
    limits.action_budget = 20000;
    limits.call_depth_limit = 40;
    // The runaway cases among the originals build strings and arrays up
    // to the caps; small caps keep every run short.
    limits.string_limit = 64 << 10;
    limits.array_limit = 4096;
    set_script_limits(limits);
    register_log_callback(discard);

    swftest::mutator m(27);
    int runs = 0;
    for (int round = 0; round < 120; round++) {
        for (const std::string& original : originals) {
            swftest::stage stage;
            stage.add_clip("clip");
            stage.run(m.mutate(original));
            stage.collect();
            runs++;
        }
    }
    register_log_callback(standard_logger);
    set_script_limits(saved);
    EXPECT_GT(runs, 1000);
}

}  // namespace
