/*
 * Reads shape tags into paths of edges, hit-tests them and draws them through cached meshes.
 * read() walks bit-packed records with a pen position and a current path, which is stored in
 * m_paths when the pen moves or a style changes. display() works out an error tolerance from the
 * scale and looks for a cached mesh set that suits it, or builds one from the paths. The cache
 * must stay sorted by falling tolerance, because that search stops early. Style indices count from
 * 1 with 0 for none, and are lowered by one when handed to the tesselators.
 */
#include "reader/shapes/swfplayer_shape.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/utility.h"
#include "base/work_deadline.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

const float kFloatMax = 3.4028235e38f;

// The test is negated on purpose: NaN fails both comparisons and so takes the branch to 0.
float guarded(float v) {
    // As tu_float: out of range or NaN is stored as 0.
    if (!(v >= -kFloatMax && v <= kFloatMax)) return 0.0f;
    return v;
}

// Shared by all shapes: display() multiplies its tolerance by this, so 2 allows twice the curve
// error. Cached meshes need no flush when it changes, as they are matched by the resulting
// tolerance.
float s_curve_max_pixel_error = 1.0f;

}  // namespace

// The limits are applied to the int before it is narrowed, since the cast alone would wrap: 40000
// gives 32767, not -25536.
short s16_saturate(float f) {
    const int i = fchop(f);
    if (i < SHRT_MIN) return SHRT_MIN;
    if (i > SHRT_MAX) return SHRT_MAX;
    return static_cast<short>(i);
}

// A position equal to the end is fine, as the tag is then just used up. With no open tag there is
// no limit and the answer is false. Callers ask after reading, so an overrun is noticed once it
// has happened, and they then refuse the data.
bool past_tag_end(stream* in) { return in->has_open_tag() && in->get_position() > in->get_tag_end_position(); }

// The limits keep the factor positive and finite. A factor of 0 would make the tolerance 0, and
// display() would then draw nothing; passing 0 stores 1e-6 instead.
void set_curve_max_pixel_error(float pixel_error) { s_curve_max_pixel_error = fclamp(pixel_error, 1e-6f, 1e6f); }

float get_curve_max_pixel_error() { return s_curve_max_pixel_error; }

// edge and path

edge::edge(float cx, float cy, float ax, float ay)
    : m_cx(guarded(cx)), m_cy(guarded(cy)), m_ax(guarded(ax)), m_ay(guarded(ay)) {}

// An edge has no start point of its own: it begins where the edge before it ended, or at the
// path's m_ax, m_ay. Edges must therefore be handed over in order.
void edge::tesselate_curve() const { tesselate::add_curve_segment(m_cx, m_cy, m_ax, m_ay); }

path::path() : m_fill0(0), m_fill1(0), m_line(0), m_ax(0), m_ay(0), m_new_shape(false) {}

path::path(float ax, float ay, int fill0, int fill1, int line) : m_new_shape(false) {
    reset(ax, ay, fill0, fill1, line);
}

// m_new_shape is left as it was, which is why the constructor above sets it before calling this.
void path::reset(float ax, float ay, int fill0, int fill1, int line) {
    m_ax = ax;
    m_ay = ay;
    m_fill0 = fill0;
    m_fill1 = fill1;
    m_line = line;
    m_edges.resize(0);
    TU_ASSERT(is_empty());
}

