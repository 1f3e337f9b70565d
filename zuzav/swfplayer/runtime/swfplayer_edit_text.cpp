/*
 * Reads text field definitions from tag 37, makes fields from them, and handles their variable
 * binding, script members and drawing. A field copies font, colour and margins from its
 * definition, while border, wrapping, multiline and read-only state stay on the definition and are
 * shared by its fields. Text enters through set_text, which cuts it to the maximum length and lays
 * it out; set_text_value also writes the bound variable, and advance reads that variable back
 * through to_string. Drawing uses the glyph records left by the last layout.
 */
#include "runtime/swfplayer_edit_text.h"

#include "base/swfplayer_log.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_movie_root.h"
#include "runtime/swfplayer_sprite.h"
#include "script/swfplayer_environment.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// Packs the channels as 0xRRGGBB and leaves alpha out: red 255, green 128, blue 0 gives 16744448.
unsigned int rgb_of(const rgba& c) {
    return (static_cast<unsigned int>(c.r) << 16) | (static_cast<unsigned int>(c.g) << 8) | c.b;
}

short to_short(float v) {
    // Written as a negated test so that NaN lands here too; casting NaN or an out-of-range float
    // to short is undefined.
    if (!(v > -32768.0f)) return -32768;
    if (v > 32767.0f) return 32767;
    return static_cast<short>(v);
}

}  // namespace

// The definition.

edit_text_character_def::edit_text_character_def(player* p, movie_definition_sub* root_def)
    : character_def(p),
      m_root_def(root_def),
      m_word_wrap(false),
      m_multiline(false),
      m_password(false),
      m_readonly(false),
      m_auto_size(false),
      m_no_select(false),
      m_border(false),
      m_html(false),
      m_use_outlines(false),
      m_font_id(-1),
      m_text_height(240.0f),
      m_color(0, 0, 0, 255),
      m_max_length(0),
      m_alignment(ALIGN_LEFT),
      m_left_margin(0),
      m_right_margin(0),
      m_indent(0),
      m_leading(0) {
    m_csm.m_use_flashtype = false;
    m_csm.m_grid_fit = 0;
    m_csm.m_thickness = 0;
    m_csm.m_sharpness = 0;
}

edit_text_character_def::edit_text_character_def(player* p, int width, int height)
    : edit_text_character_def(p, nullptr) {
    // Sizes come in pixels and are kept in twips, 20 to the pixel: a width of 100 gives x_max
    // 2000.
    m_rect.x_min = 0;
    m_rect.x_max = static_cast<float>(width) * 20.0f;
    m_rect.y_min = 0;
    m_rect.y_max = static_cast<float>(height) * 20.0f;
    // There is no movie to look a font up in, so the definition brings its own, and
    // create_character_instance then skips its lookup.
    m_font = TU_GC_NEW(font, (p));
}

edit_text_character_def::~edit_text_character_def() {}

bool edit_text_character_def::read(stream* in, int tag_type, movie_definition_sub* m) {
    if (m == nullptr || tag_type != 37) {
        log_error("edit_text_character_def: tag %d is not DefineEditText; skipped\n", tag_type);
        return false;
    }
    m_rect.read(in);
    // The rectangle is packed in bits and may end inside a byte, while the flags start on a whole
    // one.
    in->align();
    if (!text_tag_has(in, 2)) {
        log_error("edit_text_character_def: the tag ends before its flags\n");
        return false;
    }
    // Sixteen one-bit flags in stored order. Those that are not used must still be read, or the
    // later ones would shift.
    const bool has_text = in->read_bool();
    m_word_wrap = in->read_bool();
    m_multiline = in->read_bool();
    m_password = in->read_bool();
    m_readonly = in->read_bool();
    const bool has_color = in->read_bool();
    const bool has_max_length = in->read_bool();
    const bool has_font = in->read_bool();
    in->read_bool();  // has font class: no class name is read
    m_auto_size = in->read_bool();
    const bool has_layout = in->read_bool();
    m_no_select = in->read_bool();
    m_border = in->read_bool();
    in->read_bool();  // was static
    m_html = in->read_bool();
    m_use_outlines = in->read_bool();
    // Adds up the optional fields so that one test covers all the reads below: font id and height
    // take 4 bytes, the colour 4, the maximum length 2, and the layout 9 (one byte and four 16-bit
    // values). Font and layout together need 13.
    const int needed = (has_font ? 4 : 0) + (has_color ? 4 : 0) + (has_max_length ? 2 : 0) + (has_layout ? 9 : 0);
    if (!text_tag_has(in, needed)) {
        log_error("edit_text_character_def: the tag ends inside its fields\n");
        return false;
    }
    if (has_font) {
        m_font_id = in->read_u16();
        m_text_height = static_cast<float>(in->read_u16());
    }
    if (has_color) m_color.read_rgba(in);
    if (has_max_length) m_max_length = in->read_u16();
    // The margins are unsigned, but indent and leading are signed and may be negative.
    if (has_layout) {
        m_alignment = in->read_u8();
        m_left_margin = static_cast<float>(in->read_u16());
        m_right_margin = static_cast<float>(in->read_u16());
        m_indent = static_cast<float>(in->read_s16());
        m_leading = static_cast<float>(in->read_s16());
    }
    // Strings end at their terminator or at the tag's end, whichever
    // comes first.
    const int end = in->get_tag_end_position();
    auto read_bounded = [&](tu_string* out) {
        *out = "";
        // The terminator is consumed but not stored, so the next string starts right behind it.
        // Without one, the text gathered up to the tag's end is kept.
        while (in->get_position() < end) {
            const char c = static_cast<char>(in->read_u8());
            if (c == 0) return;
            *out += c;
        }
    };
    // The variable name is read without a flag, while the default text follows only if has_text
    // was set.
    read_bounded(&m_var_name);
    if (has_text) read_bounded(&m_default_text);
    if (get_verbose_parse())
        log_msg("edit_text_char, varname = %s, text = %s\n", m_var_name.c_str(), m_default_text.c_str());
    return true;
}

