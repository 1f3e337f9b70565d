/*
 * Turns shape outlines into pieces a renderer can draw, in two independent ways. The tesselate
 * half cuts all edges of a shape into horizontal slabs and emits trapezoids; the tesselate_new
 * half joins paths into closed outlines and triangulates them by ear clipping. In both, callers go
 * through begin_shape, then begin_path, segments and end_path for each path, then end_shape. Lines
 * are handed over at end_path, fills only at end_shape. The state lives in file-level variables,
 * so each half handles one shape at a time.
 */
#include "reader/shapes/swfplayer_tesselate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ear_clip_triangulate_float.h"
#include "base/utility.h"
#include "base/work_deadline.h"

namespace swfplayer {

namespace {

// Flattens the quadratic curve p0, p1, p2 by halving: a piece whose
// chord middle lies within `threshold` (taxicab) of its curve middle
// becomes one straight segment to its end, as does every piece below the
// depth limit.
void flatten_curve(const point& p0, const point& p1, const point& p2, float threshold, int depth,
                   void (*line_to)(float, float)) {
    if (depth > tesselate::CURVE_DEPTH_LIMIT) {
        line_to(p2.m_x, p2.m_y);
        return;
    }
    // mid is the middle of the chord and r the curve's own point at t = 0.5. For (0,0), (10,20),
    // (20,0) they are (10,0) and (10,10), so d is 10; each halving divides d by four, giving 2.5
    // next.
    const point mid((p0.m_x + p2.m_x) * 0.5f, (p0.m_y + p2.m_y) * 0.5f);
    const point r((mid.m_x + p1.m_x) * 0.5f, (mid.m_y + p1.m_y) * 0.5f);
    const float d = static_cast<float>(std::fabs(static_cast<double>(mid.m_x - r.m_x)) +
                                       std::fabs(static_cast<double>(mid.m_y - r.m_y)));
    if (d < threshold) {
        line_to(p2.m_x, p2.m_y);
        return;
    }
    // The first half must go first, as line_to continues from the last point added. p0 may refer
    // to the caller's s_last_point, which line_to overwrites, so it must not be read after this
    // call. End points are passed on unchanged, which the exact comparisons in same_point rely on.
    flatten_curve(p0, point((p0.m_x + p1.m_x) * 0.5f, (p0.m_y + p1.m_y) * 0.5f), r, threshold, depth + 1, line_to);
    flatten_curve(r, point((p1.m_x + p2.m_x) * 0.5f, (p1.m_y + p2.m_y) * 0.5f), p2, threshold, depth + 1, line_to);
}

}  // namespace

namespace tesselate {

fill_segment::fill_segment(const point& a, const point& b, int left_style, int right_style, int line_style)
    : m_begin(a), m_end(b), m_left_style(left_style), m_right_style(right_style), m_line_style(line_style) {
    // Every segment runs downward, its styles on the matching sides.
    if (m_begin.m_y > m_end.m_y) flip();
}

// Reversing the direction swaps what lies left and right, so the styles swap too: (0,10) to (0,0)
// with left 1 and right 2 becomes (0,0) to (0,10) with left 2 and right 1.
void fill_segment::flip() {
    std::swap(m_begin, m_end);
    std::swap(m_left_style, m_right_style);
}

float fill_segment::get_height() const {
    TU_ASSERT(m_end.m_y >= m_begin.m_y);
    return m_end.m_y - m_begin.m_y;
}

namespace {

// Holds the edges of the whole shape until end_shape, while s_current_path holds just the points
// of the open path.
std::vector<fill_segment> s_current_segments;
std::vector<point> s_current_path;
point s_last_point;
trapezoid_accepter* s_accepter = nullptr;
int s_current_left_style = -1;
int s_current_right_style = -1;
int s_current_line_style = -1;
bool s_shape_has_fill = false;
bool s_shape_has_line = false;
float s_tolerance = 1.0f;
// Pieces between two asks: each is a few nanoseconds of work.
work_meter s_work(16);

// Among segments with the same top the shortest comes first; output_current_segments takes the end
// of the next slab from it.
bool compare_segment_y(const fill_segment& a, const fill_segment& b) {
    if (a.m_begin.m_y != b.m_begin.m_y) return a.m_begin.m_y < b.m_begin.m_y;
    return a.get_height() < b.get_height();
}

// Edges that leave the same point are ordered by where they end.
bool compare_segment_x(const fill_segment& a, const fill_segment& b) {
    if (a.m_begin.m_x != b.m_begin.m_x) return a.m_begin.m_x < b.m_begin.m_x;
    return a.m_end.m_x < b.m_end.m_x;
}

// Cuts the strip from y0 to y1 off the segments i0 up to but not including i1, then fills between
// neighbours from left to right. All of them must start exactly at y0 and reach at least y1. What
// is left of each stays in s_current_segments, starting at y1.
void peel_off_and_emit(int i0, int i1, float y0, float y1) {
    TU_ASSERT(i0 < i1);
    // Horizontal segments enclose no area.
    if (y0 == y1) return;
    std::vector<fill_segment> slab;
    slab.reserve(i1 - i0);
    for (int i = i0; i < i1; i++) {
        fill_segment* f = &s_current_segments[i];
        TU_ASSERT(f->m_begin.m_y == y0);
        TU_ASSERT(f->m_end.m_y >= y1);
        const float height = f->get_height();
        const float t = height > 0 ? (y1 - y0) / height : 1.0f;
        // For an edge from (0,0) to (10,20) and a slab from 0 to 5, t is 0.25 and x1 is 2.5.
        const float x1 = f->m_begin.m_x + (f->m_end.m_x - f->m_begin.m_x) * t;
        fill_segment piece = *f;
        piece.m_end = point(x1, y1);
        slab.push_back(piece);
        // Storing y1 itself, not a computed height, keeps the exact comparison with y0 true for
        // the next slab.
        f->m_begin = point(x1, y1);
    }
    std::sort(slab.begin(), slab.end(), compare_segment_x);
    // The leftmost edge decides for the whole slab which side's style names the area between two
    // edges.
    const bool use_right = slab[0].m_left_style == -1 && slab[0].m_right_style >= 0;
    for (size_t k = 0; k + 1 < slab.size(); k++) {
        if (piece_out_of_time()) return;
        const int style = use_right ? slab[k].m_right_style : slab[k].m_left_style;
        // No style on that side means a gap between these two edges.
        if (style < 0) continue;
        trapezoid tr;
        tr.m_y0 = slab[k].m_begin.m_y;
        tr.m_y1 = slab[k].m_end.m_y;
        tr.m_lx0 = slab[k].m_begin.m_x;
        tr.m_lx1 = slab[k].m_end.m_x;
        tr.m_rx0 = slab[k + 1].m_begin.m_x;
        tr.m_rx1 = slab[k + 1].m_end.m_x;
        s_accepter->accept_trapezoid(style, tr);
    }
}

// Sweeps from top to bottom. Each pass takes the group of segments sharing the topmost y0 and
// emits one slab, down to the next segment's top or the shortest one's end, whichever comes first.
// With edges 0..4, 0..10 and 4..10 the slabs are 0..4, from the first two, and 4..10, from the
// last two.
void output_current_segments() {
    if (!s_shape_has_fill || s_current_segments.empty() || work_cut()) {
        // The list must be emptied even when nothing is drawn, because begin_shape asserts that it
        // is.
        s_current_segments.clear();
        return;
    }
    std::sort(s_current_segments.begin(), s_current_segments.end(), compare_segment_y);
    const int count = static_cast<int>(s_current_segments.size());
    int i = 0;
    while (i < count && !piece_out_of_time()) {
        const float y0 = s_current_segments[i].m_begin.m_y;
        int j = i + 1;
        while (j < count && s_current_segments[j].m_begin.m_y <= y0) j++;
        // Segments cut by an earlier slab have new tops and heights, so the group needs its order
        // by height again.
        std::sort(s_current_segments.begin() + i, s_current_segments.begin() + j, compare_segment_y);
        // Another segment starts before the shortest one ends. The slab stops there and i stays
        // put; the next pass finds that segment in the group.
        if (j < count && s_current_segments[i].m_end.m_y > s_current_segments[j].m_begin.m_y) {
            const float ytop = y0;
            const float ybottom = s_current_segments[j].m_begin.m_y;
            TU_ASSERT(ybottom > ytop);
            peel_off_and_emit(i, j, ytop, ybottom);
            continue;
        }
        const float y1 = s_current_segments[i].m_end.m_y;
        // The shortest segment ends first, so every segment of the group spans this slab; the
        // finished ones are then stepped over. For a horizontal segment y1 equals y0 and it is
        // only stepped over.
        peel_off_and_emit(i, j, y0, y1);
        while (i < count && s_current_segments[i].m_end.m_y <= y1) i++;
    }
    s_current_segments.clear();
}

}  // namespace

// The work meter isn't reset here, so shapes drawn after one start_work share its time.
void begin_shape(trapezoid_accepter* accepter, float curve_error_tolerance) {
    TU_ASSERT(accepter);
    TU_ASSERT(s_current_segments.empty());
    TU_ASSERT(s_current_path.empty());
    TU_ASSERT(curve_error_tolerance > 0);
    s_accepter = accepter;
    s_tolerance = curve_error_tolerance;
    s_current_left_style = -1;
    s_current_right_style = -1;
    s_current_line_style = -1;
    s_shape_has_fill = false;
    s_shape_has_line = false;
}

void begin_path(int left_style, int right_style, int line_style, float ax, float ay) {
    s_current_left_style = left_style;
    s_current_right_style = right_style;
    s_current_line_style = line_style;
    s_last_point = point(ax, ay);
    TU_ASSERT(s_current_path.size() == 0);
    s_current_path.push_back(s_last_point);
    // Without a style on either side in any path, end_shape drops the segments and just the line
    // strips remain.
    if (left_style != -1 || right_style != -1) s_shape_has_fill = true;
    if (line_style != -1) s_shape_has_line = true;
}

void add_line_segment(float ax, float ay) {
    // Once time is up the segment is dropped and the last point doesn't move.
    if (piece_out_of_time()) return;
    const point p(ax, ay);
    // The stored segment may be flipped to run downward; the path and s_last_point keep the
    // drawing direction.
    s_current_segments.push_back(
        fill_segment(s_last_point, p, s_current_left_style, s_current_right_style, s_current_line_style));
    s_last_point = p;
    s_current_path.push_back(p);
}

void add_curve_segment(float cx, float cy, float ax, float ay) {
    // A control point on the end point is taken as a straight line.
    if (cx == ax && cy == ay) {
        add_line_segment(ax, ay);
        return;
    }
    flatten_curve(s_last_point, point(cx, cy), point(ax, ay), s_tolerance * 0.5f, 1, add_line_segment);
}

void end_path() {
    // A strip needs two points. A cut shape loses its remaining strips.
    if (s_current_line_style >= 0 && s_current_path.size() > 1 && !work_cut())
        s_accepter->accept_line_strip(s_current_line_style, s_current_path.data(),
                                      static_cast<int>(s_current_path.size()));
    // Cleared whether or not a strip went out, as begin_path expects an empty path.
    s_current_path.clear();
}

void end_shape() {
    // Must come before the accepter is dropped, since the trapezoids are sent to it.
    output_current_segments();
    s_accepter = nullptr;
    s_current_path.clear();
}

void start_work() { s_work = work_meter(16); }

bool piece_out_of_time() { return s_work.out_of_time(); }

bool work_cut() { return s_work.was_out_of_time(); }

}  // namespace tesselate

namespace tesselate_new {

namespace {

// One path as drawn, later one outline. A style of -1 means none; a right style of -1 also marks a
// part whose points have moved into another, so parts are never erased and indexes stay valid.
struct path_part {
    path_part() : m_left_style(-1), m_right_style(-1), m_line_style(-1), m_closed(false), m_processed(false) {}
    int m_left_style;
    int m_right_style;
    int m_line_style;
    bool m_closed;
    bool m_processed;
    std::vector<point> m_verts;
};

std::vector<path_part> s_path_parts;
point s_last_point;
mesh_accepter* s_accepter = nullptr;
float s_tolerance = 1.0f;

bool same_point(const point& a, const point& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }
bool operator==(const point& a, const point& b) { return same_point(a, b); }

// Takes a single step for one part: closes it if it ends where it began, or joins it with one open
// part of the same right style. True means something changed and end_shape should search again.
bool try_to_combine_path(int index) {
    path_part& pp = s_path_parts[index];
    if (pp.m_closed || pp.m_right_style == -1 || pp.m_verts.empty()) return false;
    if (same_point(pp.m_verts.front(), pp.m_verts.back())) {
        pp.m_closed = true;
        return true;
    }
    for (size_t i = 0; i < s_path_parts.size(); i++) {
        if (static_cast<int>(i) == index) continue;
        path_part& other = s_path_parts[i];
        if (other.m_closed || other.m_right_style != pp.m_right_style || other.m_verts.empty()) continue;
        if (same_point(other.m_verts.front(), pp.m_verts.back())) {
            // The shared point is kept once: (0,0), (5,0) and (5,0), (5,5) become (0,0), (5,0),
            // (5,5).
            pp.m_verts.insert(pp.m_verts.end(), other.m_verts.begin() + 1, other.m_verts.end());
            other.m_right_style = -1;
            return true;
        }
        if (same_point(other.m_verts.back(), pp.m_verts.front())) {
            other.m_verts.insert(other.m_verts.end(), pp.m_verts.begin() + 1, pp.m_verts.end());
            pp.m_right_style = -1;
            return true;
        }
    }
    return false;
}

void copy_points_into_array(array<float>* out, const std::vector<point>& in) {
    // Only closed outlines may come here; the repeated last point is left out, so a triangle
    // stored as four points gives six floats.
    TU_ASSERT(in[0] == in[in.size() - 1]);
    for (size_t i = 0; i + 1 < in.size(); i++) {
        out->push_back(in[i].m_x);
        out->push_back(in[i].m_y);
    }
}

}  // namespace

void begin_shape(mesh_accepter* accepter, float curve_error_tolerance) {
    TU_ASSERT(accepter);
    TU_ASSERT(s_accepter == NULL);
    TU_ASSERT(s_path_parts.empty());
    TU_ASSERT(curve_error_tolerance > 0);
    s_accepter = accepter;
    s_tolerance = curve_error_tolerance;
}

void begin_path(int left_style, int right_style, int line_style, float ax, float ay) {
    path_part part;
    part.m_left_style = left_style;
    part.m_right_style = right_style;
    part.m_line_style = line_style;
    s_last_point = point(ax, ay);
    part.m_verts.push_back(s_last_point);
    s_path_parts.push_back(part);
}

void add_line_segment(float ax, float ay) {
    s_last_point = point(ax, ay);
    if (!s_path_parts.empty()) s_path_parts.back().m_verts.push_back(s_last_point);
}

void add_curve_segment(float cx, float cy, float ax, float ay) {
    if (cx == ax && cy == ay) {
        add_line_segment(ax, ay);
        return;
    }
    flatten_curve(s_last_point, point(cx, cy), point(ax, ay), s_tolerance, 1, add_line_segment);
}

void end_path() {
    if (s_path_parts.empty()) return;
    const path_part& part = s_path_parts.back();
    // Sent now, while the points are still in drawing order; end_shape may reverse them.
    if (part.m_line_style >= 0 && part.m_verts.size() >= 2)
        s_accepter->accept_polyline(part.m_line_style, part.m_verts.data(), static_cast<int>(part.m_verts.size()));
}

void end_shape() {
    // Every filled part carries its fill on the right only.
    const size_t existing = s_path_parts.size();
    // The loop appends parts, so it stops at the count taken before; the new ones already carry
    // right fills only.
    for (size_t i = 0; i < existing; i++) {
        if (s_path_parts[i].m_left_style < 0) continue;
        if (s_path_parts[i].m_right_style == -1) {
            s_path_parts[i].m_right_style = s_path_parts[i].m_left_style;
            s_path_parts[i].m_left_style = -1;
            // The left side of a path is the right side of the same path run backwards.
            std::reverse(s_path_parts[i].m_verts.begin(), s_path_parts[i].m_verts.end());
        } else {
            // Fills on both sides need two outlines: left 1 and right 2 leave this part with 2 and
            // add a reversed copy with 1. The copy has no line style.
            path_part reversed;
            reversed.m_right_style = s_path_parts[i].m_left_style;
            reversed.m_verts.assign(s_path_parts[i].m_verts.rbegin(), s_path_parts[i].m_verts.rend());
            s_path_parts[i].m_left_style = -1;
            // This may move the whole vector, so the parts are addressed by index here rather than
            // through a reference.
            s_path_parts.push_back(reversed);
        }
    }
    // Each success closes a part or retires one for good, so the loop comes to an end.
    for (;;) {
        bool joined = false;
        for (size_t i = 0; i < s_path_parts.size() && !joined; i++) joined = try_to_combine_path(static_cast<int>(i));
        if (!joined) break;
    }
    for (size_t i = 0; i < s_path_parts.size(); i++) {
        path_part& pp = s_path_parts[i];
        // Parts that never closed get no fill.
        if (pp.m_processed || !pp.m_closed || pp.m_verts.empty() || pp.m_right_style == -1) continue;
        pp.m_processed = true;
        array<array<float> > outlines;
        outlines.resize(1);
        copy_points_into_array(&outlines[0], pp.m_verts);
        // Closed outlines of one style go into a single triangulation, and m_processed keeps them
        // from being emitted again on their own turn.
        for (size_t j = i + 1; j < s_path_parts.size(); j++) {
            path_part& other = s_path_parts[j];
            if (other.m_right_style != pp.m_right_style || !other.m_closed || other.m_processed ||
                other.m_verts.empty())
                continue;
            other.m_processed = true;
            outlines.resize(outlines.size() + 1);
            copy_points_into_array(&outlines.back(), other.m_verts);
        }
        array<float> result;
        ear_clip_triangulate::compute(&result, outlines.size(), &outlines[0], -1, nullptr);
        if (result.size() > 0) {
            // The result holds x and y for each corner: 12 floats are 6 corners, or 2 triangles.
            s_accepter->begin_triangle_list(pp.m_right_style, result.size() / 6);
            s_accepter->add_triangle_batch(result.data(), result.size() / 2);
            s_accepter->end_triangle_list();
        }
    }
    // Called even for a shape without fills. The two resets after it are what the next begin_shape
    // asserts.
    s_accepter->finish_shape();
    s_accepter = nullptr;
    s_path_parts.clear();
}

}  // namespace tesselate_new
}  // namespace swfplayer
