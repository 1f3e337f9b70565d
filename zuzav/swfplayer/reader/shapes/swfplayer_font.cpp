/*
 * Parses the font tags of a movie into font objects and answers glyph and kerning lookups on them.
 * define_font_loader builds a font, has it read its tag and registers it under its id; the info,
 * align-zone and name loaders then find it by that id, so they work only after the font tag. The
 * glyph index ties the tables together: it is the position in the outline, advance and zone arrays
 * and the value the code table stores. get_glyph goes from a character code to that index, asks
 * the device provider for an image, and otherwise falls back on the outline and its advance.
 */
#include "reader/shapes/swfplayer_font.h"

#include <cstdio>

#include "base/swfplayer_log.h"
#include "reader/shapes/swfplayer_freetype.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

// Tag 10 fills only the glyph array and the owning movie, so these defaults stay in force for such
// a font until a font info or font name tag replaces them.
font::font(player* p)
    : character_def(p),
      m_name("Times New Roman"),
      m_owning_movie(nullptr),
      m_has_layout(false),
      m_unicode_chars(false),
      m_shift_jis_chars(false),
      m_ansi_chars(true),
      m_is_italic(false),
      m_is_bold(false),
      m_wide_codes(false),
      m_ascent(0),
      m_descent(0),
      m_leading(0),
      m_csm_table_hint(0) {}

font::~font() {}

namespace {

// Goes negative once reads have passed the end of the tag, so callers must keep their comparisons
// signed.
int bytes_left(stream* in) { return in->get_tag_end_position() - in->get_position(); }

}  // namespace

// Needs m_glyphs already sized to the offsets, since outlines are stored by index. On success the
// stream stands just after the last outline, and read() compares that position with the start of
// the code table.
bool font::read_glyph_shapes(stream* in, int table_base, const array<unsigned int>& offsets, int tag_type) {
    for (int i = 0; i < offsets.size(); i++) {
        // The sum is made in 64 bits because offsets can use all 32: base 100 plus 0xFFFFFFFF must
        // land far beyond the tag, not wrap round to 99.
        const long long at = static_cast<long long>(table_base) + offsets[i];
        if (at >= in->get_tag_end_position()) {
            log_error("font: glyph %d starts past the tag; the font is refused\n", i);
            return false;
        }
        in->set_position(static_cast<int>(at));
        gc_ptr<shape_character_def> s = TU_GC_NEW(shape_character_def, (get_player()));
        if (!s->read(in, tag_type, false, m_owning_movie)) {
            log_error("font: glyph %d does not read; the font is refused\n", i);
            return false;
        }
        m_glyphs[i] = s;
    }
    return true;
}