character* edit_text_character_def::create_character_instance(character* parent, int id) {
    // The font is looked up when the first field is made and then kept on the definition. This
    // must come before the field is constructed, because the field copies m_font. A failed lookup
    // is logged, tried again for the next field, and does not stop this one from being made.
    if (m_font.get() == nullptr && m_root_def != nullptr) {
        m_font = m_root_def->get_font(m_font_id);
        if (m_font.get() == nullptr) log_error("error: text style with undefined font; font_id = %d\n", m_font_id);
    }
    return TU_GC_NEW(edit_text_character, (get_player(), parent, this, id));
}

void edit_text_character_def::csm_textsetting(stream* in, int tag_type) { read_csm_textsetting(in, tag_type, &m_csm); }

void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m) {
    if (tag_type != 37 || !text_tag_has(in, 2)) return;
    const int id = in->read_u16();
    gc_ptr<edit_text_character_def> def = TU_GC_NEW(edit_text_character_def, (m->get_player(), m));
    if (get_verbose_parse()) log_msg("edit_text_char, id = %d\n", id);
    def->read(in, tag_type, m);
    // Added whatever read returned, so a tag that ends early still defines its id, with the
    // constructor's defaults in the fields it did not reach.
    m->add_character(id, def.get());
}

// The field.

edit_text_character::edit_text_character(player* p, character* parent, edit_text_character_def* def, int id)
    : display_character(p, parent, id),
      m_def(def),
      m_has_focus(false),
      m_password(def->m_password),
      m_cursor(0),
      m_xcursor(0),
      m_ycursor(0),
      m_xpen(0),
      m_ypen(0),
      m_color(def->m_color),
      m_text_height(def->m_text_height),
      m_font(def->m_font),
      m_alignment(def->m_alignment),
      m_left_margin(def->m_left_margin),
      m_right_margin(def->m_right_margin),
      m_indent(def->m_indent),
      m_leading(def->m_leading),
      m_background_color(255, 255, 255, 255),
      m_line_start(0),
      m_glyph_count(0) {
    initialize_key_to_ascii();
    builtin_member("setTextFormat", as_value(set_textformat));
    // The order decides which text wins. The default goes in first, to_string then replaces it if
    // the bound variable already has a value, and set_text_value writes the outcome back, so that
    // the variable is set either way.
    set_text(def->m_default_text);
    set_text_value(to_string());
    reset_bounding_box(0, 0);
    if (p) p->add_reload_observer(this);
}

edit_text_character::~edit_text_character() {
    player* p = get_player();
    // Undoes the constructor's registration, so the player has no destroyed field to reload.
    if (p) p->remove_reload_observer(this);
}

as_object* edit_text_character::find_binding(tu_string* member) const {
    const tu_string& var = m_def->m_var_name;
    character* parent = get_parent();
    // A field made by the TextField constructor has no clip to bind in.
    if (var.length() == 0 || parent == nullptr) return nullptr;
    tu_string path;
    tu_string name;
    // A path names another clip, looked up from the parent; a plain name is a member of the parent
    // itself. The caller has to test the result for null before using member.
    if (as_environment::parse_path(var, &path, &name)) {
        *member = name;
        return parent->find_target(as_value(path));
    }
    *member = var;
    return parent;
}

void edit_text_character::set_text(const tu_string& text) {
    // An unchanged text returns before the costly layout.
    if (text == m_text) return;
    m_text = text;
    // A maximum of 0 means no limit; with 5, "abcdefg" is stored as "abcde".
    if (m_def->m_max_length > 0 && m_text.length() > m_def->m_max_length) m_text.resize(m_def->m_max_length);
    format_text();
}