// Counts how often a ray from the point towards greater x crosses the edges; an odd count means
// inside. In a square from (0,0) to (10,10), the point (4,5) crosses only the side at x = 10, so
// it is inside. No closing edge is added, and a negative m_fill0, as left by a new-styles record,
// is never hit.
bool path::point_test(float x, float y) const {
    if (m_edges.size() <= 0 || m_fill0 < 0) return false;
    int crossings = 0;
    float x0 = m_ax;
    float y0 = m_ay;
    for (int i = 0; i < m_edges.size(); i++) {
        const edge& e = m_edges[i];
        const float x1 = e.m_ax;
        const float y1 = e.m_ay;
        if (e.is_straight()) {
            const float dy = y1 - y0;
            // Compares the crossing's x with the point's x, both multiplied by dy to avoid a
            // division. A negative dy turns the comparison round, hence the two branches. A
            // horizontal edge satisfies neither range and is not counted.
            const float g = x0 * dy + (x1 - x0) * (y - y0);
            if (y0 < y && y <= y1) {
                if (g > x * dy) crossings++;
            } else if (y1 <= y && y < y0) {
                if (g < x * dy) crossings++;
            }
        } else {
            const float cx = e.m_cx;
            const float cy = e.m_cy;
            // A curve stays within the triangle of its two ends and its control point, so if all
            // three lie above, below or left of the point, the ray cannot meet it. A curve wholly
            // to the right still has to be solved.
            const bool all_above = y0 < y && y1 < y && cy < y;
            const bool all_below = y0 > y && y1 > y && cy > y;
            const bool all_left = x0 < x && x1 < x && cx < x;
            if (!all_above && !all_below && !all_left) {
                // Solves A*t*t + B*t + C = 0 for the places where the curve reaches height y. For
                // y0 = 0, cy = 10, y1 = 0 and y = 3.75, this gives A = -20, B = 20, C = -3.75 and
                // a discriminant of 100.
                const float A = y1 + y0 - 2 * cy;
                const float B = 2 * (cy - y0);
                const float C = y0 - y;
                const float disc = B * B - 4 * A * C;
                if (disc >= 0) {
                    const double root = std::sqrt(static_cast<double>(disc));
                    // The root is added with the sign of B, so two nearly equal numbers are not
                    // subtracted and precision is kept. The solutions are then q / A and C / q; in
                    // the example above q is -15, giving t = 0.75 and t = 0.25.
                    const float q = B < 0 ? static_cast<float>(-0.5 * (B - root)) : static_cast<float>(-0.5 * (B + root));
                    const float Ax = x1 + x0 - 2 * cx;
                    const float Bx = 2 * (cx - x0);
                    // A is 0 when y is linear in t; the single solution then comes from C / q.
                    if (A != 0) {
                        const float t0 = q / A;
                        // x0 + Bx * t + Ax * t * t is the curve's x at that solution; only
                        // crossings to the right of the point count.
                        if (t0 >= 0 && t0 < 1 && x < x0 + Bx * t0 + Ax * t0 * t0) crossings++;
                    }
                    if (q != 0) {
                        const float t1 = C / q;
                        if (t1 >= 0 && t1 < 1 && x < x0 + Bx * t1 + Ax * t1 * t1) crossings++;
                    }
                }
            }
        }
        x0 = x1;
        y0 = y1;
    }
    return (crossings & 1) != 0;
}

void path::tesselate() const {
    // The tesselator counts styles from 0: index 1 becomes 0, and 0, meaning no style, becomes -1.
    tesselate::begin_path(m_fill0 - 1, m_fill1 - 1, m_line - 1, m_ax, m_ay);
    for (int i = 0; i < m_edges.size(); i++) m_edges[i].tesselate_curve();
    tesselate::end_path();
}

// Style arrays

bool read_fill_styles(array<fill_style>* styles, stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(styles);
    int count = in->read_u8();
    // For tag 2 the value 0xFF is simply 255 styles; later tags use it to announce a 16-bit count.
    if (tag_type > 2 && count == 0xFF) count = in->read_u16();
    if (get_verbose_parse()) log_msg("  read_fill_styles: count = %d\n", count);
    for (int i = 0; i < count; i++) {
        // Appends to what is there, because a new-styles record in the middle of a shape adds to
        // the arrays already read. On failure the last element may be half read.
        styles->resize(styles->size() + 1);
        if (!styles->back().read(in, tag_type, m)) return false;
        if (past_tag_end(in)) {
            log_error("read_fill_styles: %d fill styles run past the tag\n", count);
            return false;
        }
    }
    return true;
}

