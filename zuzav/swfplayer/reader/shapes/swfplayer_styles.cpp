/*
 * Reads the fill and line styles of a shape from the tag stream, prepares what drawing needs, and
 * hands each style to the render calls. A fill is read once; gradients are baked into a small
 * image together with a matrix that takes shape coordinates to its pixels, and bitmap fills keep a
 * similar inverted matrix. Apply then only picks the colour, gradient image or bitmap by m_type.
 * Morphs skip the reader and fill a style through set_lerp, which drops the baked image so that
 * the next apply builds it again.
 */
#include "reader/shapes/swfplayer_styles.h"

#include <cmath>

#include "base/image.h"
#include "base/swfplayer_log.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

void gradient_record::read(stream* in, int tag_type) {
    m_ratio = in->read_u8();
    m_color.read(in, tag_type);
}

fill_style::fill_style() : m_type(0) {}

// Type 0x43 makes apply clamp the bitmap at its edges instead of repeating it.
fill_style::fill_style(bitmap_character_def* bitmap) : m_type(0x43), m_bitmap_character(bitmap) {
    // One twip of shape space is 1/20 of a bitmap pixel.
    matrix m;
    m.m[0][0] = 20.0f;
    m.m[1][1] = 20.0f;
    m_bitmap_matrix.set_inverse(m);
}

fill_style::~fill_style() {}

// The transform concatenated last acts on a point first, so a shape point goes through the inverse
// of m into the gradient square, then is scaled, then shifted into the image. m_type must be set
// before the call, as it selects the image size.
void fill_style::set_gradient_matrix_from(const matrix& m) {
    m_gradient_matrix.set_identity();
    if (m_type == 0x10) {
        // The gradient square -16384..16384 covers the 256 pixels of the image.
        m_gradient_matrix.concatenate_translation(128.0f, 0.0f);
        // For example x = -16384 gives -128 + 128 = 0 and x = 16384 gives 128 + 128 = 256.
        m_gradient_matrix.concatenate_scale(1.0f / 128.0f);
    } else {
        // The radial image is 64 pixels wide and high: -16384 / 512 + 32 = 0 and 16384 / 512 + 32
        // = 64.
        m_gradient_matrix.concatenate_translation(32.0f, 32.0f);
        m_gradient_matrix.concatenate_scale(1.0f / 512.0f);
    }
    matrix inverse;
    inverse.set_inverse(m);
    m_gradient_matrix.concatenate(inverse);
}

// The fields must be taken in stream order, since whatever follows the style is read from where
// this stops. After a false answer the stream stands in the middle of the record, so the caller
// can't go on with the shape.
bool fill_style::read(stream* in, int tag_type, movie_definition_sub* m) {
    m_type = in->read_u8();
    if (get_verbose_parse()) log_msg("  fill_style read type = 0x%X\n", m_type);
    if (m_type == 0x00) {
        // Tags up to 22 store colours without an alpha byte.
        if (tag_type <= 22) m_color.read_rgb(in);
        else m_color.read_rgba(in);
        if (get_verbose_parse()) {
            log_msg("  color: ");
            m_color.print();
        }
        return true;
    }
    if (m_type == 0x10 || m_type == 0x12) {
        matrix input_matrix;
        input_matrix.read(in);
        set_gradient_matrix_from(input_matrix);
        // The count is the low four bits, so at most 15 records follow.
        const int count = in->read_u8() & 0x0F;
        if (count == 0) {
            // No colour to sample: there is no image to build for it.
            log_error("fill_style: a gradient without records; the shape is refused\n");
            return false;
        }
        m_gradients.resize(count);
        for (int i = 0; i < count; i++) m_gradients[i].read(in, tag_type);
        if (get_verbose_parse()) log_msg("  gradients: num_gradients = %d\n", count);
        // get_color then has an answer for a gradient too, namely its first record.
        m_color = m_gradients[0].m_color;
        // The pixels are built only when there is no movie or it reports 0 here; otherwise an
        // empty bitmap info takes their place, so the pointer is set on both paths.
        if (m == nullptr || m->get_create_bitmaps() == 0) {
            image::rgba* im = create_gradient_bitmap();
            m_gradient_bitmap_info = im ? render::create_bitmap_info_rgba(im) : render::create_bitmap_info_empty();
            delete im;
        } else {
            m_gradient_bitmap_info = render::create_bitmap_info_empty();
        }
        if (m) m->add_bitmap_info(m_gradient_bitmap_info.get());
        return true;
    }
    if (m_type == 0x13) {
        if (tag_type != 83) {
            log_error("fill_style: a focal gradient outside DefineShape4 (tag %d); the shape is refused\n", tag_type);
            return false;
        }
        // Read completely so the rest of the shape reads correctly; drawn as nothing.
        matrix dropped;
        dropped.read(in);
        const int count = in->read_u8() & 0x0F;
        for (int i = 0; i < count; i++) {
            in->read_u8();
            rgba c;
            c.read_rgba(in);
        }
        in->read_u16();
        return true;
    }
    if (m_type >= 0x40 && m_type <= 0x43) {
        const int id = in->read_u16();
        if (get_verbose_parse()) log_msg("  bitmap_char = %d\n", id);
        // Without a movie the character stays null, and apply then draws nothing for this fill.
        m_bitmap_character = m ? m->get_bitmap_character(id) : nullptr;
        matrix input_matrix;
        input_matrix.read(in);
        // The record maps bitmap pixels to shape space, while drawing needs the way from shape to
        // bitmap, hence the inverse.
        m_bitmap_matrix.set_inverse(input_matrix);
        if (get_verbose_parse()) m_bitmap_matrix.print();
        return true;
    }
    log_error("fill_style: unknown fill type 0x%X; the shape is refused\n", m_type);
    return false;
}