void edit_text_character::set_text_value(const tu_string& text) {
    set_text(text);
    tu_string member;
    as_object* target = find_binding(&member);
    // Without this write the next advance would read the variable's old value and undo the change.
    if (target) target->set_member(member, as_value(text));
}

const char* edit_text_character::to_string() {
    tu_string member;
    as_object* target = find_binding(&member);
    as_value val;
    // A variable that resolves to this very field is passed over, as its text would be the field's
    // own.
    if (target && target->get_member(member, &val) && val.to_object() != this) {
        // The variable's text, copied before set_text may change it.
        const tu_string text = val.to_tu_string();
        if (text != m_text) set_text(text);
    }
    // Points into m_text, so it is good only until the text next changes.
    return m_text.c_str();
}

// Called for its side effect: this poll picks up a bound variable that changed since the last
// frame.
void edit_text_character::advance(float) { to_string(); }

bool edit_text_character::get_member(const tu_stringi& name, as_value* val) {
    switch (get_standard_member(name)) {
        case M_TEXT:
            val->set_tu_string(m_text);
            return true;
        case M_TEXTWIDTH:
            // Layout works in twips and scripts expect pixels: a width of 1500 reads as 75.
            val->set_double(m_text_bounding_box.width() / 20.0);
            return true;
        case M_TEXTCOLOR:
            val->set_double(rgb_of(m_color));
            return true;
        case M_BORDER:
            val->set_bool(m_def->m_border);
            return true;
        case M_MULTILINE:
            val->set_bool(m_def->m_multiline);
            return true;
        case M_WORDWRAP:
            val->set_bool(m_def->m_word_wrap);
            return true;
        case M_TYPE:
            val->set_string(m_def->m_readonly ? "dynamic" : "input");
            return true;
        case M_BACKGROUNDCOLOR:
            val->set_double(rgb_of(m_background_color));
            return true;
        case M_PASSWORD:
            val->set_bool(m_password);
            return true;
        default:
            return display_character::get_member(name, val);
    }
}

bool edit_text_character::set_member(const tu_stringi& name, const as_value& val) {
    switch (get_standard_member(name)) {
        case M_TEXT:
            set_text_value(val.to_tu_string());
            break;
        case M_TEXTCOLOR:
            m_color = rgba(val.to_number());
            // The script's number sets the colour only, so the text is made opaque whatever alpha
            // the conversion gave.
            m_color.a = 255;
            format_text();
            break;
        case M_BORDER:
            m_def->m_border = val.to_bool();
            format_text();
            break;
        case M_MULTILINE:
            m_def->m_multiline = val.to_bool();
            format_text();
            break;
        case M_WORDWRAP:
            m_def->m_word_wrap = val.to_bool();
            format_text();
            break;
        case M_TYPE: {
            // A value other than these two leaves the field as it was. The flag is also what
            // can_handle_mouse_event reads.
            const tu_stringi type = val.to_tu_stringi();
            if (type == "input") m_def->m_readonly = false;
            else if (type == "dynamic") m_def->m_readonly = true;
            break;
        }
        case M_BACKGROUNDCOLOR:
            m_background_color = rgba(val.to_number());
            format_text();
            break;
        case M_PASSWORD:
            m_password = val.to_bool();
            break;
        default:
            break;
    }
    // Handled names are passed on as well, and the base class decides the result.
    return display_character::set_member(name, val);
}

bool edit_text_character::get_topmost_mouse_entity(character*& te, float x, float y) {
    if (!get_visible()) return false;
    point local;
    // The point is undone only by the field's own matrix, so x and y are in the parent's space.
    // The test uses the definition's rectangle, edges included, and not the glyphs; te is left
    // alone on a miss.
    m_matrix.transform_by_inverse(&local, point(x, y));
    const rect& r = m_def->m_rect;
    if (local.m_x >= r.x_min && local.m_x <= r.x_max && local.m_y >= r.y_min && local.m_y <= r.y_max) {
        te = this;
        return true;
    }
    return false;
}

