/*
 * Converts host time into movie frames and ties one definition to its top clip, viewport and
 * stream sound. advance adds up elapsed time, and once a frame is due calls advanceMovie, either
 * directly or through sync_stream_sound when a stream leads. advanceMovie runs the top clip
 * between the player's garbage calls and does the first-frame work once. create_root builds the
 * root and clip without running anything, and create_instance also executes frame 0. Most playback
 * calls simply go to the top clip and fall back to a neutral result when there is none.
 */
#include "runtime/swfplayer_movie_root.h"

#include <cmath>
#include <cstring>

#include "base/swfplayer_log.h"
#include "base/tu_random.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "runtime/builtins/as_runtime_globals.h"
#include "runtime/swfplayer_button.h"
#include "runtime/swfplayer_edit_text.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_action.h"
#include "script/swfplayer_mutex.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

// Gives null for a null player, for a player without a root, and for a root of another type.
movie_root* movie_root_of(player* p) {
    root* r = p ? p->get_root() : nullptr;
    return dynamic_cast<movie_root*>(r);
}

movie_root::movie_root(player* p, movie_def_impl* def)
    : root(p),
      m_advance_wait_count(0),
      m_def(def),
      m_viewport_x0(0),
      m_viewport_y0(0),
      m_viewport_width(1),
      m_viewport_height(1),
      m_pixel_scale(1.0f),
      m_background_color(0, 0, 0, 255),
      m_mouse_x(0),
      m_mouse_y(0),
      m_mouse_buttons(0),
      m_userdata(nullptr),
      m_on_event_load_called(false),
      m_shift_pressed(false),
      m_time_remainder(1.0f),
      m_frame_time(1.0f),
      m_last_mouse_move(false) {
    TU_ASSERT(m_def.get() != nullptr);
    // The viewport starts at the movie's own size in pixels, replacing the 1 by 1 placeholder from
    // the initialiser list.
    set_display_viewport(0, 0, static_cast<int>(m_def->get_width_pixels()),
                         static_cast<int>(m_def->get_height_pixels()));
    const float rate = m_def->get_frame_rate();
    // A rate of 25 gives 0.04 seconds per frame; zero or a negative rate gives one second.
    // m_time_remainder starts at 1, so with rates of 1 or more the first tick already has a frame
    // due.
    m_frame_time = rate > 0 ? 1.0f / rate : 1.0f;
    set_avm2(m_def->m_is_as3 != 0);
    m_fps_list.push_back(rate);
}

movie_root::~movie_root() {
    character* movie = get_root_movie();
    if (movie) {
        // The set lets the walk remember objects it has visited, since script objects can refer to
        // each other in circles.
        tu_hash<as_object*, bool> visited;
        movie->clear_refs(&visited, nullptr);
    }
}

sprite_instance* movie_root::get_root_sprite() const { return cast_to<sprite_instance>(get_root_movie()); }

// The frame loop.

void movie_root::advance(float delta_time) {
    engine_lock lock;
    // Script run during the tick may release the last outside reference to this root, so it is
    // held until the tick is over.
    gc_ptr<movie_root> hold(this);
    do_mouse_drag();
    m_listener.advance(delta_time);
    m_time_remainder += delta_time;
    // With a frame time of 0.04 and an empty remainder, ticks of 0.016 add up to 0.016, 0.032 and
    // 0.048, so the third one runs a frame and carries 0.008 over. Dragging and listeners above
    // run on every tick, due or not.
    if (m_time_remainder >= m_frame_time) {
        // The device installs no sound handler: the movie keeps its own
        // clock. With one, a stream sound leads the frames.
        if (get_sound_handler() && m_stream.m_id != -1) {
            sync_stream_sound(delta_time);
        } else {
            advanceMovie(static_cast<int>(delta_time));
        }
    }
}

