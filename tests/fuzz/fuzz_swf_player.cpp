// SWF movies played, not only read: every input is loaded as a whole
// movie, its root made (which runs frame 0), and it is played for a few
// frames with the pointer moving and pressed and a key going down, each
// frame drawn into a recording renderer, with a sound output that takes
// whatever the movie asks of it. Frame scripts, clip events, button
// actions, ActionScript 3 blocks, timelines, texts and the drawing API
// all run on what the reader let through.
//
// Scripts get a small action budget and call depth, so that a mutated
// loop costs milliseconds; a movie that loads another finds nothing to
// load (no load roots).
#include <cstdint>
#include <string>
#include <vector>

#include "base/base_limits.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_player.h"

namespace {

std::string s_input;

tu_file* open_input(const char*) {
    return new tu_file(tu_file::memory_buffer, static_cast<int>(s_input.size()), s_input.data());
}

void discard(bool, const char*) {}

// Keeps the sizes it was given, as an output would.
class quiet_sound_handler : public swfplayer::sound_handler {
public:
    int create_sound(void*, int data_bytes, int, format_type, int, bool, swfplayer::movie_definition_sub*) override {
        m_sizes.push_back(data_bytes);
        return static_cast<int>(m_sizes.size());
    }
    void append_sound(int handle, void*, int data_bytes) override {
        if (handle >= 1 && handle <= static_cast<int>(m_sizes.size())) m_sizes[handle - 1] += data_bytes;
    }
    void play_sound(swfplayer::as_object*, int, int, int, int, int) override {}
    void stop_sound(int) override {}
    void delete_sound(int) override {}
    int get_data_size(int handle) override {
        return handle >= 1 && handle <= static_cast<int>(m_sizes.size()) ? m_sizes[handle - 1] : 0;
    }
    int get_play_position(int) override { return m_position; }
    int m_position = 0;

private:
    std::vector<int> m_sizes;
};

swfplayer::recording_render_handler s_renderer;
quiet_sound_handler s_sounds;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    swfplayer::register_log_callback(discard);
    swfplayer::base_limits limits = swfplayer::get_base_limits();
    limits.image_byte_limit = 1 << 20;
    limits.inflate_size_limit = 4 << 20;
    swfplayer::set_base_limits(limits);
    swfplayer::script_limits script = swfplayer::get_script_limits();
    script.action_budget = 20000;
    script.call_depth_limit = 40;
    swfplayer::set_script_limits(script);
    swfplayer::register_file_opener_callback(open_input);
    swfplayer::set_render_handler(&s_renderer);
    swfplayer::set_sound_handler(&s_sounds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_input.assign(reinterpret_cast<const char*>(data), size);
    swfplayer::gc_ptr<swfplayer::player> p = TU_GC_NEW(swfplayer::player, ());
    {
        swfplayer::gc_ptr<swfplayer::movie_definition> def = swfplayer::create_movie(p.get(), "input.swf");
        if (def.get() != nullptr && def->is(swfplayer::AS_MOVIE_DEF)) {
            swfplayer::gc_ptr<swfplayer::movie_root> root =
                swfplayer::create_instance(static_cast<swfplayer::movie_def_impl*>(def.get()));
            for (int f = 1; root.get() != nullptr && f <= 6; f++) {
                root->notify_mouse_state(f * 37 % 300, f * 53 % 200, f == 2 || f == 3 ? 1 : 0);
                root->notify_key_event(f == 4 ? 32 : 13, f != 5);
                s_sounds.m_position = f * 7919 % 100;
                root->advance(root->get_frame_time());
                // A movie loaded into the main timeline replaced the root.
                while (root.get() != nullptr && root->get_successor() != nullptr) root = root->get_successor();
                if (root.get() != nullptr) root->display(nullptr);
                s_renderer.m_calls.clear();
            }
        }
    }
    return 0;
}