void edit_text_character::display() {
    const matrix m = get_world_matrix();
    // Device glyphs are rendered at the on-screen size: a new scale is a
    // new layout.
    bool changed = false;
    // All six elements are compared exactly, so moving the field causes a new layout as well as
    // scaling it.
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            if (m.m[i][j] != m_world_matrix.m[i][j]) changed = true;
    if (changed) {
        m_world_matrix = m;
        format_text();
    }
    render::set_matrix(m);
    point corners[4];
    for (int i = 0; i < 4; i++) corners[i] = m_def->m_rect.get_corner(i);
    // The background is painted only together with the border, and before the glyphs so that they
    // lie on top.
    if (m_def->m_border) {
        // The corners run round the rectangle, but a triangle strip needs them in zigzag: 0, 1, 3,
        // 2 makes the triangles 0-1-3 and 1-3-2, which cover it completely.
        const int strip_order[4] = {0, 1, 3, 2};
        short strip[8];
        for (int i = 0; i < 4; i++) {
            strip[2 * i] = to_short(corners[strip_order[i]].m_x);
            strip[2 * i + 1] = to_short(corners[strip_order[i]].m_y);
        }
        render::fill_style_color(0, m_background_color);
        render::draw_mesh_strip(strip, 4);
        short outline[10];
        for (int i = 0; i < 5; i++) {
            // The fifth point wraps to corner 0 and closes the outline.
            outline[2 * i] = to_short(corners[i % 4].m_x);
            outline[2 * i + 1] = to_short(corners[i % 4].m_y);
        }
        render::line_style_color(rgba(0, 0, 0, 255));
        render::line_style_width(0);
        render::draw_line_strip(outline, 5);
    }
    display_glyph_records(matrix::identity, this, m_text_glyph_records, m_def->m_root_def);
    if (m_has_focus) show_cursor();
    do_display_callback();
}

void edit_text_character::show_cursor() {
    // The inner cast drops fractions of a twip, and to_short then clamps to the range of the mesh
    // coordinates.
    const short x = to_short(static_cast<float>(static_cast<int>(m_xcursor)));
    const short y = to_short(static_cast<float>(static_cast<int>(m_ycursor)));
    const short h = to_short(static_cast<float>(static_cast<int>(m_text_height)));
    // The sum is clamped again because two valid shorts can exceed the range: 32000 plus 1000
    // becomes 32767.
    const short line[4] = {x, y, x, static_cast<short>(to_short(static_cast<float>(y) + h))};
    // Set again because the glyphs were drawn since display set it.
    render::set_matrix(get_world_matrix());
    render::line_style_color(rgba(255, 0, 0, 255));
    // In twips, so the cursor is two pixels wide.
    render::line_style_width(40);
    render::draw_line_strip(line, 2);
}

// Script entry points.

void as_global_textfield_ctor(const fn_call& fn) {
    player* p = fn.get_player();
    if (p == nullptr || fn.result == nullptr) return;
    // An empty rectangle and no parent: the field belongs to no display list and find_binding
    // gives it no variable.
    gc_ptr<edit_text_character_def> def = TU_GC_NEW(edit_text_character_def, (p, 0, 0));
    gc_ptr<edit_text_character> field = TU_GC_NEW(edit_text_character, (p, nullptr, def.get(), 0));
    fn.result->set_as_object(field.get());
}

void sprite_create_text_field(const fn_call& fn) {
    // Set first, so that each early return below leaves the script with null.
    if (fn.result) fn.result->set_null();
    sprite_instance* s = cast_to<sprite_instance>(fn.this_ptr);
    // When the call was not made on a clip, the environment's current target stands in.
    if (s == nullptr && fn.env) s = cast_to<sprite_instance>(fn.env->get_target());
    if (s == nullptr) return;
    if (fn.nargs != 6) {
        log_error("createTextField: the number of arguments must be 6\n");
        return;
    }
    player* p = s->get_player();
    if (p == nullptr) return;
    // The size is the script's: bounded like any rectangle in twips.
    const int width = fn.arg(4).to_int();
    const int height = fn.arg(5).to_int();
    // Gives 1638, the largest pixel size whose twips fit a short: 1638 times 20 is 32760, while
    // 1639 would give 32780.
    const int limit = 32767 / 20;
    if (width < 0 || height < 0 || width > limit || height > limit) {
        log_error("createTextField: size %d x %d out of range; refused\n", width, height);
        return;
    }
    gc_ptr<edit_text_character_def> def = TU_GC_NEW(edit_text_character_def, (p, width, height));
    gc_ptr<edit_text_character> field = TU_GC_NEW(edit_text_character, (p, s, def.get(), 0));
    // Named before it is placed, since placing can run scripts that look it up by name.
    field->set_name(fn.arg(0).to_tu_string());
    matrix m;
    // The third column of the matrix is the translation, also in twips: an x of 10 is stored as
    // 200.
    m.m[0][2] = static_cast<float>(fn.arg(2).to_int()) * 20.0f;
    m.m[1][2] = static_cast<float>(fn.arg(3).to_int()) * 20.0f;
    // Passing true removes a character already at that depth, unload events included.
    s->get_display_list().add_display_object(field.get(), depth_from_script(fn.arg(1).to_int()), true, cxform(), m,
                                             0, 0, 0);
    if (fn.result) fn.result->set_as_object(field.get());
}

}  // namespace swfplayer