rgba fill_style::sample_gradient(int ratio) const {
    TU_ASSERT(ratio >= 0 && ratio <= 255);
    TU_ASSERT(m_type == 0x10 || m_type == 0x12);
    TU_ASSERT(m_gradients.size() > 0);
    // Ratios before the first record take its colour, and those past the last one take the last
    // colour.
    if (ratio < m_gradients[0].m_ratio) return m_gradients[0].m_color;
    for (int i = 1; i < m_gradients.size(); i++) {
        if (m_gradients[i].m_ratio >= ratio) {
            const gradient_record& g0 = m_gradients[i - 1];
            const gradient_record& g1 = m_gradients[i];
            float t = 0.0f;
            // Here g0's ratio is at most the asked one and g1's at least that, so t stays within 0
            // and 1. With records at 0 and 255, ratio 51 gives t = 0.2. Two equal ratios would
            // divide by zero, so t stays 0 and g0 wins.
            if (g0.m_ratio != g1.m_ratio)
                t = static_cast<float>(ratio - g0.m_ratio) / static_cast<float>(g1.m_ratio - g0.m_ratio);
            rgba result;
            result.set_lerp(g0.m_color, g1.m_color, t);
            return result;
        }
    }
    return m_gradients.back().m_color;
}

namespace {

// Scales each channel by alpha in integers, rounding down: red 200 at alpha 128 is stored as 25600
// / 255 = 100.
void set_premultiplied(image::rgba* im, int x, int y, const rgba& c) {
    im->set_pixel(x, y, static_cast<unsigned char>(c.r * c.a / 255), static_cast<unsigned char>(c.g * c.a / 255),
                  static_cast<unsigned char>(c.b * c.a / 255), c.a);
}

}  // namespace

// The caller owns the returned image and deletes it. Null means no records or a failed allocation.
image::rgba* fill_style::create_gradient_bitmap() const {
    TU_ASSERT(m_type == 0x10 || m_type == 0x12);
    if (m_gradients.size() == 0) return nullptr;
    if (m_type == 0x10) {
        image::rgba* im = image::create_rgba(256, 1);
        if (im == nullptr) return nullptr;
        // One pixel per ratio, so the pixel index is the ratio itself.
        for (int i = 0; i < 256; i++) set_premultiplied(im, i, 0, sample_gradient(i));
        return im;
    }
    image::rgba* im = image::create_rgba(64, 64);
    if (im == nullptr) return nullptr;
    // The centre lies between pixels 31 and 32, at 31.5, so columns 0 and 63 map to exactly -1 and
    // 1.
    const float c = (64 - 1) / 2.0f;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            const float nx = (x - c) / c;
            const float ny = (y - c) / c;
            const float sum = nx * nx + ny * ny;
            const float r = static_cast<float>(255.5 * std::sqrt(static_cast<double>(sum)));
            int index = static_cast<int>(std::floor(r));
            // The corners lie outside the circle: there sum is 2 and r about 361, beyond what
            // sample_gradient accepts.
            if (index > 255) index = 255;
            set_premultiplied(im, x, y, sample_gradient(index));
        }
    }
    return im;
}

