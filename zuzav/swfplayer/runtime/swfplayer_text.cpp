/*
 * Turns static text tags into runs of glyphs and draws them. A loader reads the character id, has
 * the definition parse its records, and adds it to the movie under that id. Parsing stores only
 * font ids and glyph indices; fonts, outlines and device images are filled into the same records
 * at the first display, and the images are fetched again after a reload. Drawing walks the runs
 * with one moving pen position and picks a box, a bitmap or an outline for each glyph. The record
 * drawing and the settings reader are free functions, so they need no static text definition.
 */
#include "runtime/swfplayer_text.h"

#include "base/swfplayer_log.h"
#include "reader/shapes/swfplayer_freetype.h"
#include "reader/shapes/swfplayer_styles.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_display_character.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// The empty box drawn for a character the font lacks, in font units.
const short k_empty_box[10] = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};

}  // namespace

// The sum is made in long long so that a large n cannot overflow int. Ending exactly at the tag's
// end still counts as fitting.
bool text_tag_has(stream* in, int n) {
    return in->get_position() + static_cast<long long>(n) <= in->get_tag_end_position();
}

text_style::text_style()
    : m_font_id(-1),
      m_x_offset(0),
      m_y_offset(0),
      m_text_height(1.0f),
      m_has_x_offset(false),
      m_has_y_offset(false),
      m_scale(0),
      m_leading(0) {}

// Does nothing once a font is set, so repeated calls are cheap. A failed lookup leaves m_font
// null: callers must test it, and the next call tries again.
void text_style::resolve_font(movie_definition_sub* m) {
    if (m_font.get() != nullptr) return;
    // A run whose style never named a font: nothing to look up.
    if (m_font_id < 0 || m == nullptr) {
        log_error("error: text style with undefined font; font_id = %d\n", m_font_id);
        return;
    }
    m_font = m->get_font(m_font_id);
    if (m_font.get() == nullptr) log_error("error: text style with undefined font; font_id = %d\n", m_font_id);
}

// Entries are packed without padding, so the size is rounded up to whole bytes: 10 glyphs of 7 + 9
// bits take 160 bits, or 20 bytes. The check comes before the resize, so a run that does not fit
// leaves m_glyphs untouched.
bool text_glyph_record::read(stream* in, int glyph_count, int glyph_bits, int advance_bits) {
    const long long bits = static_cast<long long>(glyph_count) * (glyph_bits + advance_bits);
    if (!text_tag_has(in, static_cast<int>((bits + 7) / 8))) return false;
    m_glyphs.resize(glyph_count);
    for (int i = 0; i < glyph_count; i++) {
        m_glyphs[i].m_glyph_index = static_cast<int>(in->read_uint(glyph_bits));
        // Advances are signed, unlike indices: a negative one moves the pen back.
        m_glyphs[i].m_glyph_advance = static_cast<float>(in->read_sint(advance_bits));
    }
    return true;
}

// The definition.

text_character_def::text_character_def(player* p, movie_definition_sub* root_def)
    : character_def(p),
      m_root_def(root_def),
      m_use_flashtype(false),
      m_grid_fit(0),
      m_thickness(0),
      m_sharpness(0),
      m_device_glyphs_prepared(false) {
    // The definition registers itself as a raw pointer, so the destructor must take it off the
    // list again.
    if (p) p->add_reload_observer(this);
}

text_character_def::~text_character_def() {
    player* p = get_player();
    if (p) p->remove_reload_observer(this);
}

