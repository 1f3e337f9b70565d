/*
 * Declares a script object that also has a place in a tree: a weak link to its parent, a name, and
 * a set of virtual operations for playback, dragging, loading and display-list changes. A derived
 * class overrides the operations it can carry out and inherits the fallbacks for the others. A
 * caller can therefore invoke any of them through a character pointer without knowing the concrete
 * kind, but must be ready for the neutral answers: null, false, frame 0 or STOP.
 */
#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_CHARACTER_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_CHARACTER_H

// The character interface the script machine drives: display-list
// elements answer movie-control actions through these operations. The
// base versions log what was asked and change nothing, so a movie that
// reaches an operation its character does not support goes on playing.

#include "script/swfplayer_environment.h"
#include "script/swfplayer_object.h"

namespace swfplayer {

// These types appear below only by pointer or reference, so declaring them is enough here; code
// that implements the operations needs the full definitions.
class movie_definition;
class cxform;
class matrix;
struct rgba;
struct swf_event;
class execute_tag;

class character : public as_object {
public:
    // Inside is() the parameter has the same name and hides this enumerator, which is why that
    // test compares with AS_CHARACTER directly.
    enum { class_id = AS_CHARACTER };
    enum play_state { STOP = 0, PLAY = 1 };

    character(player* player, character* parent);
    ~character() override {}

    // Accepts its own id and then asks as_object, so a character also passes for whatever its base
    // passes for. A derived class with an id of its own has to chain to this version in the same
    // way.
    bool is(int class_id) const override { return class_id == AS_CHARACTER || as_object::is(class_id); }

    // Can be null, for a character without a parent as well as after the parent is gone, since the
    // link is weak.
    character* get_parent() const { return m_parent.get_ptr(); }
    void set_parent(character* parent) { m_parent = parent; }
    const tu_string& get_name() const { return m_name; }
    void set_name(const tu_string& name) { m_name = name; }
    // True unless a derived class says otherwise.
    virtual bool is_alive() const { return true; }

    virtual void set_play_state(play_state s);
    virtual play_state get_play_state() const;
    virtual void goto_frame(int frame);
    virtual bool goto_labeled_frame(const tu_string& label);
    virtual int get_current_frame() const;
    virtual void call_frame_actions(const as_value& frame_spec);
    virtual character* clone_display_object(const tu_string& newname, int depth);
    // Shares its name with the depth and id overload below. A derived class that overrides just
    // one of the two hides the other from calls made through the derived type.
    virtual void remove_display_object(const tu_string& name);
    virtual void stop_drag();
    virtual character* replace_me(movie_definition* def);
    virtual character* load_file(const char* url, int method);
    virtual void start_drag(bool lock_center, bool constrained, float x0, float y0, float x1, float y1);

    // Frames and buffers queued by action tags.
    virtual void add_action_buffer(class action_buffer* ab);

    // The display list that a movie's frame tags change; only sprites
    // have one.
    virtual character* add_display_object(unsigned short character_id, const tu_string& name,
                                          const array<swf_event*>& event_handlers, int depth,
                                          bool replace_if_depth_is_occupied, const cxform& color_transform,
                                          const matrix& mat, float ratio, unsigned short clip_depth,
                                          unsigned char blend_mode);
    virtual void move_display_object(int depth, bool use_cxform, const cxform& color_transform, bool use_matrix,
                                     const matrix& mat, float ratio, unsigned short clip_depth,
                                     unsigned char blend_mode);
    virtual void replace_display_object(unsigned short character_id, const char* name, int depth, bool use_cxform,
                                        const cxform& color_transform, bool use_matrix, const matrix& mat,
                                        float ratio, unsigned short clip_depth, unsigned char blend_mode);
    virtual void remove_display_object(int depth, int id);
    virtual execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id);
    // The neutral values a character reports when it does not override these: blend mode 0 and a
    // fully opaque background.
    virtual unsigned char get_blend_mode() const { return 0; }
    virtual float get_background_alpha() const { return 1.0f; }
    virtual void set_background_color(const rgba& color);

protected:
    // Const so that const operations can report through it too; operation is the bare method name
    // and goes into the message as it is.
    void log_unsupported(const char* operation) const;

    tu_weak_ptr<character> m_parent;
    tu_string m_name;
};

}  // namespace swfplayer

#endif