// Returns true early where a font is merely short of tables, keeping what was read so far; false
// makes define_font_loader mark the movie as damaged.
bool font::read(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 10 || tag_type == 48 || tag_type == 75);
    m_owning_movie = m;
    if (tag_type == 10) {
        if (get_verbose_parse()) log_msg("reading DefineFont\n");
        // Offsets count from the first byte of the offset table, so the position is taken before
        // the first of them is read.
        const int table_base = in->get_position();
        if (bytes_left(in) < 2) {
            m_glyphs.resize(0);
            return true;
        }
        array<unsigned int> offsets;
        // The first offset doubles as the size of the table, because the outlines follow it
        // directly. With 2-byte entries, a first offset of 12 means 6 glyphs.
        offsets.push_back(in->read_u16());
        if (get_verbose_parse()) log_msg("offset[0] = %d\n", offsets[0]);
        const int count = static_cast<int>(offsets[0] >> 1);
        // One offset is already consumed: for 6 glyphs, 5 more are due, which takes 10 bytes.
        if ((count - 1) * 2 > bytes_left(in)) {
            log_error("font: %d glyph offsets do not fit the tag; the font is refused\n", count);
            return false;
        }
        for (int i = 1; i < count; i++) {
            offsets.push_back(in->read_u16());
            if (get_verbose_parse()) log_msg("offset[%d] = %d\n", i, offsets[i]);
        }
        m_glyphs.resize(count);
        // A first offset of 0 or 1 gives no glyphs, yet one entry was pushed. It has to go, or
        // read_glyph_shapes would store into an empty glyph array.
        if (count == 0) offsets.resize(0);
        if (m == nullptr || m->get_create_font_shapes() == 0) return read_glyph_shapes(in, table_base, offsets, 2);
        return true;
    }

    if (get_verbose_parse()) log_msg("DefineFont%d tag\n", tag_type == 48 ? 2 : 3);
    // Eight single-bit reads make up one flags byte, so their order is fixed by the format.
    m_has_layout = in->read_uint(1) != 0;
    m_shift_jis_chars = in->read_uint(1) != 0;
    m_unicode_chars = in->read_uint(1) != 0;
    m_ansi_chars = in->read_uint(1) != 0;
    const bool wide_offsets = in->read_uint(1) != 0;
    m_wide_codes = in->read_uint(1) != 0;
    m_is_italic = in->read_uint(1) != 0;
    m_is_bold = in->read_uint(1) != 0;
    in->read_u8();  // language
    in->read_string_with_length(&m_name);
    const int glyph_count = in->read_u16();
    const int table_base = in->get_position();
    const int offset_size = wide_offsets ? 4 : 2;
    // A device font with no glyphs may end right after its glyph count
    // (the authoring tool writes it so): no code table, no layout.
    if (glyph_count == 0 && bytes_left(in) == 0) {
        m_glyphs.resize(0);
        return true;
    }
    // The extra entry is the offset of the code table, which ends the list: 100 glyphs with 4-byte
    // offsets need 404 bytes.
    if (static_cast<long long>(glyph_count + 1) * offset_size > bytes_left(in)) {
        log_error("font: %d glyph offsets do not fit the tag; the font is refused\n", glyph_count);
        return false;
    }
    array<unsigned int> offsets;
    for (int i = 0; i < glyph_count; i++) offsets.push_back(wide_offsets ? in->read_u32() : in->read_u16());
    const unsigned int code_table_offset = wide_offsets ? in->read_u32() : in->read_u16();
    m_glyphs.resize(glyph_count);
    const long long code_table_at = static_cast<long long>(table_base) + code_table_offset;

    // With outlines not wanted here, the stream jumps straight to the code table and the glyph
    // slots are only sized. A code table offset at or past the tag's end leaves a font without
    // codes.
    if (m != nullptr && m->get_create_font_shapes() != 0) {
        if (code_table_at >= in->get_tag_end_position()) return true;
        in->set_position(static_cast<int>(code_table_at));
    } else {
        if (!read_glyph_shapes(in, table_base, offsets, 22)) return false;
        // Offsets that do not end at the code table: outlines, nothing more.
        if (in->get_position() != code_table_at) return true;
    }
    // The layout has no offset of its own and begins where the codes end, so the code table must
    // be consumed first.
    read_code_table(in);
    if (m_has_layout) {
        m_ascent = in->read_s16();
        m_descent = in->read_s16();
        m_leading = in->read_s16();
        if (static_cast<long long>(glyph_count) * 2 > bytes_left(in)) {
            log_error("font: %d advances do not fit the tag; the font is refused\n", glyph_count);
            return false;
        }
        m_advance_table.resize(glyph_count);
        for (int i = 0; i < glyph_count; i++) m_advance_table[i] = in->read_s16();
        // The bounds are not kept, but they have no fixed size, so each must be parsed to reach
        // the kerning count behind them. The check inside the loop stops at the first one that
        // overruns.
        for (int i = 0; i < glyph_count; i++) {
            rect dropped;
            dropped.read(in);
            if (past_tag_end(in)) {
                log_error("font: the glyph bounds run past the tag; the font is refused\n");
                return false;
            }
        }
        const int kerning_count = in->read_u16();
        // Two codes and a 16-bit adjustment: 2+2+2 bytes with wide codes, 1+1+2 without.
        const int record_size = m_wide_codes ? 6 : 4;
        if (static_cast<long long>(kerning_count) * record_size > bytes_left(in)) {
            log_error("font: %d kerning records do not fit the tag; the font is refused\n", kerning_count);
            return false;
        }
        for (int i = 0; i < kerning_count; i++) {
            const unsigned int c0 = m_wide_codes ? in->read_u16() : in->read_u8();
            const unsigned int c1 = m_wide_codes ? in->read_u16() : in->read_u8();
            const float adjustment = in->read_s16();
            // The left code fills the high half of the key: 65 followed by 86 gives 0x00410056.
            // get_kerning_adjustment must build the same key. A repeated pair keeps its last
            // adjustment.
            m_kerning_pairs[(c0 << 16) | c1] = adjustment;
        }
    }
    // Catches the reads above that have no size check of their own, such as the ascent, descent
    // and leading.
    if (past_tag_end(in)) {
        log_error("font: the tables run past the tag; the font is refused\n");
        return false;
    }
    return true;
}