bool text_character_def::read(stream* in, int tag_type, movie_definition_sub* m) {
    if (m == nullptr || (tag_type != 11 && tag_type != 33)) {
        log_error("text_character_def: tag %d is not a text tag; skipped\n", tag_type);
        return false;
    }
    m_rect.read(in);
    m_matrix.read(in);
    if (!text_tag_has(in, 2)) return false;
    // These two widths hold for every run in the tag.
    const int glyph_bits = in->read_u8();
    const int advance_bits = in->read_u8();
    // Wider fields than an index or advance can be are damaged data.
    if (glyph_bits > 32 || advance_bits > 32) {
        log_error("text_character_def: glyph fields of %d and %d bits; the text is empty\n", glyph_bits,
                  advance_bits);
        return false;
    }
    if (get_verbose_parse()) log_msg("begin text records\n");
    // Lives outside the loop because styles build on each other: a font, height or colour that a
    // style change does not name carries over from the one before. The offsets do not carry over;
    // each change sets or clears them.
    text_style style;
    bool last_was_style_change = false;
    for (;;) {
        if (!text_tag_has(in, 1)) {
            log_error("text_character_def: records run past the tag; the rest is ignored\n");
            return false;
        }
        // The meaning of this byte depends on what came before. Zero ends the records; right after
        // a style change it is a glyph count; otherwise it holds style flags. So 13 is either 13
        // glyphs, or font + colour + x offset (8 + 4 + 1).
        const int first = in->read_u8();
        if (first == 0) {
            if (get_verbose_parse()) log_msg("end text records\n");
            return true;
        }
        if (last_was_style_change) {
            text_glyph_record record;
            record.m_style = style;
            if (!record.read(in, first, glyph_bits, advance_bits)) {
                log_error("text_character_def: a run of %d glyphs runs past the tag; the rest is ignored\n", first);
                return false;
            }
            m_text_glyph_records.push_back(record);
            if (get_verbose_parse()) log_msg("  glyph_records: count = %d\n", first);
            last_was_style_change = false;
            continue;
        }
        if (get_verbose_parse()) log_msg("  text style change\n");
        const bool has_font = (first & 8) != 0;
        const bool has_color = (first & 4) != 0;
        const bool has_y = (first & 2) != 0;
        const bool has_x = (first & 1) != 0;
        if (has_font) {
            style.m_font_id = in->read_u16();
            // resolve_font returns early on a set pointer, so a new id must come with an empty
            // one.
            style.m_font = nullptr;
            if (get_verbose_parse()) log_msg("  has_font: font id = %d\n", style.m_font_id);
        }
        if (has_color) {
            style.m_color.read(in, tag_type);
            if (get_verbose_parse()) log_msg("  has_color\n");
        }
        style.m_has_x_offset = has_x;
        style.m_x_offset = has_x ? static_cast<float>(in->read_s16()) : 0.0f;
        if (has_x && get_verbose_parse()) log_msg("  has_x_offset = %g\n", style.m_x_offset);
        style.m_has_y_offset = has_y;
        style.m_y_offset = has_y ? static_cast<float>(in->read_s16()) : 0.0f;
        if (has_y && get_verbose_parse()) log_msg("  has_y_offset = %g\n", style.m_y_offset);
        // The height belongs to the font flag but is stored after the offsets, so this block
        // cannot be merged with the one that reads the font id.
        if (has_font) {
            style.m_text_height = static_cast<float>(in->read_u16());
            if (get_verbose_parse()) log_msg("  text_height = %g\n", style.m_text_height);
        }
        last_was_style_change = true;
    }
}

// Runs once, until reload() clears the flag. Glyphs skipped here, or all of them when there is no
// provider, are still drawn from the font by index in display_glyph_records.
void text_character_def::prepare_device_glyphs() {
    if (m_device_glyphs_prepared) return;
    m_device_glyphs_prepared = true;
    glyph_provider* provider = get_glyph_provider();
    if (provider == nullptr) return;
    for (int i = 0; i < m_text_glyph_records.size(); i++) {
        text_glyph_record& rec = m_text_glyph_records[i];
        rec.m_style.resolve_font(m_root_def);
        font* f = rec.m_style.m_font.get();
        if (f == nullptr) continue;
        // Heights are in twips, 20 to a pixel, and the result is cut to whole pixels: 250 gives
        // 12, and 19 gives 0.
        const int fontsize = static_cast<int>(static_cast<int>(rec.m_style.m_text_height) / 20.0);
        for (int j = 0; j < rec.m_glyphs.size(); j++) {
            glyph& g = rec.m_glyphs[j];
            if (g.m_glyph_index < 0) continue;
            const int code = f->get_code_by_index(g.m_glyph_index);
            if (code < 0) continue;
            // Set before the size test, so that text too small for an image still has its outline
            // at hand.
            g.m_shape_glyph = f->get_glyph_by_index(g.m_glyph_index);
            if (g.m_shape_glyph.get() == nullptr) continue;
            // Text under one pixel has no device image: its outline draws.
            g.m_bitmap_info = nullptr;
            g.m_fontsize = fontsize;
            if (fontsize < 1) continue;
            g.m_bitmap_info = provider->get_char_image(g.m_shape_glyph.get(), static_cast<unsigned short>(code),
                                                       f->get_name(), f->is_bold(), f->is_italic(), fontsize,
                                                       &g.m_bounds, nullptr);
        }
    }
}