// Also appends, but accepts the 16-bit count for every tag, unlike the fill styles.
bool read_line_styles(array<line_style>* styles, stream* in, int tag_type, movie_definition_sub* m) {
    int count = in->read_u8();
    if (get_verbose_parse()) log_msg("  read_line_styles: count = %d\n", count);
    if (count == 0xFF) {
        count = in->read_u16();
        if (get_verbose_parse()) log_msg("  read_line_styles: count2 = %d\n", count);
    }
    for (int i = 0; i < count; i++) {
        styles->resize(styles->size() + 1);
        if (!styles->back().read(in, tag_type, m)) return false;
        if (past_tag_end(in)) {
            log_error("read_line_styles: %d line styles run past the tag\n", count);
            return false;
        }
    }
    return true;
}

// shape_character_def

shape_character_def::shape_character_def(player* p)
    : character_def(p), m_uses_nonscaling_strokes(false), m_uses_scaling_strokes(false) {}

// Builds a rectangle the size of the bitmap, filled with it.
shape_character_def::shape_character_def(player* p, bitmap_character_def* bitmap)
    : character_def(p), m_uses_nonscaling_strokes(false), m_uses_scaling_strokes(false) {
    rect r;
    if (bitmap) bitmap->get_bound(&r);
    const float w = r.width();
    const float h = r.height();
    m_fill_styles.push_back(fill_style(bitmap));
    m_bound = r;
    // Fill 1 is the bitmap style just added, on the m_fill1 side, with no line. The four edges
    // have their control point on their end point, which makes them straight; a 100 by 50 bitmap
    // runs through (100,0), (100,50), (0,50) and back to (0,0).
    path p0(0, 0, 0, 1, 0);
    p0.m_edges.push_back(edge(w, 0, w, 0));
    p0.m_edges.push_back(edge(w, h, w, h));
    p0.m_edges.push_back(edge(0, h, 0, h));
    p0.m_edges.push_back(edge(0, 0, 0, 0));
    m_paths.push_back(p0);
}

shape_character_def::~shape_character_def() { flush_cache(); }

// The cached meshes are not copied: they are owned pointers, and both destructors would delete
// them.
shape_character_def& shape_character_def::operator=(const shape_character_def& o) {
    if (this == &o) return *this;
    m_fill_styles = o.m_fill_styles;
    m_line_styles = o.m_line_styles;
    m_paths = o.m_paths;
    m_bound = o.m_bound;
    m_edge_bound = o.m_edge_bound;
    m_uses_nonscaling_strokes = o.m_uses_nonscaling_strokes;
    m_uses_scaling_strokes = o.m_uses_scaling_strokes;
    return *this;
}

