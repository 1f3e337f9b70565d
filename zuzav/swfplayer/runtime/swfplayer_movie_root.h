#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_MOVIE_ROOT_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_MOVIE_ROOT_H

// One playing movie file: its definition, its top movie clip, and the
// place where host time becomes movie frames. Timers, the mouse, focus,
// drag and frame-rate changes meet here. The script machine sees the
// root through its base class; the engine node drives this one with
// advance, display and notify_mouse_state.

#include "base/container.h"
#include "reader/swfplayer_types.h"
#include "runtime/swfplayer_display_character.h"
#include "script/swfplayer_listener.h"
#include "script/swfplayer_root.h"

namespace swfplayer {

class movie_def_impl;
class sprite_instance;

class movie_root : public root {
public:
    struct sound_stream {
        int m_id;
        int m_start;
        int m_length;
        sound_stream() : m_id(-1), m_start(0), m_length(0) {}
    };
    // The mouse state machine of the button logic (also the root's own
    // press tracking for focus and clip handlers).
    struct mouse_button_state {
        tu_weak_ptr<character> m_active_entity;
        tu_weak_ptr<character> m_topmost_entity;
        bool m_mouse_button_state_last;
        bool m_mouse_button_state_current;
        bool m_mouse_inside_entity_last;
        mouse_button_state()
            : m_mouse_button_state_last(false), m_mouse_button_state_current(false), m_mouse_inside_entity_last(false) {}
    };

    movie_root(player* player, movie_def_impl* def);
    ~movie_root() override;

    movie_def_impl* get_movie_def() const { return m_def.get(); }
    sprite_instance* get_root_sprite() const;

    // The frame loop.
    void advance(float delta_time);
    void advanceMovie(int delta);
    float get_frame_rate() const;
    void set_frame_rate(float rate);
    float addFPS(float fps);
    float removeFPS(float fps);
    float getMaxFPS(float fps) const;
    float get_time_remainder() const { return m_time_remainder; }
    float get_frame_time() const { return m_frame_time; }
    void set_stream_sound_id(int id);
    void set_stream_block(int id, int start, int length);
    void stop_stream(int id);
    int get_stream_sound_id() const { return m_stream.m_id; }
    // With a sound handler and a stream playing: frames follow the
    // stream's position (up to 6 in one tick to catch up, none while the
    // sound is behind); gives up and plays on its own clock when the two
    // drift apart.
    void sync_stream_sound(float delta_time);

    // Drawing.
    void display(float* mvp);
    void set_display_viewport(int x0, int y0, int width, int height);
    float get_pixel_scale() const { return m_pixel_scale; }
    void get_viewport(int* x0, int* y0, int* width, int* height) const;
    void set_background_color(const rgba& color) { m_background_color = color; }
    void set_background_alpha(float alpha);
    float get_background_alpha() const { return m_background_color.a / 255.0f; }

    // Forwarded to the top movie.
    int get_current_frame() const;
    int get_frame_count() const;
    void goto_frame(int frame);
    bool goto_labeled_frame(const char* label);
    void set_play_state(character::play_state s);
    character::play_state get_play_state() const;
    void set_play_run() { set_play_state(character::PLAY); }
    void set_play_stop() { set_play_state(character::STOP); }
    void set_visible(bool visible);
    bool get_visible() const;
    int get_movie_version() const override;
    void stop_all_sounds() override;
    int get_movie_width() const;
    int get_movie_height() const;
    float get_movie_fps() const;
    void* get_userdata() const { return m_userdata; }
    void set_userdata(void* data) { m_userdata = data; }

    // Listeners: timers and loaders advance with the root every tick.
    void add_listener(as_object* obj) { m_listener.add(obj); }
    void remove_listener(as_object* obj) { m_listener.remove(obj); }
    listener* get_listener() override { return &m_listener; }
    void add_mouse_listener(as_object* obj) { m_mouse_listener.add(obj); }
    bool remove_mouse_listener(as_object* obj) { return m_mouse_listener.remove(obj); }
    void add_keypress_listener(as_object* obj) { m_keypress_listener.add(obj); }
    void remove_keypress_listener(as_object* obj) { m_keypress_listener.remove(obj); }
    listener& get_mouse_listener() { return m_mouse_listener; }

    // Input, focus and drag.
    void notify_mouse_state(int x, int y, int buttons);
    void get_mouse_state(int* x, int* y, int* buttons) const;
    void set_drag_state(const display_character::drag_state& ds);
    void stop_drag() { m_drag_state.Reset(); }
    character* get_drag_character() const { return m_drag_state.GetCharacter(); }
    void do_mouse_drag();
    void set_active_entity(character* ch) { m_current_active_entity = ch; }
    character* get_active_entity() const { return m_current_active_entity.get_ptr(); }
    void notify_key_event(int code, bool down);
    bool is_shift_pressed() const { return m_shift_pressed; }
    character* get_character(int index) const;
    bool isTouchHandled(float x, float y);
    // A cancelled touch releases whatever the press was holding.
    void ccTouchCancelled();

    // Flash variables ("name=value,name=value") set on the top movie at
    // its first frame.
    void set_flash_vars(const tu_string& text);

    // A movie loaded into the main timeline makes a new root; the old
    // one keeps it alive for the host that holds the old one.
    void set_successor(movie_root* r) { m_successor = r; }
    movie_root* get_successor() const { return m_successor.get(); }

private:
    void generate_mouse_button_events();

    sound_stream m_stream;
    int m_advance_wait_count;
    gc_ptr<movie_def_impl> m_def;
    int m_viewport_x0;
    int m_viewport_y0;
    int m_viewport_width;
    int m_viewport_height;
    float m_pixel_scale;
    rgba m_background_color;
    int m_mouse_x;
    int m_mouse_y;
    int m_mouse_buttons;
    void* m_userdata;
    display_character::drag_state m_drag_state;
    mouse_button_state m_mouse_button_state;
    bool m_on_event_load_called;
    bool m_shift_pressed;
    tu_weak_ptr<character> m_current_active_entity;
    float m_time_remainder;
    float m_frame_time;
    listener m_keypress_listener;
    listener m_listener;
    listener m_mouse_listener;
    array<float> m_fps_list;
    // The mouse-move thinning state (the last point reported).
    bool m_last_mouse_move;
    gc_ptr<movie_root> m_successor;
};

// The root of a movie and its top movie clip; every call makes a new
// one. create_instance also runs the top movie's frame 0.
gc_ptr<movie_root> create_root(movie_def_impl* def);
gc_ptr<movie_root> create_instance(movie_def_impl* def);

// Plays a movie through without drawing, to fill caches: frames found
// stopped are kicked forward (at most 11 times in a row), a loop back
// jumps ahead; the render handler is off meanwhile.
void precompute_cached_data(movie_def_impl* def);

// Tab focus inside one clip and, when nothing changed there, its clips.
bool change_focus_character(character* parent, character* focused, bool shift);

// The runtime root of a player, null when its root is not one.
movie_root* movie_root_of(player* p);

}  // namespace swfplayer

#endif
