#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_DISPLAY_CHARACTER_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_DISPLAY_CHARACTER_H

// What every element of a display list shares at run time: its place
// (depth, transforms, visibility), the standard properties scripts read
// and write, world transforms and hit tests. The script machine's
// character interface knows nothing of geometry; this class adds it for
// movie clips, buttons, shapes and the other kinds the runtime places.

#include "reader/shapes/swfplayer_shape.h"
#include "reader/swfplayer_types.h"
#include "script/swfplayer_character.h"

namespace swfplayer {

class character_def;
class movie_definition;
class movie_definition_sub;
class root;
class movie_root;

enum runtime_class_ids {
    // Every character the runtime places (the script machine's test
    // clips are characters but not this).
    AS_DISPLAY_CHARACTER = 49,
    AS_GENERIC_CHARACTER = 50,
    AS_VIDEO_STREAM_INSTANCE = 13,
};

// Depths a script names are shifted by this much above the file's.
const int SCRIPT_DEPTH_OFFSET = 16384;

// The display depth for a depth a script names: the sum is taken wide and
// saturates at the ends of the int range, as the script values' integer
// conversions do (a script may name any int).
inline int depth_from_script(int script_depth) {
    const long long depth = static_cast<long long>(script_depth) + SCRIPT_DEPTH_OFFSET;
    return depth > 2147483647LL ? 2147483647 : static_cast<int>(depth);
}

// Shapes, morphs and bitmaps draw at the instance's world transforms
// through instance_geometry.
class display_character : public character, public instance_geometry {
public:
    enum { class_id = AS_DISPLAY_CHARACTER };

    // The parameters of a drag; the dragged character is weak, so a drag
    // of a character that goes away simply ends.
    class drag_state {
    public:
        drag_state() : m_lock_centered(false), m_has_bounds(false), m_offset_x(0), m_offset_y(0) {}
        character* GetCharacter() const { return m_character.get_ptr(); }
        void SetCharacter(character* ch) { m_character = ch; }
        bool IsLockCentered() const { return m_lock_centered; }
        void SetLockCentered(bool on) { m_lock_centered = on; }
        void SetBounds(float x0, float y0, float x1, float y1) {
            m_bounds.x_min = x0;
            m_bounds.x_max = x1;
            m_bounds.y_min = y0;
            m_bounds.y_max = y1;
            m_has_bounds = true;
        }
        bool GetBounds(rect* r) const {
            if (!m_has_bounds) return false;
            *r = m_bounds;
            return true;
        }
        void SetOffset(float x, float y) {
            m_offset_x = x;
            m_offset_y = y;
        }
        float OffsetX() const { return m_offset_x; }
        float OffsetY() const { return m_offset_y; }
        void Reset() {
            m_character = nullptr;
            m_lock_centered = false;
            m_has_bounds = false;
        }

    private:
        tu_weak_ptr<character> m_character;
        bool m_lock_centered;
        bool m_has_bounds;
        rect m_bounds;
        float m_offset_x;
        float m_offset_y;
    };

    display_character(player* player, character* parent, int id);
    ~display_character() override;

    bool is(int class_id) const override { return class_id == AS_DISPLAY_CHARACTER || character::is(class_id); }

    const char* to_string() override;
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool set_member(const tu_stringi& name, const as_value& val) override;

    int get_id() const { return m_id; }
    int get_depth() const { return m_depth; }
    void set_depth(int depth) { m_depth = depth; }
    bool is_alive() const override { return m_depth >= 0; }
    const cxform& get_cxform() const { return m_cxform; }
    const matrix& get_matrix() const { return m_matrix; }
    // Timeline changes (by_script false) apply only until a script has
    // set either transform; from then on the script owns both.
    void set_cxform(const cxform& cx, bool set_by_script);
    void set_matrix(const matrix& m, bool set_by_script);
    void set_ratio(float ratio) { m_ratio = ratio; }
    unsigned short get_clip_depth() const { return m_clip_depth; }
    void set_clip_depth(unsigned short d) { m_clip_depth = d; }
    unsigned char get_blend_mode() const override { return m_blend_mode; }
    void set_blend_mode(unsigned char mode) { m_blend_mode = mode; }
    virtual void set_visible(bool visible) { m_visible = visible; }
    virtual bool get_visible() const { return m_visible; }
    virtual void set_display_callback(void (*callback)(void*), void* context) {
        m_display_callback = callback;
        m_display_context = context;
    }
    void do_display_callback();

    matrix get_world_matrix() const override;
    cxform get_world_cxform() const override;
    float get_ratio() const override { return m_ratio; }
    float get_parent_pixel_scale() const override;
    display_character* get_display_parent() const;

    // The display-list side. Kinds without a timeline (shapes, the
    // canvas) have nothing to advance.
    void advance(float) override {}
    virtual void display() {}
    virtual bool get_topmost_mouse_entity(character*& te, float x, float y);
    virtual void get_mouse_state(int* x, int* y, int* buttons);
    virtual bool get_track_as_menu() const { return false; }
    virtual float get_pixel_scale() const { return 1.0f; }
    virtual character_def* get_character_def() { return nullptr; }
    virtual movie_definition* get_movie_definition();
    virtual character_def* find_exported_resource(const tu_string& name);
    virtual character* get_root_movie();
    virtual void get_bound(rect* r);
    virtual float get_width();
    virtual float get_height();
    virtual void execute_frame_tags(int /*frame*/, bool /*state_only*/) {}
    virtual void clear_display_objects() {}
    virtual int get_frame_count() const { return -1; }
    virtual int get_loading_frame() const { return -1; }
    int get_current_frame() const override { return -1; }
    virtual bool get_accept_anim_moves() const { return true; }
    virtual bool has_keypress_event() { return false; }
    virtual bool can_handle_mouse_event() { return false; }
    virtual bool is_enabled() const { return true; }
    virtual void set_background_alpha(float) {}
    virtual void set_display_viewport(int, int, int, int) {}
    void set_background_color(const rgba&) override {}
    void set_play_state(play_state) override {}
    void goto_frame(int) override {}

    // Loading a file into this character (loadMovie, the get-url actions).
    character* load_file(const char* url, int method) override;
    void start_drag(bool lock_center, bool constrained, float x0, float y0, float x1, float y1) override;

protected:
    int m_id;
    tu_string m_path;
    bool m_accept_anim_moves;
    int m_depth;
    cxform m_cxform;
    matrix m_matrix;
    float m_ratio;
    unsigned short m_clip_depth;
    unsigned char m_blend_mode;
    bool m_visible;
    void (*m_display_callback)(void*);
    void* m_display_context;
};

}  // namespace swfplayer

#endif