// Without with_style, the bounds and style arrays are skipped and only the shape records are read,
// as for morph outlines. A false return leaves the object partly filled.
bool shape_character_def::read(stream* in, int tag_type, bool with_style, movie_definition_sub* m) {
    if (with_style) {
        m_bound.read(in);
        if (tag_type == 83) {
            m_edge_bound.read(in);
            // Bit 0x04 is the fill-winding rule the authoring tool writes:
            // accepted, and the fills are drawn as they always are.
            const int flags = in->read_u8();
            // 0xF8 covers the five high bits, so flag values up to 0x07 pass.
            if (flags & 0xF8) {
                log_error("shape: reserved flag bits 0x%X are set; the shape is refused\n", flags & 0xF8);
                return false;
            }
            m_uses_nonscaling_strokes = (flags & 2) != 0;
            m_uses_scaling_strokes = (flags & 1) != 0;
        }
        if (!read_fill_styles(&m_fill_styles, in, tag_type, m)) return false;
        if (!read_line_styles(&m_line_styles, in, tag_type, m)) return false;
    }
    // These are the widths in bits of the style indices in the records that follow, 0 to 15 each.
    int num_fill_bits = in->read_uint(4);
    int num_line_bits = in->read_uint(4);
    if (get_verbose_parse())
        log_msg("  shape_character read: nfillbits = %d, nlinebits = %d\n", num_fill_bits, num_line_bits);

    int fill_base = 0;
    int line_base = 0;
    float x = 0;
    float y = 0;
    path current;
    auto flush = [&]() {
        // Stores the collected edges under the styles they were drawn with, so it must run before
        // a style or the pen changes. The next path keeps the styles and starts at the pen; an
        // empty current path already starts there.
        if (!current.is_empty()) {
            m_paths.push_back(current);
            current.m_edges.resize(0);
            current.m_ax = x;
            current.m_ay = y;
        }
    };
    // Style indices must name a style of the arrays read so far (glyph
    // and morph outlines carry their styles elsewhere and are checked by
    // their readers).
    auto style_index = [&](int s, int base, int count, const char* kind, int* out) {
        // Indices in the records count from the latest style arrays, while the arrays here hold
        // all groups in a row. With 3 fills read before the new group, index 2 becomes 5. Index 0
        // stays 0, as it names no style.
        if (s > 0) s += base;
        if (with_style && s > count) {
            log_error("shape: %s style %d past the %d styles; the shape is refused\n", kind, s, count);
            return false;
        }
        *out = s;
        return true;
    };

    // One tag can hold millions of edges: each is a piece of the caller's
    // time.
    work_meter work(64);
    for (;;) {
        // The records end only at a marker in the data, so without this test a tag lacking one
        // would be read far beyond its end.
        if (past_tag_end(in)) {
            log_error("shape: the shape records run past the tag; the shape is refused\n");
            return false;
        }
        // This returns false like damaged data does; set_out_of_time() tells the movie the real
        // cause.
        if (work.out_of_time()) {
            if (m) m->set_out_of_time("in the edges of a shape");
            return false;
        }
        const int type_flag = in->read_uint(1);
        if (type_flag == 0) {
            const int flags = in->read_uint(5);
            // A 0 type bit followed by five 0 flags is the end record.
            if (flags == 0) break;
            if (flags & 0x01) {
                // The edges so far belong to the old position, so they are stored before x and y
                // change. The move is absolute, not relative to the pen.
                flush();
                const int n = in->read_uint(5);
                x = static_cast<float>(in->read_sint(n));
                y = static_cast<float>(in->read_sint(n));
                current.m_ax = x;
                current.m_ay = y;
            }
            // The fields follow in the order of these tests, so the order must be kept. With a
            // width of 0 there is no index to read, and the current style stays without a break in
            // the path.
            if ((flags & 0x02) && num_fill_bits > 0) {
                flush();
                if (!style_index(in->read_uint(num_fill_bits), fill_base, m_fill_styles.size(), "fill",
                                 &current.m_fill0))
                    return false;
            }
            if ((flags & 0x04) && num_fill_bits > 0) {
                flush();
                if (!style_index(in->read_uint(num_fill_bits), fill_base, m_fill_styles.size(), "fill",
                                 &current.m_fill1))
                    return false;
            }
            if ((flags & 0x08) && num_line_bits > 0) {
                flush();
                if (!style_index(in->read_uint(num_line_bits), line_base, m_line_styles.size(), "line",
                                 &current.m_line))
                    return false;
            }
            if (flags & 0x10) {
                // Tag 2 has no such records, and outlines read without styles have no arrays here
                // to extend.
                if (tag_type < 22 || !with_style) {
                    log_error("shape: new styles in a record of tag %d; the shape is refused\n", tag_type);
                    return false;
                }
                if (get_verbose_parse()) log_msg("  shape_character read: more fill styles\n");
                // Pending edges still belong to the old style group, so they are stored ahead of
                // the marker. The old indices are then cleared to -1 so that they do not carry
                // over into the new group.
                if (!current.is_empty()) {
                    flush();
                    current.m_fill0 = -1;
                    current.m_fill1 = -1;
                    current.m_line = -1;
                }
                // An empty path that only marks the border between style groups; the tesselators
                // start a new shape when they meet it.
                path marker;
                marker.m_new_shape = true;
                m_paths.push_back(marker);
                // The bases must be taken before the new styles are appended, while the sizes
                // still equal the index of the first new style.
                fill_base = m_fill_styles.size();
                line_base = m_line_styles.size();
                if (!read_fill_styles(&m_fill_styles, in, tag_type, m)) return false;
                if (!read_line_styles(&m_line_styles, in, tag_type, m)) return false;
                // The new arrays bring their own index widths, which apply from here on.
                num_fill_bits = in->read_uint(4);
                num_line_bits = in->read_uint(4);
            }
        } else {
            const int straight = in->read_uint(1);
            // The stored width is two less than the real one, so deltas take 2 to 17 bits.
            const int n = in->read_uint(4) + 2;
            if (straight) {
                int dx = 0;
                int dy = 0;
                // A first bit of 1 means both deltas are present. Otherwise a second bit tells
                // whether the line is vertical (1) or horizontal (0), and the other delta stays 0.
                if (in->read_uint(1)) {
                    dx = in->read_sint(n);
                    dy = in->read_sint(n);
                } else if (in->read_uint(1)) {
                    dy = in->read_sint(n);
                } else {
                    dx = in->read_sint(n);
                }
                x += dx;
                y += dy;
                // A straight edge is stored as a curve whose control point is its end point.
                current.m_edges.push_back(edge(x, y, x, y));
            } else {
                // The control point is relative to the pen and the end point to the control point:
                // from (100,100), deltas 10, 0, 0, 10 give control (110,100) and end (110,110).
                // Each read has its own statement because the order of the four reads matters.
                const float cx = x + in->read_sint(n);
                const float cy = y + in->read_sint(n);
                const float ax = cx + in->read_sint(n);
                const float ay = cy + in->read_sint(n);
                current.m_edges.push_back(edge(cx, cy, ax, ay));
                x = ax;
                y = ay;
            }
        }
    }
    if (!current.is_empty()) m_paths.push_back(current);
    // The loop tests only before a record, so the last one could still have run over the end.
    if (past_tag_end(in)) {
        log_error("shape: the shape records run past the tag; the shape is refused\n");
        return false;
    }
    return true;
}