void movie_root::sync_stream_sound(float delta_time) {
    int frames = 0;
    while (m_stream.m_id != -1) {
        sound_handler* handler = get_sound_handler();
        if (handler == nullptr) return;
        // Read again on each pass, because a frame run below can move the block through
        // set_stream_block or end the stream.
        const int start = m_stream.m_start;
        const int end = start + m_stream.m_length;
        const int pos = handler->get_play_position(m_stream.m_id);
        // The sound is within the current block, so one frame is run and the two are in step.
        if (pos >= start && pos <= end) {
            advanceMovie(static_cast<int>(delta_time));
            return;
        }
        if (pos > end) {
            frames++;
            advanceMovie(static_cast<int>(delta_time));
            log_msg("sound_sync[sound ahead][%d][pos=%d,start=%d,end=%d]", frames, pos, start, end);
            // The sound is past the block, so frames run back to back to catch up. The sixth one
            // in a call makes frames exceed 5, and the stream is dropped; later ticks then use the
            // movie's own clock.
            if (frames > 5) {
                log_msg("sound_sync[give up sync sound]");
                stop_stream(m_stream.m_id);
                return;
            }
            continue;
        }
        // The sound has not reached the block, so this tick runs no frame. advanceMovie resets the
        // counter, which means only waits in a row add up: the first is tolerated, the second
        // gives up the stream.
        m_advance_wait_count++;
        log_msg("sound_sync[sound behind][0][pos=%d,start=%d,end=%d][advance_wait_count=%d]", pos, start, end,
                m_advance_wait_count);
        if (m_advance_wait_count > 1) {
            log_msg("sound_sync[sound error][give up sync sound]");
            stop_stream(m_stream.m_id);
        }
        return;
    }
}

void movie_root::advanceMovie(int delta) {
    sprite_instance* movie = get_root_sprite();
    player* p = get_player();
    if (movie == nullptr || p == nullptr) return;
    // The clip and the player are held because frame scripts can replace the movie while both are
    // still needed below.
    gc_ptr<sprite_instance> hold(movie);
    gc_ptr<player> hold_player(p);
    m_advance_wait_count = 0;
    p->begin_frame_budget();
    p->set_as_garbage();
    tu_random::next_random();
    // The flag stays false until the first frame has run. Flash variables are set before the entry
    // script and the first advance, so both can read them.
    if (!m_on_event_load_called) {
        set_flash_vars(p->get_flash_vars());
        run_as3_entry_script(m_def.get(), movie);
    }
    if (p->get_force_realtime_framerate()) {
        // Runs every frame that is due: a remainder of 0.10 with a frame time of 0.04 runs two
        // frames and leaves 0.02.
        while (m_time_remainder >= m_frame_time) {
            movie->advance(m_frame_time);
            m_time_remainder -= m_frame_time;
        }
    } else {
        movie->advance(static_cast<float>(delta));
        // Only one frame runs in this mode and further whole frames are dropped: 0.10 less 0.04 is
        // 0.06, and the modulo by 0.04 leaves 0.02.
        m_time_remainder = static_cast<float>(
            std::fmod(static_cast<double>(m_time_remainder) - m_frame_time, static_cast<double>(m_frame_time)));
    }
    if (!m_on_event_load_called) {
        // Set before the event is raised, so a load handler that leads back into this method does
        // not raise it again.
        m_on_event_load_called = true;
        movie->on_event(event_id(event_id::LOAD));
    }
    // Pairs with set_as_garbage above. It comes after the load event so that the handler's script
    // also falls between the two calls.
    p->clear_garbage();
    p->settle_heap();
}

float movie_root::get_frame_rate() const { return m_def->get_frame_rate(); }

void movie_root::set_frame_rate(float rate) {
    // A rate outside 1 to 120 changes nothing, yet the callback below still runs and reports the
    // rate in force.
    if (rate >= 1 && rate <= 120) {
        m_frame_time = 1.0f / rate;
        m_def->set_frame_rate(rate);
    }
    update_fps_callback cb = get_update_fps_callback();
    if (cb) cb(get_frame_rate());
}

float movie_root::getMaxFPS(float fps) const {
    // With a movie rate of 24 and a list of 24, 30 and 60, asking for 20 gives 24, while asking
    // for 30 gives 60, the highest entry and not the one asked for.
    if (fps < get_frame_rate()) return get_frame_rate();
    float best = 0;
    for (int i = 0; i < m_fps_list.size(); i++) {
        if (m_fps_list[i] > best) best = m_fps_list[i];
    }
    return best;
}

float movie_root::addFPS(float fps) {
    // Duplicates are kept, so a rate added twice has to be removed twice.
    m_fps_list.push_back(fps);
    log_msg("[DYNAMIC FPS] Flash root addFPS: %f", fps);
    return getMaxFPS(fps);
}

float movie_root::removeFPS(float fps) {
    for (int i = 0; i < m_fps_list.size(); i++) {
        // An exact float comparison: the caller has to pass the same value it added. Only the
        // first match goes.
        if (m_fps_list[i] == fps) {
            m_fps_list.remove(i);
            log_msg("[DYNAMIC FPS] Flash root removeFPS: %f", fps);
            break;
        }
    }
    return getMaxFPS(fps);
}

