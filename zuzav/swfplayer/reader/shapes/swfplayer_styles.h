#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_STYLES_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_STYLES_H

// The fill and line styles of vector shapes: solid colours, linear and
// radial gradients (drawn as a small premultiplied texture sampled through
// the gradient matrix), bitmap fills, and lines of one colour and width.
// Morph shapes interpolate pairs of them.
//
// Readers answer false (with a log line) for a record this player does
// not accept: an unknown fill type, a gradient without records, a focal
// gradient outside DefineShape4. The caller refuses the whole shape.

#include <cmath>

#include "base/container.h"
#include "base/ref_counted.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_types.h"

namespace image {
class rgba;
}

namespace swfplayer {

class stream;
class movie_definition_sub;

struct gradient_record {
    gradient_record() : m_ratio(0) {}
    void read(stream* in, int tag_type);

    unsigned char m_ratio;
    rgba m_color;
};

class base_fill_style {
public:
    virtual ~base_fill_style() {}
    virtual void apply(int fill_side, float ratio, render_handler::bitmap_blend_mode blend_mode) const = 0;
};

class fill_style : public base_fill_style {
public:
    fill_style();
    explicit fill_style(bitmap_character_def* bitmap);
    ~fill_style() override;

    bool read(stream* in, int tag_type, movie_definition_sub* m);
    void apply(int fill_side, float ratio, render_handler::bitmap_blend_mode blend_mode) const override;
    void set_lerp(const fill_style& a, const fill_style& b, float t);

    int get_type() const { return m_type; }
    rgba get_color() const { return m_color; }
    void set_color(const rgba& c) { m_color = c; }

    image::rgba* create_gradient_bitmap() const;
    rgba sample_gradient(int ratio) const;

    // Reads a gradient's matrix into m_gradient_matrix (the morph reader
    // builds both of its forms this way).
    void set_gradient_matrix_from(const matrix& m);

    int m_type;
    rgba m_color;
    matrix m_gradient_matrix;
    array<gradient_record> m_gradients;
    mutable gc_ptr<bitmap_info> m_gradient_bitmap_info;
    gc_ptr<bitmap_character_def> m_bitmap_character;
    matrix m_bitmap_matrix;
};

class base_line_style {
public:
    virtual ~base_line_style() {}
    virtual void apply(float ratio) const = 0;
};

class line_style : public base_line_style {
public:
    line_style();

    bool read(stream* in, int tag_type, movie_definition_sub* m);
    void apply(float ratio) const override;
    unsigned short get_width() const { return m_width; }
    const rgba& get_color() const { return m_color; }

    unsigned short m_width;
    rgba m_color;
    fill_style m_fill_style;
    unsigned char m_start_cap_style;
    unsigned char m_join_style;
    bool m_has_fill;
    bool m_no_hscale;
    bool m_no_vscale;
    bool m_pixel_hinting;
    bool m_no_close;
    unsigned char m_end_cap_style;
    unsigned short m_miter_limit_factor;
};

// Half-up rounding of interpolated style values (widths, gradient ratios).
inline float frnd(float f) { return std::floor(f + 0.5f); }

}  // namespace swfplayer

#endif
