#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_EDIT_TEXT_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_EDIT_TEXT_H

// Edit text fields: the DefineEditText definition, the field placed from
// it (or made by createTextField and the TextField constructor), its
// variable binding and members, its layout into glyph records (plain
// text and a small HTML subset), TextFormat, and typing while focused.
//
// HTML and TextFormat come from movies and scripts: malformed tags end
// the run or the paragraph at the end of the text, paragraphs nest only
// so deep, and wrong arguments are logged and ignored.

#include "base/container.h"
#include "runtime/swfplayer_display_character.h"
#include "runtime/swfplayer_text.h"

namespace swfplayer {

class as_textformat;

enum { AS_EDIT_TEXT = 30 };

class edit_text_character_def : public character_def {
public:
    enum { class_id = AS_EDIT_TEXT_DEF };
    enum alignment { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2, ALIGN_JUSTIFY = 3 };

    edit_text_character_def(player* p, movie_definition_sub* root_def);
    // A definition for scripts: no movie, the size in pixels, a font of
    // its own (device glyphs only).
    edit_text_character_def(player* p, int width, int height);
    ~edit_text_character_def() override;

    bool is(int class_id) const override { return class_id == AS_EDIT_TEXT_DEF || character_def::is(class_id); }

    // Tag 37; false (logged) when the tag ends early.
    bool read(stream* in, int tag_type, movie_definition_sub* m);
    void get_bound(rect* bound) override { *bound = m_rect; }
    character* create_character_instance(character* parent, int id) override;
    void csm_textsetting(stream* in, int tag_type) override;

    movie_definition_sub* m_root_def;
    rect m_rect;
    tu_string m_var_name;
    bool m_word_wrap;
    bool m_multiline;
    bool m_password;
    bool m_readonly;
    bool m_auto_size;
    bool m_no_select;
    bool m_border;
    bool m_html;
    bool m_use_outlines;
    int m_font_id;
    gc_ptr<font> m_font;
    float m_text_height;
    rgba m_color;
    int m_max_length;
    int m_alignment;
    float m_left_margin;
    float m_right_margin;
    float m_indent;
    float m_leading;
    tu_string m_default_text;
    csm_settings m_csm;
};

class edit_text_character : public display_character, public reload_observer {
public:
    enum { class_id = AS_EDIT_TEXT };

    edit_text_character(player* p, character* parent, edit_text_character_def* def, int id);
    ~edit_text_character() override;

    bool is(int class_id) const override { return class_id == AS_EDIT_TEXT || display_character::is(class_id); }
    const char* to_string() override;
    const char* type_of() override { return "edittext"; }
    bool set_member(const tu_stringi& name, const as_value& val) override;
    bool get_member(const tu_stringi& name, as_value* val) override;
    bool on_event(const event_id& id) override;
    void advance(float delta_time) override;
    bool get_topmost_mouse_entity(character*& te, float x, float y) override;
    void display() override;
    character_def* get_character_def() override { return m_def.get(); }
    bool can_handle_mouse_event() override { return !m_def->m_readonly; }
    void get_bound(rect* r) override { *r = m_def->m_rect; }
    void reload() override { format_text(); }

    void set_text(const tu_string& text);
    void set_text_value(const tu_string& text);
    const tu_string& get_text() const { return m_text; }
    const tu_string& get_var_name() const { return m_def->m_var_name; }

    // Layout.
    void format_text();
    void reset_format(as_object* tf);
    void reset_bounding_box(float x, float y) { m_text_bounding_box.set_to_point(x, y); }

    // What layout produced, for the host and tests.
    const array<text_glyph_record>& get_records() const { return m_text_glyph_records; }
    const rect& get_text_bounds() const { return m_text_bounding_box; }
    int get_cursor() const { return m_cursor; }
    float get_cursor_x() const { return m_xcursor; }
    float get_cursor_y() const { return m_ycursor; }
    bool has_focus() const { return m_has_focus; }
    int get_alignment() const { return m_alignment; }
    font* get_font() const { return m_font.get(); }
    float get_font_height() const { return m_text_height; }
    const rgba& get_color() const { return m_color; }
    float get_left_margin() const { return m_left_margin; }
    float get_right_margin() const { return m_right_margin; }
    float get_indent() const { return m_indent; }
    float get_leading() const { return m_leading; }
    edit_text_character_def* get_def() const { return m_def.get(); }

private:
    // The variable the field is bound to: its clip and member name.
    as_object* find_binding(tu_string* member) const;
    void show_cursor();
    void format_plain_text(const tu_string& text, text_glyph_record& rec);
    void new_line(text_glyph_record& rec, float x);
    void align_line(int alignment, int first_record, float line_end);
    void finish_layout(text_glyph_record& rec);
    bool format_html_text(text_glyph_record& rec);
    const char* html_paragraph(const char* p, text_glyph_record& rec, int depth);
    const char* html_font(const char* p, text_glyph_record& rec, int depth);
    const char* html_text(const char* p, text_glyph_record& rec);
    void call_focus_handler(const char* name);
    bool on_key_press(int code);

    gc_ptr<edit_text_character_def> m_def;
    array<text_glyph_record> m_text_glyph_records;
    rect m_text_bounding_box;
    tu_string m_text;
    bool m_has_focus;
    bool m_password;
    int m_cursor;
    float m_xcursor;
    float m_ycursor;
    float m_xpen;
    float m_ypen;
    rgba m_color;
    float m_text_height;
    gc_ptr<font> m_font;
    int m_alignment;
    float m_left_margin;
    float m_right_margin;
    float m_indent;
    float m_leading;
    rgba m_background_color;
    matrix m_world_matrix;
    // Layout state of one format_text: where the current line's records
    // begin, and the glyphs laid out so far (for the cursor).
    int m_line_start;
    int m_glyph_count;
};

// The key-to-character tables of typing (codes 0 to 222).
void initialize_key_to_ascii();
// The character a key types, 0 for none (codes outside the tables too).
int key_to_ascii(int key_code, bool shifted);

// The TextField constructor, the setTextFormat method, and
// MovieClip.createTextField(name, depth, x, y, width, height).
void as_global_textfield_ctor(const fn_call& fn);
void set_textformat(const fn_call& fn);
void sprite_create_text_field(const fn_call& fn);

}  // namespace swfplayer

#endif
