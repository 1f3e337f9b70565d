/*
 * Reads the rectangle, matrix and colour records of a movie and does the arithmetic on them.
 * Rectangle, matrix and colour transform records begin on a byte boundary and are read field by
 * field, so the order of the read statements is the file format. Points go through a matrix
 * directly, a rectangle by way of its four corners, and colours through a cxform one channel at a
 * time.
 */
#include "reader/swfplayer_types.h"

#include <cmath>
#include <cstring>

#include "base/swfplayer_log.h"
#include "base/utility.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

// NaN needs no test of its own: it fails both comparisons and takes the 0 branch.
void tu_float::set(float v) {
    // Below -FLT_MAX, above FLT_MAX or NaN: stored as 0.
    m_value = (v >= -3.4028235e38f && v <= 3.4028235e38f) ? v : 0.0f;
}

// Compares the bytes, not the values: 0.0 and -0.0 differ here, while two NaNs with the same bits
// are equal.
bool point::bitwise_equal(const point& p) const {
    return std::memcmp(&m_x, &p.m_x, sizeof m_x) == 0 && std::memcmp(&m_y, &p.m_y, sizeof m_y) == 0;
}

// Squares and adds in double, since a float square already overflows for coordinates near 1e20.
float point::get_length() const {
    return static_cast<float>(std::sqrt(static_cast<double>(m_x) * m_x + static_cast<double>(m_y) * m_y));
}

void point::twips_to_pixels() {
    m_x /= 20.0f;
    m_y /= 20.0f;
}

void point::pixels_to_twips() {
    m_x *= 20.0f;
    m_y *= 20.0f;
}

void rect::read(stream* in) {
    in->align();
    // One 5-bit width serves all four signed fields, which come as an x pair and then a y pair,
    // not corner by corner.
    const int nbits = static_cast<int>(in->read_uint(5));
    x_min = static_cast<float>(in->read_sint(nbits));
    x_max = static_cast<float>(in->read_sint(nbits));
    y_min = static_cast<float>(in->read_sint(nbits));
    y_max = static_cast<float>(in->read_sint(nbits));
}

void rect::read2(stream* in) {
    in->align();
    x_min = static_cast<float>(in->read_u32());
    x_max = static_cast<float>(in->read_u32());
    y_min = static_cast<float>(in->read_u32());
    y_max = static_cast<float>(in->read_u32());
}

// Corners run round the rectangle: 0 is (x_min, y_min), 1 is (x_max, y_min), 2 is (x_max, y_max),
// 3 is (x_min, y_max).
point rect::get_corner(int i) const {
    TU_ASSERT(i >= 0 && i < 4);
    const float x = (i == 0 || i == 3) ? x_min : x_max;
    const float y = (i < 2) ? y_min : y_max;
    return point(x, y);
}

bool rect::point_test(float x, float y) const { return x >= x_min && x <= x_max && y >= y_min && y <= y_max; }

// Rectangles that only touch along an edge count as overlapping, because the rejections use strict
// comparisons.
bool rect::bound_test(const rect& r) const {
    if (x_max < r.x_min || x_min > r.x_max || y_min > r.y_max || y_max < r.y_min) return false;
    return true;
}

void rect::set_to_point(float x, float y) {
    x_min = x_max = x;
    y_min = y_max = y;
}

void rect::expand_to_point(float x, float y) {
    x_min = fmin(x_min, x);
    y_min = fmin(y_min, y);
    x_max = fmax(x_max, x);
    y_max = fmax(y_max, y);
}

void rect::expand_to_rect(const rect& r) {
    expand_to_point(r.x_min, r.y_min);
    expand_to_point(r.x_max, r.y_max);
}

// Gives the upright box round the moved corners, so a 10 by 10 square turned by 45 degrees needs
// about 14.14 by 14.14. r must not be this same rectangle, because its corners are still read
// after set_to_point has overwritten the bounds.
void rect::enclose_transformed_rect(const matrix& m, const rect& r) {
    point p;
    m.transform(&p, r.get_corner(0));
    set_to_point(p);
    for (int i = 1; i < 4; i++) {
        m.transform(&p, r.get_corner(i));
        expand_to_point(p);
    }
}