void movie_root::set_stream_sound_id(int id) {
    // The first stream to register leads; others are ignored until stop_stream sets the id back to
    // -1.
    if (m_stream.m_id == -1) m_stream.m_id = id;
}

void movie_root::set_stream_block(int id, int start, int length) {
    // Blocks of a stream that does not lead the frames must not move the position being followed.
    if (id != m_stream.m_id) return;
    m_stream.m_start = start;
    m_stream.m_length = length;
}

void movie_root::stop_stream(int id) {
    if (id == m_stream.m_id) m_stream.m_id = -1;
}

// Drawing.

void movie_root::display(float* mvp) {
    sprite_instance* movie = get_root_sprite();
    // A hidden movie returns before begin_display, so its background is not drawn either.
    if (movie == nullptr || !movie->get_visible()) return;
    gc_ptr<sprite_instance> hold(movie);
    const rect& frame = m_def->get_frame_rect();
    render::begin_display(mvp, m_background_color, m_viewport_x0, m_viewport_y0, m_viewport_width, m_viewport_height,
                          frame.x_min, frame.x_max, frame.y_min, frame.y_max);
    movie->display();
    render::end_display();
}

void movie_root::set_display_viewport(int x0, int y0, int width, int height) {
    m_viewport_x0 = x0;
    m_viewport_y0 = y0;
    m_viewport_width = width;
    m_viewport_height = height;
    const rect& frame = m_def->get_frame_rect();
    // Frame bounds are in twentieths of a pixel. A frame of 11000 by 8000 is 550 by 400 pixels, so
    // a viewport of 1100 by 600 gives scales 2 and 1.5, and the larger one, 2, is kept. An empty
    // side counts as scale 1.
    const float fw = frame.width() / 20.0f;
    const float fh = frame.height() / 20.0f;
    const float sx = fw > 0 ? width / fw : 1.0f;
    const float sy = fh > 0 ? height / fh : 1.0f;
    m_pixel_scale = sx > sy ? sx : sy;
}

void movie_root::get_viewport(int* x0, int* y0, int* width, int* height) const {
    *x0 = m_viewport_x0;
    *y0 = m_viewport_y0;
    *width = m_viewport_width;
    *height = m_viewport_height;
}

void movie_root::set_background_alpha(float alpha) {
    // Rounds to the nearest step and clamps: 0.5 becomes 128, -0.2 becomes 0 and 1.5 becomes 255.
    int a = static_cast<int>(alpha * 255.0f + 0.5f);
    if (!(alpha * 255.0f + 0.5f >= 0)) a = 0;
    m_background_color.a = static_cast<unsigned char>(a < 0 ? 0 : (a > 255 ? 255 : a));
}

// Forwarded to the top movie.

int movie_root::get_current_frame() const {
    sprite_instance* m = get_root_sprite();
    // Without a top clip the result is 0, which is also the index of the first frame.
    return m ? m->get_current_frame() : 0;
}

int movie_root::get_frame_count() const {
    sprite_instance* m = get_root_sprite();
    return m ? m->get_frame_count() : 0;
}

void movie_root::goto_frame(int frame) {
    sprite_instance* m = get_root_sprite();
    if (m) m->goto_frame(frame);
}

bool movie_root::goto_labeled_frame(const char* label) {
    int frame = -1;
    if (m_def->get_labeled_frame(label, &frame)) {
        goto_frame(frame);
        return true;
    }
    // An unknown label leaves the movie where it is, and is logged only when verbose actions are
    // on.
    if (get_verbose_action()) log_error("error: movie_impl::goto_labeled_frame('%s') unknown label\n", label);
    return false;
}

void movie_root::set_play_state(character::play_state s) {
    sprite_instance* m = get_root_sprite();
    if (m) m->set_play_state(s);
}

character::play_state movie_root::get_play_state() const {
    sprite_instance* m = get_root_sprite();
    return m ? m->get_play_state() : character::STOP;
}

void movie_root::set_visible(bool visible) {
    sprite_instance* m = get_root_sprite();
    if (m) m->set_visible(visible);
}

bool movie_root::get_visible() const {
    sprite_instance* m = get_root_sprite();
    return m ? m->get_visible() : false;
}

int movie_root::get_movie_version() const { return m_def->get_version(); }

void movie_root::stop_all_sounds() {
    if (sound_handler* handler = get_sound_handler()) handler->stop_all_sounds();
}
int movie_root::get_movie_width() const { return static_cast<int>(m_def->get_width_pixels()); }
int movie_root::get_movie_height() const { return static_cast<int>(m_def->get_height_pixels()); }
float movie_root::get_movie_fps() const { return m_def->get_frame_rate(); }

