#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_FONT_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_FONT_H

// Fonts embedded in a movie (DefineFont, DefineFont2, DefineFont3 with
// DefineFontInfo, DefineFontAlignZones and DefineFontName): glyph
// outlines, the code table, metrics, advances and kerning pairs, and the
// glyph lookup that prefers a device glyph image when the provider can
// render one.
//
// A font whose tables do not fit its tag (offsets past the tag, a glyph
// outline that does not read, counts larger than the bytes left) is
// refused, which refuses the movie. Tables that only fail to line up
// (offsets that do not end at the code table) leave the font without a
// code table, as the format allows.

#include <map>

#include "base/container.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/swfplayer_character_def.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_types.h"

namespace swfplayer {

class stream;
class movie_definition_sub;

enum { AS_FONT = 18 };

struct glyph {
    glyph() : m_glyph_index(-1), m_glyph_advance(512), m_fontsize(0) {}
    int m_glyph_index;
    float m_glyph_advance;
    gc_ptr<shape_character_def> m_shape_glyph;
    gc_ptr<bitmap_info> m_bitmap_info;
    rect m_bounds;
    int m_fontsize;
};

struct zone_data {
    float m_alignment_coord;
    float m_range;
};

struct zone_record {
    zone_record() : m_zone_mask_x(false), m_zone_mask_y(false) {}
    array<zone_data> m_zone_data;
    bool m_zone_mask_x;
    bool m_zone_mask_y;
};

class font : public character_def {
public:
    enum { class_id = AS_FONT };
    explicit font(player* p);
    ~font() override;
    bool is(int class_id) const override { return class_id == AS_FONT || character_def::is(class_id); }

    // False (logged) for a font this player does not accept.
    bool read(stream* in, int tag_type, movie_definition_sub* m);
    void read_font_info(stream* in, int tag_type);
    void read_font_alignzones(stream* in, int tag_type);
    void read_code_table(stream* in);

    bool get_glyph(glyph* g, unsigned short code, int fontsize) const;
    shape_character_def* get_glyph_by_index(int index) const;
    int get_code_by_index(int index) const;
    float get_kerning_adjustment(int last_code, int code) const;
    int get_glyph_count() const { return m_glyphs.size(); }

    const tu_string& get_name() const { return m_name; }
    void set_name(const tu_string& name) { m_name = name; }
    bool is_bold() const { return m_is_bold; }
    void set_bold(bool bold) { m_is_bold = bold; }
    bool is_italic() const { return m_is_italic; }
    void set_italic(bool italic) { m_is_italic = italic; }
    float get_ascent() const { return m_ascent; }
    float get_descent() const { return m_descent; }
    float get_leading() const { return m_leading; }
    bool is_define_font3() const { return m_zone_table.size() > 0; }
    movie_definition_sub* get_owning_movie() const { return m_owning_movie; }
    bool has_wide_codes() const { return m_wide_codes; }
    int get_code_table_size() const { return static_cast<int>(m_code_table.size()); }
    int get_advance_count() const { return m_advance_table.size(); }
    int get_kerning_count() const { return static_cast<int>(m_kerning_pairs.size()); }
    const array<zone_record>& get_zone_table() const { return m_zone_table; }

    void output_cached_data(tu_file* /*out*/, const cache_options& /*options*/) override {}
    void input_cached_data(tu_file* /*in*/) override {}

private:
    bool read_glyph_shapes(stream* in, int table_base, const array<unsigned int>& offsets, int tag_type);

    array<gc_ptr<shape_character_def> > m_glyphs;
    tu_string m_name;
    movie_definition_sub* m_owning_movie;
    bool m_has_layout;
    bool m_unicode_chars;
    bool m_shift_jis_chars;
    bool m_ansi_chars;
    bool m_is_italic;
    bool m_is_bold;
    bool m_wide_codes;
    std::map<unsigned short, int> m_code_table;
    float m_ascent;
    float m_descent;
    float m_leading;
    array<float> m_advance_table;
    std::map<unsigned int, float> m_kerning_pairs;
    unsigned char m_csm_table_hint;
    array<zone_record> m_zone_table;
};

// The tag loaders: DefineFont/2/3, DefineFontInfo/2, DefineFontAlignZones,
// DefineFontName.
void define_font_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_font_info_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_font_alignzones(stream* in, int tag_type, movie_definition_sub* m);
void define_font_name(stream* in, int tag_type, movie_definition_sub* m);

}  // namespace swfplayer

#endif