void text_character_def::display(character* instance) {
    display_character* ch = cast_to<display_character>(instance);
    if (ch == nullptr) return;
    prepare_device_glyphs();
    display_glyph_records(m_matrix, ch, m_text_glyph_records, m_root_def);
}

bool read_csm_textsetting(stream* in, int tag_type, csm_settings* out) {
    if (tag_type != 74) return false;
    // Ten bytes: one of bit fields (2 + 3 + 3), two four-byte fixed numbers and a last byte that
    // is read and dropped. On failure out is left unset.
    if (!text_tag_has(in, 10)) {
        log_error("CSMTextSetting: the tag is too short; skipped\n");
        return false;
    }
    out->m_use_flashtype = in->read_uint(2) != 0;
    out->m_grid_fit = in->read_uint(3);
    // Uses up the rest of the first byte, so the fixed numbers start on a byte boundary.
    in->read_uint(3);
    out->m_thickness = in->read_fixed();
    out->m_sharpness = in->read_fixed();
    in->read_u8();
    if (get_verbose_parse()) {
        log_msg("reading CSMTextSetting tag\n");
        log_msg("\tm_use_flashtype = %s\n", out->m_use_flashtype ? "true" : "false");
        log_msg("\tm_grid_fit = %d\n", static_cast<int>(out->m_grid_fit));
        log_msg("\tm_thickness = %f\n", out->m_thickness);
        log_msg("\tm_sharpness = %f\n", out->m_sharpness);
    }
    return true;
}

void text_character_def::csm_textsetting(stream* in, int tag_type) {
    // Read into a local first, so a rejected tag leaves the current settings as they are.
    csm_settings s;
    if (!read_csm_textsetting(in, tag_type, &s)) return;
    m_use_flashtype = s.m_use_flashtype;
    m_grid_fit = s.m_grid_fit;
    m_thickness = s.m_thickness;
    m_sharpness = s.m_sharpness;
}

// Drawing.