// The bound is a cheap first test that spares walking the edges for points outside it.
bool shape_character_def::point_test_local(float x, float y) {
    if (!m_bound.point_test(x, y)) return false;
    for (int i = 0; i < m_paths.size(); i++)
        if (m_paths[i].point_test(x, y)) return true;
    return false;
}

void shape_character_def::compute_bound(rect* r) const {
    // The box starts inside out, so the first point sets all four sides. A shape without paths
    // leaves it that way, with x_min above x_max.
    r->x_min = kFloatMax;
    r->x_max = -kFloatMax;
    r->y_min = kFloatMax;
    r->y_max = -kFloatMax;
    for (int i = 0; i < m_paths.size(); i++) {
        const path& p = m_paths[i];
        r->expand_to_point(p.m_ax, p.m_ay);
        for (int j = 0; j < p.m_edges.size(); j++) r->expand_to_point(p.m_edges[j].m_ax, p.m_edges[j].m_ay);
    }
}

render_handler::bitmap_blend_mode shape_character_def::renderer_blend_mode(unsigned char b) {
    // Values 2 to 14 map to enumerators 1 to 13, so this relies on the enum keeping the same
    // order. 0, 1 and anything above 14 draw as normal.
    if (b >= 2 && b <= 14) return static_cast<render_handler::bitmap_blend_mode>(b - 1);
    return render_handler::BLEND_NORMAL;
}

void shape_character_def::display(character* inst) {
    matrix mat;
    cxform cx;
    float pixel_scale = 1.0f;
    unsigned char blend = 0;
    if (const instance_geometry* g = dynamic_cast<const instance_geometry*>(inst)) {
        mat = g->get_world_matrix();
        cx = g->get_world_cxform();
        pixel_scale = g->get_parent_pixel_scale();
        blend = g->get_blend_mode();
    }
    display(mat, cx, pixel_scale, m_fill_styles, m_line_styles, renderer_blend_mode(blend));
}