void rect::set_lerp(const rect& a, const rect& b, float t) {
    x_min = flerp(a.x_min, b.x_min, t);
    x_max = flerp(a.x_max, b.x_max, t);
    y_min = flerp(a.y_min, b.y_min, t);
    y_max = flerp(a.y_max, b.y_max, t);
}

void rect::twips_to_pixels() {
    x_min /= 20.0f;
    x_max /= 20.0f;
    y_min /= 20.0f;
    y_max /= 20.0f;
}

void rect::pixels_to_twips() {
    x_min *= 20.0f;
    x_max *= 20.0f;
    y_min *= 20.0f;
    y_max *= 20.0f;
}

void rect::print() const {
    log_msg("xmin = %g, ymin = %g, xmax = %g, ymax = %g\n", x_min / 20.0, y_min / 20.0, x_max / 20.0,
            y_max / 20.0);
}

matrix matrix::identity;

void matrix::set_identity() {
    m[0][0] = 1.0f;
    m[0][1] = 0.0f;
    m[0][2] = 0.0f;
    m[1][0] = 0.0f;
    m[1][1] = 1.0f;
    m[1][2] = 0.0f;
}

void matrix::read(stream* in) {
    in->align();
    // Starts from identity because scale, rotation and translation may each be absent from the
    // record.
    set_identity();
    if (in->read_bool()) {
        const int nbits = static_cast<int>(in->read_uint(5));
        // 16.16 fixed point: a raw 32768 is 0.5 and 65536 is 1.
        m[0][0] = static_cast<float>(in->read_sint(nbits)) / 65536.0f;
        m[1][1] = static_cast<float>(in->read_sint(nbits)) / 65536.0f;
    }
    if (in->read_bool()) {
        const int nbits = static_cast<int>(in->read_uint(5));
        // m[1][0] is stored first, then m[0][1]; swapping them would turn a rotation the other
        // way.
        m[1][0] = static_cast<float>(in->read_sint(nbits)) / 65536.0f;
        m[0][1] = static_cast<float>(in->read_sint(nbits)) / 65536.0f;
    }
    const int nbits = static_cast<int>(in->read_uint(5));
    if (nbits > 0) {
        // Translation is in whole twips, so it is not divided by 65536.
        m[0][2] = static_cast<float>(in->read_sint(nbits));
        m[1][2] = static_cast<float>(in->read_sint(nbits));
    }
}

// The result applies n first and the old matrix second. With a translation of 10 here and a scale
// of 2 in n, x = 3 becomes 6 and then 16. It is built in a temporary, since later elements still
// need the old ones and n may be this same matrix.
void matrix::concatenate(const matrix& n) {
    matrix t;
    for (int r = 0; r < 2; r++) {
        t.m[r][0] = m[r][0] * n.m[0][0] + m[r][1] * n.m[1][0];
        t.m[r][1] = m[r][0] * n.m[0][1] + m[r][1] * n.m[1][1];
        t.m[r][2] = m[r][0] * n.m[0][2] + m[r][1] * n.m[1][2] + m[r][2];
    }
    *this = t;
}

void matrix::concatenate_translation(float tx, float ty) {
    m[0][2] += m[0][0] * tx + m[0][1] * ty;
    m[1][2] += m[1][0] * tx + m[1][1] * ty;
}

// The translation column stays as it is because the scale acts on points before this matrix does.
void matrix::concatenate_scale(float s) {
    m[0][0] *= s;
    m[0][1] *= s;
    m[1][0] *= s;
    m[1][1] *= s;
}

void matrix::set_lerp(const matrix& a, const matrix& b, float t) {
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) m[r][c] = flerp(a.m[r][c], b.m[r][c], t);
}

void matrix::set_scale_rotation(float x_scale, float y_scale, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    m[0][0] = x_scale * c;
    m[0][1] = -y_scale * s;
    m[1][0] = x_scale * s;
    m[1][1] = y_scale * c;
}