// Gives the code at position i the glyph index i, so a third code of 65 maps 65 to 2. m_glyphs
// must be sized and m_wide_codes set before the call, as they decide how many codes are read and
// how wide each is.
void font::read_code_table(stream* in) {
    if (get_verbose_parse()) log_msg("reading code table at offset %d\n", in->get_position());
    if (!m_code_table.empty()) {
        // A second table (a DefineFontInfo for a DefineFont2 font) is ignored.
        log_error("font: the font has a code table already; the second one is ignored\n");
        return;
    }
    const int count = m_glyphs.size();
    if (static_cast<long long>(count) * (m_wide_codes ? 2 : 1) > bytes_left(in)) {
        log_error("font: a code table of %d codes does not fit the tag; it is ignored\n", count);
        return;
    }
    for (int i = 0; i < count; i++) {
        if (m_wide_codes) {
            // Here a repeated code takes its last index, the reverse of the 8-bit branch: a code
            // at positions 3 and 7 ends up as 7.
            m_code_table[in->read_u16()] = i;
        } else {
            // A repeated 8-bit code keeps its first index.
            m_code_table.insert(std::make_pair(static_cast<unsigned short>(in->read_u8()), i));
        }
    }
}

// Replaces the name and style flags even when the font already has a code table and the new one is
// ignored. The flags come before the codes because the lowest bit sets their width; 0x05, for
// instance, means italic with wide codes.
void font::read_font_info(stream* in, int tag_type) {
    in->read_string_with_length(&m_name);
    const int flags = in->read_u8();
    m_unicode_chars = (flags & 0x20) != 0;
    m_shift_jis_chars = (flags & 0x10) != 0;
    m_ansi_chars = (flags & 0x08) != 0;
    m_is_italic = (flags & 0x04) != 0;
    m_is_bold = (flags & 0x02) != 0;
    m_wide_codes = (flags & 0x01) != 0;
    // Only tag 62 carries this byte; left unread, it would shift the codes after it by one.
    if (tag_type == 62) in->read_u8();  // language
    read_code_table(in);
}

// Zones are gathered in a local array and stored only when all have been read, so a tag that
// overruns leaves the earlier table, and with it the answer of is_define_font3(), unchanged.
void font::read_font_alignzones(stream* in, int /*tag_type*/) {
    m_csm_table_hint = static_cast<unsigned char>(in->read_uint(2));
    in->read_uint(6);
    array<zone_record> zones;
    zones.resize(m_glyphs.size());
    for (int i = 0; i < zones.size(); i++) {
        const int n = in->read_u8();
        for (int k = 0; k < n; k++) {
            zone_data z;
            z.m_alignment_coord = in->read_float16();
            z.m_range = in->read_float16();
            zones[i].m_zone_data.push_back(z);
        }
        zones[i].m_zone_mask_x = in->read_uint(1) == 1;
        zones[i].m_zone_mask_y = in->read_uint(1) == 1;
        in->read_uint(6);
        if (past_tag_end(in)) {
            log_error("define_font_alignzones: the zones run past the tag; they are ignored\n");
            return;
        }
    }
    // With at least one glyph, is_define_font3() is true from here on, and get_glyph uses the
    // twentyfold advance scale.
    m_zone_table = zones;
}