// The styles come from the caller, while the search for a mesh depends on tolerance alone, so one
// cache serves the same outline with different styles.
void shape_character_def::display(const matrix& mat, const cxform& cx, float pixel_scale,
                                  const array<fill_style>& fills, const array<line_style>& lines,
                                  render_handler::bitmap_blend_mode blend_mode) const {
    const float s = mat.get_max_scale();
    if (std::fabs(s) < 1e-6f) return;
    // With all factors at 1, e is 20. A greater scale gives a smaller tolerance and so a finer
    // mesh.
    const float e = 20.0f / s / pixel_scale * s_curve_max_pixel_error;
    if (!(e > 0) || !std::isfinite(e)) return;
    for (int i = 0; i < m_cached_meshes.size(); i++) {
        mesh_set* candidate = m_cached_meshes[i];
        const float t = candidate->get_error_tolerance();
        // A mesh of tolerance t serves e above t and up to 3 * t: one of 15 serves 20 but not 50.
        // Past that it is needlessly fine, and as later entries are finer still, the search ends.
        if (e > 3 * t) break;
        if (e > t) {
            candidate->display(mat, cx, fills, lines, blend_mode);
            return;
        }
    }
    // Building at 0.75 * e leaves room both ways: for e = 20 the mesh has 15 and is used again for
    // tolerances above 15 and up to 45, so small zoom changes do not build a new one.
    mesh_set* built = new mesh_set(this, 0.75f * e);
    if (!built->complete()) {
        delete built;
        return;
    }
    m_cached_meshes.push_back(built);
    built->display(mat, cx, fills, lines, blend_mode);
    // Appending can break the order that the search above relies on, so the cache is sorted before
    // the next draw.
    sort_and_clean_meshes();
}

namespace {

// Greater tolerance first.
bool sort_by_decreasing_error(const mesh_set* a, const mesh_set* b) {
    return a->get_error_tolerance() > b->get_error_tolerance();
}

}  // namespace

// Sorts and checks the cache; no mesh is dropped here.
void shape_character_def::sort_and_clean_meshes() const {
    if (m_cached_meshes.size() > 1) {
        mesh_set** first = &m_cached_meshes[0];
        std::stable_sort(first, first + m_cached_meshes.size(), sort_by_decreasing_error);
    }
    for (int i = 1; i < m_cached_meshes.size(); i++) {
        const mesh_set* a = m_cached_meshes[i - 1];
        const mesh_set* b = m_cached_meshes[i];
        // Equal tolerances should not occur: display() would have used such a mesh instead of
        // building another, and input_cached_data() removes duplicates before it calls this.
        TU_ASSERT(a->get_error_tolerance() > b->get_error_tolerance());
    }
}

// Needed before m_paths changes on a shape that has been drawn, since display() matches meshes by
// tolerance only and would go on showing the old outline.
void shape_character_def::flush_cache() {
    for (int i = 0; i < m_cached_meshes.size(); i++) delete m_cached_meshes[i];
    m_cached_meshes.resize(0);
}

void shape_character_def::tesselate(float error_tolerance, tesselate::trapezoid_accepter* accepter) const {
    accepter->begin_shapeRecorder();
    tesselate::begin_shape(accepter, error_tolerance);
    for (int i = 0; i < m_paths.size(); i++) {
        // A marker closes the running group and opens the next, so the accepter gets one record
        // more than there are markers. input_cached_data() counts on this.
        if (m_paths[i].m_new_shape) {
            tesselate::end_shape();
            accepter->end_shapeRecorder();
            accepter->begin_shapeRecorder();
            tesselate::begin_shape(accepter, error_tolerance);
        }
        // Marker paths read from files have no edges; a drawing canvas
        // starts a new shape with the path it draws into (beginFill then
        // lineTo), whose edges belong to that shape.
        if (!m_paths[i].m_new_shape || !m_paths[i].is_empty()) m_paths[i].tesselate();
    }
    tesselate::end_shape();
    accepter->end_shapeRecorder();
}

