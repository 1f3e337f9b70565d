/*
 * Value types with the arithmetic that goes with them: points and rectangles are moved by a
 * matrix, byte colours by a cxform. The read methods fill an object from a movie's stream, after
 * which it keeps no link to that stream. Matrix and cxform elements are read back as plain floats,
 * so a calculation runs in float and is checked when its result is stored in an element.
 */
#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_TYPES_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_TYPES_H

// Positions, bounds, transforms and colours as movies store them, in
// twips (1/20 pixel), with the readers of their SWF records. Every
// element of a transform is a tu_float: arithmetic that overflows or
// yields NaN stores 0, so a damaged matrix can never spread infinities
// through the display list.

namespace swfplayer {

class stream;

class tu_float {
public:
    tu_float() : m_value(0.0f) {}
    tu_float(float v) { set(v); }
    tu_float& operator=(float v) {
        set(v);
        return *this;
    }
    // The sum is made in plain float and checked afterwards: 3e38 + 3e38 overflows to infinity, so
    // 0 is stored.
    tu_float& operator+=(float v) {
        set(m_value + v);
        return *this;
    }
    tu_float& operator*=(float v) {
        set(m_value * v);
        return *this;
    }
    operator float() const { return m_value; }

private:
    void set(float v);
    float m_value;
};

// t runs from 0 at a to 1 at b, so flerp(10, 20, 0.25) is 12.5; a t outside that range
// extrapolates.
inline float flerp(float a, float b, float t) { return (b - a) * t + a; }

struct point {
    float m_x;
    float m_y;
    point() : m_x(0), m_y(0) {}
    point(float x, float y) : m_x(x), m_y(y) {}
    bool bitwise_equal(const point& p) const;
    float get_length() const;
    void twips_to_pixels();
    void pixels_to_twips();
};

class matrix;

struct rect {
    float x_min;
    float x_max;
    float y_min;
    float y_max;

    // The all-zero rectangle is a point at the origin, not an empty marker, so call set_to_point
    // before the first expand_to_point or the origin is pulled in.
    rect() : x_min(0), x_max(0), y_min(0), y_max(0) {}
    void read(stream* in);
    void read2(stream* in);
    float width() const { return x_max - x_min; }
    float height() const { return y_max - y_min; }
    point get_corner(int i) const;
    bool point_test(float x, float y) const;
    bool bound_test(const rect& r) const;
    void set_to_point(float x, float y);
    void set_to_point(const point& p) { set_to_point(p.m_x, p.m_y); }
    void expand_to_point(float x, float y);
    void expand_to_point(const point& p) { expand_to_point(p.m_x, p.m_y); }
    void expand_to_rect(const rect& r);
    void enclose_transformed_rect(const matrix& m, const rect& r);
    void set_lerp(const rect& a, const rect& b, float t);
    void twips_to_pixels();
    void pixels_to_twips();
    void print() const;
};

class matrix {
public:
    // Row 0 gives x and row 1 gives y. Columns 0 and 1 hold scale and rotation, column 2 the
    // translation.
    tu_float m[2][3];
    // Shared and writable, so take a copy before changing it.
    static matrix identity;

    matrix() { set_identity(); }
    void set_identity();
    void read(stream* in);
    void concatenate(const matrix& n);
    void concatenate_translation(float tx, float ty);
    void concatenate_scale(float s);
    void set_lerp(const matrix& a, const matrix& b, float t);
    void set_scale_rotation(float x_scale, float y_scale, float angle);
    void transform(point* result, const point& p) const;
    void transform_vector(point* result, const point& v) const;
    void transform(rect* r) const;
    void transform_by_inverse(point* result, const point& p) const;
    void transform_by_inverse(rect* r) const;
    void set_inverse(const matrix& n);
    float get_determinant() const;
    bool does_flip() const;
    float get_max_scale() const;
    float get_x_scale() const;
    float get_y_scale() const;
    float get_rotation() const;
    void print() const;
};

// Declared early because cxform::transform names rgba as its return type before the struct is
// defined.
struct rgba;

class cxform {
public:
    // Rows are red, green, blue and alpha; column 0 multiplies and column 1 is then added on the 0
    // to 255 scale.
    tu_float m[4][2];
    static cxform identity;

    cxform();
    void read_rgb(stream* in);
    void read_rgba(stream* in);
    void concatenate(const cxform& c);
    rgba transform(const rgba& in) const;
    void clamp();
    void print() const;
};

struct rgba {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;

    rgba() : r(255), g(255), b(255), a(255) {}
    rgba(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Explicit, so that a plain number is not silently taken as a colour.
    explicit rgba(double rgb) { set(rgb); }
    void set(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_) {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }
    void set(double rgb);
    void read_rgb(stream* in);
    void read_rgba(stream* in);
    void read(stream* in, int tag_type);
    void set_lerp(const rgba& a, const rgba& b, float t);
    void print() const;
};

}  // namespace swfplayer

#endif