// result must be another object than p: m_y is computed from p.m_x after result->m_x is written.
void matrix::transform(point* result, const point& p) const {
    TU_ASSERT(result);
    TU_ASSERT(&p != result);
    result->m_x = m[0][0] * p.m_x + m[0][1] * p.m_y + m[0][2];
    result->m_y = m[1][0] * p.m_x + m[1][1] * p.m_y + m[1][2];
}

void matrix::transform_vector(point* result, const point& v) const {
    TU_ASSERT(result);
    TU_ASSERT(&v != result);
    result->m_x = m[0][0] * v.m_x + m[0][1] * v.m_y;
    result->m_y = m[1][0] * v.m_x + m[1][1] * v.m_y;
}

void matrix::transform(rect* r) const {
    // The copy keeps the source corners readable while *r is being overwritten.
    rect src = *r;
    r->enclose_transformed_rect(*this, src);
}

void matrix::transform_by_inverse(point* result, const point& p) const {
    matrix inv;
    inv.set_inverse(*this);
    inv.transform(result, p);
}

void matrix::transform_by_inverse(rect* r) const {
    matrix inv;
    inv.set_inverse(*this);
    inv.transform(r);
}

void matrix::set_inverse(const matrix& n) {
    TU_ASSERT(this != &n);
    const float det = n.m[0][0] * n.m[1][1] - n.m[0][1] * n.m[1][0];
    // A zero determinant has no inverse, and dividing by it must be avoided; only the translation
    // is undone.
    if (det == 0.0f) {
        set_identity();
        m[0][2] = -n.m[0][2];
        m[1][2] = -n.m[1][2];
        return;
    }
    const float i = 1.0f / det;
    m[0][0] = n.m[1][1] * i;
    m[1][1] = n.m[0][0] * i;
    m[0][1] = -n.m[0][1] * i;
    m[1][0] = -n.m[1][0] * i;
    // Uses the linear part just stored above, so it must come after it. For a scale of 2 and an x
    // translation of 10, the x elements become 0.5 and -5, which takes 30 back to 10.
    m[0][2] = -(m[0][0] * n.m[0][2] + m[0][1] * n.m[1][2]);
    m[1][2] = -(m[1][0] * n.m[0][2] + m[1][1] * n.m[1][2]);
}

float matrix::get_determinant() const { return m[0][0] * m[1][1] - m[1][0] * m[0][1]; }

bool matrix::does_flip() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0] < 0; }

float matrix::get_max_scale() const {
    const float a = m[0][0] * m[0][0] + m[0][1] * m[0][1];
    const float b = m[1][0] * m[1][0] + m[1][1] * m[1][1];
    return std::sqrt(fmax(a, b));
}

// A mirrored matrix shows its minus sign here on x, while get_y_scale is never negative.
float matrix::get_x_scale() const {
    float s = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]);
    if (get_determinant() < 0) s = -s;
    return s;
}

float matrix::get_y_scale() const { return std::sqrt(m[1][1] * m[1][1] + m[0][1] * m[0][1]); }

float matrix::get_rotation() const {
    if (get_determinant() < 0) return static_cast<float>(std::atan2(static_cast<double>(m[1][0]), -static_cast<double>(m[0][0])));
    return static_cast<float>(std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[0][0])));
}

void matrix::print() const {
    for (int r = 0; r < 2; r++) log_msg("| %4.4f %4.4f %4.4f |\n", float(m[r][0]), float(m[r][1]), m[r][2] / 20.0f);
}

cxform cxform::identity;

cxform::cxform() {
    for (int c = 0; c < 4; c++) {
        m[c][0] = 1.0f;
        m[c][1] = 0.0f;
    }
}

