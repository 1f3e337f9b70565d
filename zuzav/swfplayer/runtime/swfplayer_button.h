#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_BUTTON_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_BUTTON_H

// SWF buttons: the definition read from DefineButton, DefineButton2 and
// DefineButtonSound, and the instance that shows one set of children per
// mouse state and runs its condition actions in the clip that holds it.

#include "base/container.h"
#include "base/weak_ptr.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_character_def.h"
#include "reader/swfplayer_types.h"
#include "runtime/swfplayer_display_character.h"

namespace swfplayer {

class stream;
class movie_definition_sub;
class action_buffer;

enum { AS_BUTTON_DEF = 51, AS_BUTTON = 52 };

struct button_record {
    bool m_has_blend_mode;
    bool m_has_filter_list;
    bool m_hit_test;
    bool m_down;
    bool m_over;
    bool m_up;
    int m_character_id;
    character_def* m_character_def;
    int m_button_layer;
    matrix m_button_matrix;
    cxform m_button_cxform;
    unsigned char m_blend_mode;

    button_record()
        : m_has_blend_mode(false), m_has_filter_list(false), m_hit_test(false), m_down(false), m_over(false),
          m_up(false), m_character_id(0), m_character_def(nullptr), m_button_layer(0), m_blend_mode(0) {}
    // False at the end byte (or the tag's end).
    bool read(stream* in, int tag_type, movie_definition_sub* m);
};

struct button_action {
    int m_conditions;
    array<action_buffer*> m_actions;

    button_action() : m_conditions(0) {}
    ~button_action();
    button_action(const button_action&) = delete;
    button_action& operator=(const button_action&) = delete;
    void read(stream* in, int tag_type);
};

class button_character_definition : public character_def {
public:
    enum { class_id = AS_BUTTON_DEF };

    struct sound_info {
        bool m_no_multiple;
        bool m_stop_playback;
        bool m_has_envelope;
        bool m_has_loops;
        bool m_has_out_point;
        bool m_has_in_point;
        unsigned int m_in_point;
        unsigned int m_out_point;
        unsigned short m_loop_count;
        array<sound_envelope> m_envelopes;
        sound_info()
            : m_no_multiple(false), m_stop_playback(false), m_has_envelope(false), m_has_loops(false),
              m_has_out_point(false), m_has_in_point(false), m_in_point(0), m_out_point(0), m_loop_count(0) {}
        void read(stream* in);
    };
    struct button_sound_info {
        unsigned short m_sound_id;
        // Weak: the sample belongs to the movie, which may go first.
        tu_weak_ptr<sound_sample> m_sam;
        sound_info m_sound_style;
        button_sound_info() : m_sound_id(0) {}
    };
    struct button_sound_def {
        button_sound_info m_button_sounds[4];
    };

    explicit button_character_definition(player* p);
    ~button_character_definition() override;

    bool is(int class_id) const override { return class_id == AS_BUTTON_DEF || character_def::is(class_id); }
    void read(stream* in, int tag_type, movie_definition_sub* m);
    character* create_character_instance(character* parent, int id) override;

    bool m_menu;
    array<button_record> m_button_records;
    array<button_action*> m_button_actions;
    button_sound_def* m_sound;
};

class button_character_instance : public display_character {
public:
    enum { class_id = AS_BUTTON };
    enum mouse_state { UP = 0, DOWN = 1, OVER = 2 };

    button_character_instance(player* p, button_character_definition* def, character* parent, int id);
    ~button_character_instance() override;

    bool is(int class_id) const override { return class_id == AS_BUTTON || display_character::is(class_id); }
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool set_member(const tu_stringi& name, const as_value& val) override;
    bool on_event(const event_id& id) override;
    void advance(float delta_time) override;
    void alive() override;
    void this_alive() override;
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) override;
    bool get_topmost_mouse_entity(character*& te, float x, float y) override;
    void execute_frame_tags(int frame, bool state_only) override;
    void display() override;
    void get_bound(rect* r) override;
    character_def* get_character_def() override;
    bool has_keypress_event() override;
    bool can_handle_mouse_event() override { return is_enabled(); }
    bool is_enabled() const override { return m_enabled; }
    mouse_state get_mouse_state_value() const { return m_mouse_state; }

private:
    bool is_active(const button_record& rec) const;
    void play_transition_sound(int event_code);
    bool run_actions(int flag);

    gc_ptr<button_character_definition> m_def;
    array<gc_ptr<display_character> > m_record_character;
    mouse_state m_mouse_state;
    bool m_enabled;
};

// Adds the button tags (7, 17, 34) to the movie reader's tag loaders.
// The runtime does it itself when a process links it (before main), so
// hosts that make players and roots cannot forget it; calling it again
// does nothing more.
void register_runtime_loaders();

}  // namespace swfplayer

#endif
