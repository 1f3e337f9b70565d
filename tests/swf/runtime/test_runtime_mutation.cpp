// Damaged whole movies: every runtime case movie, mutated many times
// (flipped, replaced, cut, inserted and duplicated bytes), is loaded and
// played for a few frames with a pointer moving over it and drawn into a
// recording renderer. Nothing may crash or trip the sanitizers; a movie
// the reader refuses is simply skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime_test_support.h"
#include "swf_test_support.h"
#include "swfplayer/runtime/swfplayer_loading.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

std::vector<std::string> case_movies() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(runtimetest::case_movie_dir())) {
        if (entry.path().extension() == ".swf") out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(runtime_mutation, DamagedMoviesPlayWithoutHarm) {
    const std::vector<std::string> movies = case_movies();
    ASSERT_FALSE(movies.empty()) << "no case movies were built";
    swftest::log_capture quiet;
    recording_render_handler recorder;
    int played = 0;
    for (size_t m = 0; m < movies.size(); m++) {
        const std::string original = runtimetest::read_file(movies[m]);
        swftest::mutator mutate(static_cast<unsigned>(m + 1));
        for (int round = 0; round < 40; round++) {
            const std::string bytes = mutate.mutate(original);
            runtimetest::movie_host host;
            if (!host.load_bytes(bytes)) continue;
            played++;
            for (int f = 1; f <= 4; f++) {
                host.get_root()->notify_mouse_state(f * 37 % 300, f * 53 % 200, f == 2 ? 1 : 0);
                host.get_root()->notify_key_event(13, true);
                host.step();
                recorder.m_calls.clear();
                set_render_handler(&recorder);
                host.get_root()->display(nullptr);
                set_render_handler(nullptr);
            }
            quiet.clear();
        }
    }
    // Not a target: the mutations must not all be refused, or nothing ran.
    EXPECT_GT(played, 0);
}

}  // namespace
