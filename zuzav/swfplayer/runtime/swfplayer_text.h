#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_TEXT_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_TEXT_H

// Static text (DefineText, DefineText2): runs of glyph indices into the
// movie's fonts, laid out once by the authoring tool. The style and
// glyph-record types here are shared with edit text fields, which lay
// their own records out, and display_glyph_records draws both kinds.
//
// Text records come from downloaded movies: a record count that runs
// past its tag ends the records there, a run without a font is skipped,
// and a device glyph too small to render is drawn from its outline.

#include "base/container.h"
#include "reader/shapes/swfplayer_font.h"
#include "reader/swfplayer_character_def.h"
#include "reader/swfplayer_types.h"
#include "script/swfplayer_player.h"

namespace swfplayer {

class stream;
class movie_definition_sub;
class display_character;

enum text_class_ids { AS_TEXT_DEF = 60, AS_EDIT_TEXT_DEF = 61 };

struct text_style {
    text_style();

    // Looks the font up by id in the movie when none is set yet; logs
    // when the movie lacks it (or no id was ever given).
    void resolve_font(movie_definition_sub* m);

    int m_font_id;
    gc_ptr<font> m_font;
    // Edit text only: the font an HTML face replaced, put back when the
    // font tag closes.
    gc_ptr<font> m_saved_font;
    rgba m_color;
    float m_x_offset;
    float m_y_offset;
    float m_text_height;
    bool m_has_x_offset;
    bool m_has_y_offset;
    // Edit text only: twips per font unit, and the extra line space.
    float m_scale;
    float m_leading;
};

struct text_glyph_record {
    text_style m_style;
    array<glyph> m_glyphs;

    // The glyph entries of one run; false when they run past the tag.
    bool read(stream* in, int glyph_count, int glyph_bits, int advance_bits);
};

class text_character_def : public character_def, public reload_observer {
public:
    enum { class_id = AS_TEXT_DEF };

    text_character_def(player* p, movie_definition_sub* root_def);
    ~text_character_def() override;

    bool is(int class_id) const override { return class_id == AS_TEXT_DEF || character_def::is(class_id); }

    // Tags 11 and 33; false (logged) for another tag or records that
    // run past the tag, keeping the runs read before.
    bool read(stream* in, int tag_type, movie_definition_sub* m);
    void display(character* instance) override;
    void get_bound(rect* bound) override { *bound = m_rect; }
    void csm_textsetting(stream* in, int tag_type) override;
    void reload() override { m_device_glyphs_prepared = false; }

    const array<text_glyph_record>& get_records() const { return m_text_glyph_records; }
    const matrix& get_matrix() const { return m_matrix; }
    bool uses_flashtype() const { return m_use_flashtype; }
    unsigned int get_grid_fit() const { return m_grid_fit; }
    float get_thickness() const { return m_thickness; }
    float get_sharpness() const { return m_sharpness; }

private:
    void prepare_device_glyphs();

    movie_definition_sub* m_root_def;
    rect m_rect;
    matrix m_matrix;
    array<text_glyph_record> m_text_glyph_records;
    bool m_use_flashtype;
    unsigned int m_grid_fit;
    float m_thickness;
    float m_sharpness;
    bool m_device_glyphs_prepared;
};

// The CSMTextSetting fields, shared by both text kinds.
struct csm_settings {
    bool m_use_flashtype;
    unsigned int m_grid_fit;
    float m_thickness;
    float m_sharpness;
};
bool read_csm_textsetting(stream* in, int tag_type, csm_settings* out);

// Draws glyph records: placement is concatenated to the instance's world
// matrix; each run resolves its font in movie.
void display_glyph_records(const matrix& placement, display_character* instance,
                           const array<text_glyph_record>& records, movie_definition_sub* movie);

// Whether the open tag holds n more bytes.
bool text_tag_has(stream* in, int n);

// The loaders of tags 11 and 33 (static text) and 37 (edit text), and
// their registration in the tag-loader table.
void define_text_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_edit_text_loader(stream* in, int tag_type, movie_definition_sub* m);
void register_text_loaders();

}  // namespace swfplayer

#endif