void display_glyph_records(const matrix& placement, display_character* instance,
                           const array<text_glyph_record>& records, movie_definition_sub* movie) {
    if (instance == nullptr) return;
    array<fill_style> fill_styles;
    fill_styles.resize(1);
    array<line_style> line_styles;
    matrix base = instance->get_world_matrix();
    base.concatenate(placement);
    const cxform cx = instance->get_world_cxform();
    const float pixel_scale = instance->get_pixel_scale();
    float scale = 1.0f;
    // The pen is kept across runs: a run without an x or y offset goes on from where the last
    // drawn run left it.
    float x = 0.0f;
    float y = 0.0f;
    for (int i = 0; i < records.size(); i++) {
        // Fonts resolve into the record the first time it is drawn; the
        // records are the definition's own, shared by its instances.
        text_glyph_record& rec = const_cast<text_glyph_record&>(records[i]);
        rec.m_style.resolve_font(movie);
        font* f = rec.m_style.m_font.get();
        if (f == nullptr) continue;
        // Glyph shapes are drawn on a 1024-unit square, so a height of 240 gives about 0.234 twips
        // per unit. DefineFont3 shapes are 20 times finer, hence the further division.
        scale = rec.m_style.m_text_height / 1024.0f;
        if (f->is_define_font3()) scale /= 20.0f;
        if (rec.m_style.m_has_x_offset) x = rec.m_style.m_x_offset;
        if (rec.m_style.m_has_y_offset) y = rec.m_style.m_y_offset;
        fill_styles[0].set_color(rec.m_style.m_color);
        // Used by the box and bitmap branches. The outline branches pass the plain colour and cx
        // separately instead.
        const rgba transformed = cx.transform(rec.m_style.m_color);
        for (int j = 0; j < rec.m_glyphs.size(); j++) {
            const glyph& g = rec.m_glyphs[j];
            // Starts afresh from base for each glyph, so that offsets and scales do not pile up.
            // Translating before scaling keeps x and y in twips, untouched by the font scale.
            matrix m = base;
            m.concatenate_translation(x, y);
            m.concatenate_scale(scale);
            if (g.m_glyph_index == -1 && g.m_bitmap_info.get() == nullptr) {
                render::set_matrix(m);
                render::line_style_color(transformed);
                render::draw_line_strip(k_empty_box, 5);
            } else if (g.m_bitmap_info.get() != nullptr && g.m_fontsize > 0) {
                render::set_matrix(m);
                render::line_style_color(transformed);
                rect uv;
                uv.x_min = 0;
                uv.x_max = g.m_bounds.x_max;
                uv.y_min = 0;
                uv.y_max = g.m_bounds.y_max;
                rect quad;
                // Bounds are fractions of the bitmap, and its minimum corner is moved onto the
                // pen. With x bounds 0.25 to 0.75, a 32-pixel width and font size 16, s is 64 and
                // sx 2048, so the quad runs from -512 to 1024 font units.
                quad.x_min = -g.m_bounds.x_min;
                quad.x_max = g.m_bounds.x_max - g.m_bounds.x_min;
                quad.y_min = -g.m_bounds.y_min;
                quad.y_max = g.m_bounds.y_max - g.m_bounds.y_min;
                // Cancels the font scale in m: at height 320 and size 16, 64 * 0.3125 makes one
                // bitmap pixel 20 twips, which is one pixel before the instance's own scaling.
                float s = 1024.0f / static_cast<float>(g.m_fontsize);
                if (f->is_define_font3()) s *= 20.0f;
                const float sx = static_cast<float>(g.m_bitmap_info->get_width()) * s;
                const float sy = static_cast<float>(g.m_bitmap_info->get_height()) * s;
                quad.x_min *= sx;
                quad.x_max *= sx;
                quad.y_min *= sy;
                quad.y_max *= sy;
                render::draw_bitmap(m, g.m_bitmap_info.get(), quad, uv, transformed);
            } else if (g.m_shape_glyph.get() != nullptr) {
                g.m_shape_glyph->display(m, cx, pixel_scale, fill_styles, line_styles, render_handler::BLEND_NORMAL);
            } else if (g.m_glyph_index >= 0) {
                // Reached by glyphs that were never given an outline; the font may have none for
                // the index.
                shape_character_def* shape = f->get_glyph_by_index(g.m_glyph_index);
                if (shape) shape->display(m, cx, pixel_scale, fill_styles, line_styles, render_handler::BLEND_NORMAL);
            }
            // Applied even when nothing was drawn, so a missing glyph keeps its space. It is not
            // multiplied by scale, as advances share the units of x.
            x += g.m_glyph_advance;
        }
    }
}

// Loaders.

void define_text_loader(stream* in, int tag_type, movie_definition_sub* m) {
    if (tag_type != 11 && tag_type != 33) return;
    if (!text_tag_has(in, 2)) return;
    const int id = in->read_u16();
    gc_ptr<text_character_def> def = TU_GC_NEW(text_character_def, (m->get_player(), m));
    if (get_verbose_parse()) log_msg("text_character, id = %d\n", id);
    // The result is not tested: a definition whose records broke off is still added, with the runs
    // read so far, so its id can be found.
    def->read(in, tag_type, m);
    m->add_character(id, def.get());
}

void register_text_loaders() {
    ensure_loaders_registered();
    const struct {
        int tag;
        loader_function loader;
    } loaders[] = {{11, define_text_loader}, {33, define_text_loader}, {37, define_edit_text_loader}};
    for (const auto& l : loaders) {
        loader_function existing = nullptr;
        // Only tags without a loader are filled in, so one registered earlier stays in place and
        // calling this again changes nothing.
        if (!get_tag_loader(l.tag, &existing)) register_tag_loader(l.tag, l.loader);
    }
}

}  // namespace swfplayer