void movie_root::set_flash_vars(const tu_string& text) {
    sprite_instance* movie = get_root_sprite();
    if (movie == nullptr) return;
    const char* pos = text.c_str();
    while (*pos) {
        // For "a=1,b=2" the first pass sets a to "1" and moves past the comma, and the second sets
        // b to "2". Values are stored as strings and can't contain a comma. A piece without its
        // own equals sign joins the next name, so "x,y=1" sets a member called "x,y"; at the end
        // of the text it is ignored.
        const char* eq = std::strchr(pos, '=');
        if (eq == nullptr) return;
        const tu_string name(pos, static_cast<int>(eq - pos));
        const char* value_start = eq + 1;
        const char* comma = std::strchr(value_start, ',');
        const char* value_end = comma ? comma : value_start + std::strlen(value_start);
        const tu_string value(value_start, static_cast<int>(value_end - value_start));
        movie->set_member(name, as_value(value));
        if (comma == nullptr) return;
        pos = comma + 1;
    }
}

// Creation.

gc_ptr<movie_root> create_root(movie_def_impl* def) {
    // Also links the button loaders' registration into every host that
    // makes roots (it happens before main; see register_runtime_loaders).
    register_runtime_loaders();
    if (def == nullptr) return nullptr;
    player* p = def->get_player();
    if (p == nullptr) return nullptr;
    // Scripts construct clips through the global MovieClip.
    as_value existing;
    // Registered only when absent, so making another root for the same player keeps the existing
    // global.
    if (!p->get_global()->get_member("MovieClip", &existing)) {
        p->register_builtin_member("MovieClip", as_value(as_global_movieclip_ctor));
    }
    if (!p->get_global()->get_member("TextField", &existing)) {
        p->register_builtin_member("TextField", as_value(as_global_textfield_ctor));
    }
    runtime_globals_init(p);
    gc_ptr<movie_root> r = TU_GC_NEW(movie_root, (p, def));
    // The clip takes the root as an argument, so the root has to exist first; set_root_movie then
    // links the other way. The top clip has no parent and carries the id -1.
    gc_ptr<sprite_instance> movie = TU_GC_NEW(sprite_instance, (p, def, r.get(), nullptr, -1));
    movie->set_member("$version", as_value(get_swfplayer_version()));
    r->set_root_movie(movie.get());
    return r;
}

gc_ptr<movie_root> create_instance(movie_def_impl* def) {
    gc_ptr<movie_root> r = create_root(def);
    sprite_instance* movie = r.get() ? r->get_root_sprite() : nullptr;
    // create_root leaves frame 0 unexecuted; running its tags here fills the clip before the first
    // advance.
    if (movie) movie->execute_frame_tags(0, false);
    return r;
}

void precompute_cached_data(movie_def_impl* def) {
    if (def == nullptr) return;
    // The handler is global, so it has to be put back on both ways out of this function.
    render_handler* saved = get_render_handler();
    set_render_handler(nullptr);
    gc_ptr<movie_root> r = create_instance(def);
    if (r.get() == nullptr) {
        log_error("error: precompute_cached_data can't create instance of movie\n");
        set_render_handler(saved);
        return;
    }
    int kicks = 0;
    // Bounded by the frames a movie can have: a movie that neither ends
    // nor stops must not keep the host here forever.
    for (int step = 0; step < 65536; step++) {
        // Taken before the step, so a lower frame number afterwards shows that the movie jumped
        // back.
        const int last = r->get_current_frame();
        r->advance(0.01f);
        r->display(nullptr);
        if (r->get_current_frame() == def->get_frame_count() - 1) break;
        if (r->get_play_state() == character::STOP) {
            // Jumps past the frame where the step began and resumes play. Ten such kicks in a row
            // continue the loop, and the eleventh ends it.
            r->goto_frame(last + 1);
            r->set_play_state(character::PLAY);
            if (++kicks > 10) break;
        } else if (r->get_current_frame() < last) {
            log_error("loop back; jumping to frame %d\n", last);
            // If a step goes from frame 9 back to 2, play continues at frame 10, so the rest of
            // the timeline is still reached.
            r->goto_frame(last + 1);
        } else {
            // A step without a stop or a jump back starts the count of kicks afresh.
            kicks = 0;
        }
    }
    set_render_handler(saved);
}

}  // namespace swfplayer