namespace {

void read_cxform(cxform* cx, stream* in, bool with_alpha) {
    in->align();
    const bool has_add = in->read_bool();
    const bool has_mult = in->read_bool();
    const int nbits = static_cast<int>(in->read_uint(4));
    const int channels = with_alpha ? 4 : 3;
    // Resets all four channels first, so a missing term, or alpha in an RGB record, is left at
    // multiplier 1 and offset 0.
    for (int c = 0; c < 4; c++) {
        cx->m[c][0] = 1.0f;
        cx->m[c][1] = 0.0f;
    }
    // The multipliers come first in the stream although the add flag precedes the multiply flag.
    // They are 8.8 fixed point: 128 is 0.5 and 256 is 1.
    if (has_mult)
        for (int c = 0; c < channels; c++) cx->m[c][0] = static_cast<float>(in->read_sint(nbits)) / 256.0f;
    if (has_add)
        for (int c = 0; c < channels; c++) cx->m[c][1] = static_cast<float>(in->read_sint(nbits));
}

unsigned char clamp_channel(float v) {
    // Written as a negated test so that NaN gives 0 too.
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<unsigned char>(v);
}

}  // namespace

void cxform::read_rgb(stream* in) { read_cxform(this, in, false); }

void cxform::read_rgba(stream* in) { read_cxform(this, in, true); }

void cxform::concatenate(const cxform& c) {
    for (int i = 0; i < 4; i++) {
        // The offset comes first because it needs the multiplier as it was before the next line.
        // The result applies c first: multiplier 0.5 and offset 10 here, with an offset of 20 in
        // c, give 10 + 0.5 * 20 = 20.
        m[i][1] += m[i][0] * c.m[i][1];
        m[i][0] *= c.m[i][0];
    }
}

// The cut to a byte comes after both steps: 200 with multiplier 1 and offset 100 gives 300, stored
// as 255.
rgba cxform::transform(const rgba& in) const {
    rgba out;
    out.r = clamp_channel(in.r * m[0][0] + m[0][1]);
    out.g = clamp_channel(in.g * m[1][0] + m[1][1]);
    out.b = clamp_channel(in.b * m[2][0] + m[2][1]);
    out.a = clamp_channel(in.a * m[3][0] + m[3][1]);
    return out;
}

void cxform::clamp() {
    for (int i = 0; i < 4; i++) {
        m[i][0] = fclamp(m[i][0], 0.0f, 1.0f);
        m[i][1] = fclamp(m[i][1], -255.0f, 255.0f);
    }
}

void cxform::print() const {
    log_msg("    *         +\n");
    for (int i = 0; i < 4; i++) log_msg("| %4.4f %4.4f|\n", float(m[i][0]), float(m[i][1]));
}

void rgba::set(double rgb) {
    // Saturating: a colour number out of the int range is not undefined.
    int n;
    if (!(rgb == rgb)) n = 0;
    else if (rgb >= 2147483647.0) n = 2147483647;
    else if (rgb <= -2147483648.0) n = -2147483647 - 1;
    else n = static_cast<int>(rgb);
    // 0xFF8000 splits into 255, 128 and 0; bits above the low 24 are dropped.
    r = static_cast<unsigned char>((n >> 16) & 0xFF);
    g = static_cast<unsigned char>((n >> 8) & 0xFF);
    b = static_cast<unsigned char>(n & 0xFF);
    a = 255;
}

void rgba::read_rgb(stream* in) {
    r = in->read_u8();
    g = in->read_u8();
    b = in->read_u8();
    a = 255;
}

void rgba::read_rgba(stream* in) {
    read_rgb(in);
    a = in->read_u8();
}

// The tag type decides whether an alpha byte follows, so a wrong one would leave the stream a byte
// off for the next read.
void rgba::read(stream* in, int tag_type) {
    if (tag_type < 23) read_rgb(in);
    else read_rgba(in);
}

// Adding 0.5 before the cut rounds to the nearest byte: halfway from 10 to 13 is 11.5, stored as
// 12.
void rgba::set_lerp(const rgba& x, const rgba& y, float t) {
    r = static_cast<unsigned char>(flerp(x.r, y.r, t) + 0.5f);
    g = static_cast<unsigned char>(flerp(x.g, y.g, t) + 0.5f);
    b = static_cast<unsigned char>(flerp(x.b, y.b, t) + 0.5f);
    a = static_cast<unsigned char>(flerp(x.a, y.a, t) + 0.5f);
}

void rgba::print() const { log_msg("rgba: %d %d %d %d\n", r, g, b, a); }

}  // namespace swfplayer