// Returns false only when the provider has no image and the code table does not hold the code.
bool font::get_glyph(glyph* g, unsigned short code, int fontsize) const {
    g->m_glyph_index = -1;
    g->m_glyph_advance = 512;
    auto it = m_code_table.find(code);
    if (it != m_code_table.end()) {
        g->m_glyph_index = it->second;
        g->m_shape_glyph = get_glyph_by_index(it->second);
    }
    // Text under one pixel high still renders at one pixel.
    if (fontsize < 1) fontsize = 1;
    // Asked even for a code missing from the table, so a character the font lacks can still be
    // drawn from the device font; the glyph index then stays -1 although the result is true.
    if (glyph_provider* provider = get_glyph_provider()) {
        bitmap_info* bi = provider->get_char_image(g->m_shape_glyph.get(), code, m_name, m_is_bold, m_is_italic,
                                                   fontsize, &g->m_bounds, &g->m_glyph_advance);
        if (bi != nullptr) {
            g->m_bitmap_info = bi;
            // Device advances are on a 1024-unit em, so 512, half an em, becomes 10240 here.
            if (is_define_font3()) g->m_glyph_advance *= 20;
            return true;
        }
    }
    if (g->m_glyph_index < 0) return false;
    // Without an advance for this index the default stays half an em: 512, or 10240 for a font
    // with zones.
    if (g->m_glyph_index < m_advance_table.size()) g->m_glyph_advance = m_advance_table[g->m_glyph_index];
    else if (is_define_font3()) g->m_glyph_advance = 512 * 20;
    return true;
}

// The font keeps the reference; the caller gets a plain pointer, null for an index out of range.
shape_character_def* font::get_glyph_by_index(int index) const {
    if (index < 0 || index >= m_glyphs.size()) return nullptr;
    return m_glyphs[index].get();
}

// A linear search in ascending code order: when several codes share a glyph the lowest is
// returned, and -1 when none has it.
int font::get_code_by_index(int index) const {
    for (const auto& e : m_code_table)
        if (e.second == index) return e.first;
    return -1;
}

// Both codes are cut to 16 bits to match the stored keys, and their order matters. A pair without
// a record adjusts by 0.
float font::get_kerning_adjustment(int last_code, int code) const {
    const unsigned int key = ((static_cast<unsigned int>(last_code) & 0xFFFF) << 16) |
                             (static_cast<unsigned int>(code) & 0xFFFF);
    auto it = m_kerning_pairs.find(key);
    return it == m_kerning_pairs.end() ? 0.0f : it->second;
}

// Loaders

void define_font_loader(stream* in, int tag_type, movie_definition_sub* m) {
    // The id comes off the stream before font::read, which takes the tables from what follows.
    const int id = in->read_u16();
    gc_ptr<font> f = TU_GC_NEW(font, (m->get_player()));
    if (!f->read(in, tag_type, m)) {
        char why[96];
        std::snprintf(why, sizeof why, "font %d (tag %d) could not be read", id, tag_type);
        m->set_damaged(why);
        return;
    }
    // Registered only after a complete read, so the loaders below cannot look up a refused font.
    m->add_font(id, f.get());
}

// An unknown id drops the tag with a log line; unlike a failed font tag, it does not mark the
// movie as damaged.
void define_font_info_loader(stream* in, int tag_type, movie_definition_sub* m) {
    const int id = in->read_u16();
    font* f = m->get_font(id);
    if (f == nullptr) {
        log_error("define_font_info_loader: can't find font w/ id %d\n", id);
        return;
    }
    f->read_font_info(in, tag_type);
}

void define_font_alignzones(stream* in, int tag_type, movie_definition_sub* m) {
    const int id = in->read_u16();
    font* f = m->get_font(id);
    if (f == nullptr) {
        log_error("define_font_alignzones: can't find font w/ id %d\n", id);
        return;
    }
    f->read_font_alignzones(in, tag_type);
}

void define_font_name(stream* in, int /*tag_type*/, movie_definition_sub* m) {
    const int id = in->read_u16();
    if (get_verbose_parse()) log_msg("\n  define_font_name\n");
    tu_string name;
    tu_string rights;
    in->read_string(&name);
    in->read_string(&rights);
    if (font* f = m->get_font(id)) {
        // The style flags are cleared with the rename because the provider picks a face by name
        // and style together; the new name is then looked up as a plain face.
        f->set_name(name);
        f->set_bold(false);
        f->set_italic(false);
    }
}

}  // namespace swfplayer
