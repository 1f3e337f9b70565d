#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_SPRITE_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_SPRITE_H

// A movie clip at run time: the play head of a timeline, the display
// list of its children and the environment its scripts run in.

#include <cstdarg>

#include "base/container.h"
#include "reader/shapes/swfplayer_sound.h"
#include "runtime/swfplayer_display_character.h"
#include "runtime/swfplayer_display_list.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_function.h"

namespace swfplayer {

class movie_definition_sub;
class movie_root;
class canvas;
class action_buffer;
struct fn_call;

// Stream-sound blocks of the clip's frames reach it (and its root)
// through sound_stream_target.
class sprite_instance : public display_character, public sound_stream_target {
public:
    enum { class_id = AS_SPRITE };

    sprite_instance(player* player, movie_definition_sub* def, movie_root* r, character* parent, int id);
    ~sprite_instance() override;

    bool is(int class_id) const override { return class_id == AS_SPRITE || display_character::is(class_id); }
    const char* type_of() override { return "movieclip"; }
    as_environment* get_environment() override { return &m_as_environment; }
    movie_root* get_movie_root() const { return m_root.get_ptr(); }
    void set_root(movie_root* r) { m_root = r; }

    // Members: the MovieClip methods first, then frame properties,
    // children by name, then the standard properties and own members.
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool set_member(const tu_stringi& name, const as_value& val) override;
    void enumerate(as_environment* env) override;
    bool on_event(const event_id& id) override;
    void clear_refs(tu_hash<as_object*, bool>* visited, as_object* target) override;
    void this_alive() override;
    void alive() override;

    // The timeline.
    void advance(float delta_time) override;
    void execute_frame_tags(int frame, bool state_only) override;
    void execute_frame_tags_reverse(int frame);
    execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id) override;
    void goto_frame(int frame) override;
    void goto_frame(const tu_string& frame_spec);
    bool goto_labeled_frame(const tu_string& label) override;
    void set_play_state(play_state s) override;
    play_state get_play_state() const override { return m_play_state; }
    int get_current_frame() const override { return m_current_frame; }
    int get_frame_count() const override;
    int get_loading_frame() const override;
    void add_action_buffer(action_buffer* ab) override;
    void do_actions();
    void do_actions(const array<action_buffer*>& actions);
    void call_frame_actions(const as_value& frame_spec) override;
    void add_script(int frame, as_function* func);
    void set_frame_script(int frame);
    bool has_looped() const { return m_has_looped; }

    // The children.
    character* add_display_object(unsigned short character_id, const tu_string& name,
                                  const array<swf_event*>& event_handlers, int depth, bool replace_if_depth_is_occupied,
                                  const cxform& color_transform, const matrix& mat, float ratio,
                                  unsigned short clip_depth, unsigned char blend_mode) override;
    void move_display_object(int depth, bool use_cxform, const cxform& color_transform, bool use_matrix,
                             const matrix& mat, float ratio, unsigned short clip_depth,
                             unsigned char blend_mode) override;
    void replace_display_object(unsigned short character_id, const char* name, int depth, bool use_cxform,
                                const cxform& color_transform, bool use_matrix, const matrix& mat, float ratio,
                                unsigned short clip_depth, unsigned char blend_mode) override;
    void replace_display_object(display_character* ch, const char* name, int depth, bool use_cxform,
                                const cxform& color_transform, bool use_matrix, const matrix& mat, float ratio,
                                unsigned short clip_depth, unsigned char blend_mode);
    void remove_display_object(int depth, int id) override;
    void remove_display_object(character* ch);
    void remove_display_object(const tu_string& name) override;
    void clear_display_objects() override { m_display_list.clear(); }
    display_list& get_display_list() { return m_display_list; }
    display_character* get_character(int index) const { return m_display_list.get_character(index); }
    int get_highest_depth() const { return m_display_list.get_highest_depth(); }

    character* replace_me(character_def* def);
    character* replace_me(movie_definition* def) override;
    character* clone_display_object(const tu_string& newname, int depth) override;
    sprite_instance* attach_movie(const tu_string& export_name, const tu_string& new_name, int depth);
    character* add_empty_movieclip(const char* name, int depth);
    character* create_extension_node(int depth, int x, int y, const char* name);
    // The drawing canvas, made on first use and placed above every child
    // present then; clear_canvas takes it off so the next drawing call
    // starts a new one on top.
    canvas* get_canvas();
    void clear_canvas();
    character_def* find_exported_resource(const tu_string& name) override;

    // The mouse and bounds.
    bool has_keypress_event() override;
    bool can_handle_mouse_event() override;
    bool get_topmost_mouse_entity(character*& te, float x, float y) override;
    bool is_enabled() const override;
    void get_bound(rect* r) override;
    bool hit_test(character* other);
    virtual bool hit_test(double x, double y, bool shape_flag);
    void local_to_global(as_object* point);
    void global_to_local(as_object* point);
    void get_mouse_state(int* x, int* y, int* buttons) override;
    float get_pixel_scale() const override;
    void set_fps(float fps);
    void set_mask(sprite_instance* mask);
    sprite_instance* get_mask() const { return m_mask.get_ptr(); }

    movie_definition* get_movie_definition() override;
    character_def* get_character_def() override;
    movie_definition_sub* get_def() const { return m_def.get(); }
    int get_file_bytes() const;
    int get_loaded_bytes() const;
    character* get_root_movie() override;
    void set_background_color(const rgba& color) override;
    float get_background_alpha() const override;
    void stop_drag() override;

    void display() override;

    // Host calls on a root movie (a clip without a parent).
    void set_variable(const char* path, const char* value);
    void set_variable(const char* path, const wchar_t* value);
    const char* get_variable(const char* path);
    const char* call_method(const char* name, const char* format, ...);
    const char* call_method_args(const char* name, const char* format, va_list args);
    tu_string call_method(const char* name, as_value* args, int count);
    void attach_display_callback(const char* path, void (*callback)(void*), void* user_data);

    void stop_stream_sound() override;
    void set_stream_sound_id(int id) override;
    void root_set_stream_sound_id(int id) override;
    void root_set_stream_block(int id, int start, int size) override;

private:
    // The frame a call_frame_actions value names, or -1.
    int frame_of(const as_value& frame_spec) const;

    gc_ptr<movie_definition_sub> m_def;
    tu_weak_ptr<movie_root> m_root;
    display_list m_display_list;
    array<action_buffer*> m_action_list;
    array<action_buffer*> m_goto_frame_action_list;
    play_state m_play_state;
    int m_current_frame;
    array<bool> m_init_actions_executed;
    as_environment m_as_environment;
    bool m_enabled;
    bool m_on_event_load_called;
    bool m_has_looped;
    gc_ptr<display_character> m_canvas;
    tu_hash<int, gc_ptr<as_function> >* m_frame_scripts;
    gc_ptr<as_function> m_frame_script;
    tu_weak_ptr<sprite_instance> m_mask;
    int m_sound_stream_id;
};

// A new instance of any definition under a parent: sprites become movie
// clips, kinds with their own instance class make it, everything else
// becomes a generic character that only draws its definition.
display_character* create_instance_of(character_def* def, character* parent, int id);

// The MovieClip built-in methods and the MovieClip constructor.
void sprite_builtins_init();
void as_global_movieclip_ctor(const fn_call& fn);

}  // namespace swfplayer

#endif