// Groups paths like tesselate() above, one record per style group, but feeds the other tesselator
// and passes the edges on directly.
void shape_character_def::tesselate_new(float error_tolerance, tesselate_new::mesh_accepter* accepter) const {
    accepter->begin_shape_record();
    tesselate_new::begin_shape(accepter, error_tolerance);
    for (int i = 0; i < m_paths.size(); i++) {
        const path& p = m_paths[i];
        if (p.m_new_shape) {
            tesselate_new::end_shape();
            accepter->end_shape_record();
            accepter->begin_shape_record();
            tesselate_new::begin_shape(accepter, error_tolerance);
            // A canvas's marker path carries the edges of the new shape.
            if (p.is_empty()) continue;
        }
        tesselate_new::begin_path(p.m_fill0 - 1, p.m_fill1 - 1, p.m_line - 1, p.m_ax, p.m_ay);
        for (int j = 0; j < p.m_edges.size(); j++) {
            const edge& e = p.m_edges[j];
            tesselate_new::add_curve_segment(e.m_cx, e.m_cy, e.m_ax, e.m_ay);
        }
        tesselate_new::end_path();
    }
    tesselate_new::end_shape();
    accepter->end_shape_record();
}

void shape_character_def::output_cached_data(tu_file* out, const cache_options& /*options*/) {
    // The count comes first and the sets follow in cache order, which is the layout that
    // input_cached_data() reads.
    out->write_le32(static_cast<unsigned int>(m_cached_meshes.size()));
    for (int i = 0; i < m_cached_meshes.size(); i++) m_cached_meshes[i]->output_cached_data(out);
}

void shape_character_def::input_cached_data(tu_file* in) {
    // The records of a layer are the shape's style groups.
    int records = 1;
    // One record plus one for each marker, as the tesselators produce them: two markers make three
    // records.
    for (int i = 0; i < m_paths.size(); i++)
        if (m_paths[i].m_new_shape) records++;
    const unsigned int count = in->read_le32();
    for (unsigned int i = 0; i < count; i++) {
        mesh_set* set = new mesh_set();
        if (!set->input_cached_data(in, records)) {
            delete set;
            log_error("shape cache data is damaged; the rest is skipped\n");
            return;
        }
        m_cached_meshes.push_back(set);
    }
    // Sets the file holds twice or out of order must not break the
    // walk's order: keep the first of equal tolerances.
    for (int i = m_cached_meshes.size() - 1; i > 0; i--) {
        for (int j = 0; j < i; j++) {
            if (m_cached_meshes[j]->get_error_tolerance() == m_cached_meshes[i]->get_error_tolerance()) {
                delete m_cached_meshes[i];
                m_cached_meshes.remove(i);
                // Index i no longer names the deleted set, so the inner loop must stop. Running i
                // downwards means that a removal does not shift the sets still to be checked.
                break;
            }
        }
    }
    sort_and_clean_meshes();
}

// The shape tags

void define_shape_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 2 || tag_type == 22 || tag_type == 32 || tag_type == 83);
    const int id = in->read_u16();
    if (get_verbose_parse()) log_msg("  shape_loader: id = %d\n", id);
    gc_ptr<shape_character_def> ch = TU_GC_NEW(shape_character_def, (m->get_player()));
    // The id is taken before this call, which begins at the bounds. The shape is added under its
    // id only once it has been read completely, so a refused one is not registered.
    if (!ch->read(in, tag_type, true, m)) {
        char why[96];
        std::snprintf(why, sizeof why, "shape %d (tag %d) could not be read", id, tag_type);
        m->set_damaged(why);
        return;
    }
    if (get_verbose_parse()) {
        log_msg("  bound rect:");
        ch->get_bound_local().print();
    }
    m->add_character(id, ch.get());
}

}  // namespace swfplayer
