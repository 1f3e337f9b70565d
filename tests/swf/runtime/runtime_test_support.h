#ifndef TESTS_SWF_RUNTIME_RUNTIME_TEST_SUPPORT_H
#define TESTS_SWF_RUNTIME_RUNTIME_TEST_SUPPORT_H

// A headless host for whole movies: a player with a file opener over
// the real file system, the movie's root made from its definition, and
// a stepped clock that runs exactly one frame per step.

#include <functional>
#include <string>
#include <vector>

#include "base/ref_counted.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_movie_def.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_player.h"

namespace runtimetest {

// Where the build put the assembled case movies.
std::string case_movie_dir();
std::string case_source_dir();
std::string read_file(const std::string& path);

// A stand-in for a shape: a rectangle (pixels) that answers hit tests
// inside it and draws itself as one strip in the colour (id, 0, 0).
class box_def : public swfplayer::character_def {
public:
    box_def(swfplayer::player* p, int id, float x0, float y0, float x1, float y1);
    void display(swfplayer::character* instance) override;
    bool point_test_local(float x, float y) override;
    void get_bound(swfplayer::rect* bound) override { *bound = m_bound; }

private:
    swfplayer::rect m_bound;
};

// What the player asks of a sound output, as "[sound]" log lines (when
// m_log is on). Sounds are numbered from 1 in the order they are made;
// every sound reports the playback position m_position.
class recording_sound_handler : public swfplayer::sound_handler {
public:
    bool m_log = true;
    int m_position = 0;

    int create_sound(void* data, int data_bytes, int sample_count, format_type format, int sample_rate, bool stereo,
                     swfplayer::movie_definition_sub* def) override;
    void append_sound(int handle, void* data, int data_bytes) override;
    void play_sound(swfplayer::as_object* listener, int handle, int loop_count, int sound_type, int start,
                    int end) override;
    void stop_sound(int handle) override;
    void stop_all_sounds() override;
    void delete_sound(int) override {}
    int get_data_size(int handle) override;
    int get_play_position(int) override { return m_position; }

private:
    std::vector<int> m_sizes;
};

class movie_host {
public:
    movie_host();
    ~movie_host();

    // Loads a movie file; false when it was refused. `prepare` runs on the
    // definition before the root is made (to add stand-in characters).
    bool load(const std::string& path,
              const std::function<void(swfplayer::movie_def_impl*)>& prepare = nullptr);
    // Loads bytes (written to a temporary file first).
    bool load_bytes(const std::string& bytes);
    swfplayer::player* get_player() const { return m_player.get(); }
    swfplayer::movie_root* get_root() const { return m_root.get(); }
    // One frame: the root advances by exactly its frame time.
    void step();
    // The display list of the top movie, children in braces:
    // "a@1{b@1} c@3"; unnamed characters show as their id.
    std::string describe_tree() const;

private:
    swfplayer::gc_ptr<swfplayer::player> m_player;
    swfplayer::gc_ptr<swfplayer::movie_definition> m_def;
    swfplayer::gc_ptr<swfplayer::movie_root> m_root;
    std::string m_temp;
};

}  // namespace runtimetest

#endif
