// Damaged whole movies: every runtime case movie (timelines, buttons
// with sounds, drawing, loading), mutated many times (flipped, replaced,
// cut, inserted and duplicated bytes), is loaded and played for a few
// frames with a pointer moving over it, the files it loads within reach,
// a sound handler and a recording renderer installed. Then the files the
// loading cases load are damaged instead. Nothing may crash or trip the
// sanitizers; a movie the reader refuses is simply skipped.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime/swfplayer_loading.h"
#include "runtime_test_support.h"
#include "swf_test_support.h"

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

// A few frames with input and drawing; the sound position wanders so
// that stream sounds are now ahead, now behind.
void play(runtimetest::movie_host* host, runtimetest::recording_sound_handler* sounds) {
    for (int f = 1; f <= 4; f++) {
        host->get_root()->notify_mouse_state(f * 37 % 300, f * 53 % 200, f == 2 ? 1 : 0);
        host->get_root()->notify_key_event(13, true);
        sounds->m_position = f * 7919 % 100;
        host->step();
        host->get_root()->display(nullptr);
    }
}

class runtime_mutation : public ::testing::Test {
protected:
    void SetUp() override {
        m_recorder.m_with_coordinates = true;
        m_sounds.m_log = false;
        set_render_handler(&m_recorder);
        set_sound_handler(&m_sounds);
    }
    void TearDown() override {
        set_render_handler(nullptr);
        set_sound_handler(nullptr);
        set_load_roots(array<tu_string>());
    }
    swftest::log_capture m_quiet;
    recording_render_handler m_recorder;
    runtimetest::recording_sound_handler m_sounds;
};

TEST_F(runtime_mutation, DamagedMoviesPlayWithoutHarm) {
    const std::vector<std::string> movies = case_movies();
    ASSERT_FALSE(movies.empty()) << "no case movies were built";
    array<tu_string> roots;
    roots.push_back(runtimetest::case_movie_dir().c_str());
    set_load_roots(roots);
    int played = 0;
    for (size_t m = 0; m < movies.size(); m++) {
        const std::string original = runtimetest::read_file(movies[m]);
        swftest::mutator mutate(static_cast<unsigned>(m + 1));
        for (int round = 0; round < 40; round++) {
            const std::string bytes = mutate.mutate(original);
            runtimetest::movie_host host;
            if (!host.load_bytes(bytes)) continue;
            played++;
            play(&host, &m_sounds);
            m_recorder.m_calls.clear();
            m_quiet.clear();
        }
    }
    // Not a target: the mutations must not all be refused, or nothing ran.
    EXPECT_GT(played, 0);
}

// The loading cases again, whole, with the files they load damaged: a
// loaded movie or image that is broken is refused or shown, never more.
TEST_F(runtime_mutation, DamagedLoadedFilesAreRefusedOrShown) {
    const std::string bin = runtimetest::case_movie_dir();
    const fs::path dir = fs::temp_directory_path() / ("talvo-swf-loaded-" + std::to_string(::getpid()));
    fs::create_directories(dir / "files");
    array<tu_string> roots;
    roots.push_back(dir.string().c_str());
    set_load_roots(roots);
    const char* loaded[] = {"files/picture.jpg", "files/picture", "files/broken.jpg", "files/child.swf"};
    swftest::mutator mutate(7);
    for (int round = 0; round < 60; round++) {
        for (const char* name : loaded) {
            std::ofstream(dir / name, std::ios::binary) << mutate.mutate(runtimetest::read_file(bin + "/" + name));
        }
        for (const char* movie : {"load-image-confined.swf", "load-movie-confined.swf"}) {
            runtimetest::movie_host host;
            ASSERT_TRUE(host.load(bin + "/" + movie)) << movie;
            play(&host, &m_sounds);
            m_recorder.m_calls.clear();
            m_quiet.clear();
        }
    }
    fs::remove_all(dir);
}

}  // namespace