void fill_style::apply(int fill_side, float /*ratio*/, render_handler::bitmap_blend_mode blend_mode) const {
    if (m_type == 0x00) {
        render::fill_style_color(fill_side, m_color);
        return;
    }
    if (m_type == 0x10 || m_type == 0x12) {
        // Null after set_lerp, so a morph's image is built on its first drawing; the member is
        // mutable for this.
        if (m_gradient_bitmap_info.get() == nullptr) {
            image::rgba* im = create_gradient_bitmap();
            if (im == nullptr) return;
            m_gradient_bitmap_info = render::create_bitmap_info_rgba(im);
            delete im;
        }
        if (m_gradient_bitmap_info->need_reload()) {
            image::rgba* im = create_gradient_bitmap();
            if (im) render::update_bitmap_info(m_gradient_bitmap_info.get(), im);
        }
        render::fill_style_bitmap(fill_side, m_gradient_bitmap_info.get(), m_gradient_matrix,
                                  render_handler::WRAP_CLAMP, blend_mode);
        return;
    }
    // A focal gradient (0x13) also gets here and, having no bitmap character, draws nothing.
    if (m_bitmap_character.get() != nullptr) {
        bitmap_info* bi = m_bitmap_character->get_bitmap_info();
        if (bi == nullptr) return;
        const render_handler::bitmap_wrap_mode wrap =
            (m_type == 0x41 || m_type == 0x43) ? render_handler::WRAP_CLAMP : render_handler::WRAP_REPEAT;
        render::fill_style_bitmap(fill_side, bi, m_bitmap_matrix, wrap, blend_mode);
    }
}

// This style must already hold as many gradient records as a and b, since the loop writes into
// them without resizing. Both ends must agree in type and bitmap, because neither can be blended.
void fill_style::set_lerp(const fill_style& a, const fill_style& b, float t) {
    TU_ASSERT(t >= 0 && t <= 1);
    TU_ASSERT(a.m_type == b.m_type);
    TU_ASSERT(m_gradients.size() == a.m_gradients.size());
    TU_ASSERT(m_gradients.size() == b.m_gradients.size());
    m_type = a.m_type;
    m_color.set_lerp(a.m_color, b.m_color, t);
    m_gradient_matrix.set_lerp(a.m_gradient_matrix, b.m_gradient_matrix, t);
    for (int i = 0; i < m_gradients.size(); i++) {
        // Rounds to the nearest step: 10 and 21 at t = 0.5 give 15.5, stored as 16.
        m_gradients[i].m_ratio =
            static_cast<unsigned char>(frnd(flerp(a.m_gradients[i].m_ratio, b.m_gradients[i].m_ratio, t)));
        m_gradients[i].m_color.set_lerp(a.m_gradients[i].m_color, b.m_gradients[i].m_color, t);
    }
    // The old image shows the previous ratios and colours.
    m_gradient_bitmap_info = nullptr;
    TU_ASSERT(a.m_bitmap_character == b.m_bitmap_character);
    m_bitmap_character = a.m_bitmap_character;
    m_bitmap_matrix.set_lerp(a.m_bitmap_matrix, b.m_bitmap_matrix, t);
}

line_style::line_style()
    : m_width(0),
      m_start_cap_style(0),
      m_join_style(0),
      m_has_fill(false),
      m_no_hscale(false),
      m_no_vscale(false),
      m_pixel_hinting(false),
      m_no_close(false),
      m_end_cap_style(0),
      m_miter_limit_factor(0) {}

bool line_style::read(stream* in, int tag_type, movie_definition_sub* m) {
    m_width = in->read_u16();
    if (tag_type != 83) {
        m_color.read(in, tag_type);
        return true;
    }
    // The flags from here to the end cap fill exactly 16 bits, including five that are skipped, so
    // the 16-bit read after them starts on a byte boundary.
    m_start_cap_style = static_cast<unsigned char>(in->read_uint(2));
    m_join_style = static_cast<unsigned char>(in->read_uint(2));
    m_has_fill = in->read_uint(1) == 1;
    m_no_hscale = in->read_uint(1) == 1;
    m_no_vscale = in->read_uint(1) == 1;
    m_pixel_hinting = in->read_uint(1) == 1;
    in->read_uint(5);
    m_no_close = in->read_uint(1) == 1;
    m_end_cap_style = static_cast<unsigned char>(in->read_uint(2));
    // The miter limit is in the stream only for join style 2.
    if (m_join_style == 2) m_miter_limit_factor = in->read_u16();
    // A filled line carries a fill style in place of its colour, so m_color isn't read.
    if (m_has_fill) return m_fill_style.read(in, 83, m);
    m_color.read(in, 83);
    return true;
}

void line_style::apply(float /*ratio*/) const {
    render::line_style_color(m_color);
    render::line_style_width(static_cast<float>(m_width));
}

}  // namespace swfplayer
