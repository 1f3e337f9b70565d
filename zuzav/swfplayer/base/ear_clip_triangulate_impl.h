/*
 * Turns closed loops of coordinates into triangles: an io adapter feeds loops in and takes
 * triangles out, while a wrapper holds the vertex array that the work happens in. Loading builds
 * circular index links, a grid of non-convex positions and a sorted order; several loops are then
 * bridged into one and sorted again. The sweep repeatedly looks for an ear from the cursor on,
 * relinks around it and emits it. Links and cursor are indexes into one array, so sorting has to
 * finish before the sweep starts. A wrapper serves a single run, as its state is never reset.
 */
#ifndef ZUZAV_BASE_EAR_CLIP_TRIANGULATE_IMPL_H
#define ZUZAV_BASE_EAR_CLIP_TRIANGULATE_IMPL_H

// The ear-clipping sweep behind ear_clip_triangulate::compute. Vertices
// are sorted left to right (x, then y), so vertices at one position sit
// side by side and the sweep cursor only moves back to the lowest vertex
// a clip touched. Loops that touch at a point are split or merged there
// by the group rules of find_ear_vertex. Input that is not a set of
// simple, correctly oriented loops is not refused: the sweep clips the
// ears it finds and stops when no vertex gives one.

#include <algorithm>
#include <memory>
#include <vector>

#include "base/container.h"
#include "base/grid_index.h"

namespace ear_clip_triangulate {

template <class coord_t>
struct vec2 {
    vec2() : x(0), y(0) {}
    vec2(coord_t x_, coord_t y_) : x(x_), y(y_) {}
    // Exact comparison without tolerance. The sweep treats vertices as one group only when both
    // coordinates match, which is also when compare_vertices gives 0.
    bool operator==(const vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const vec2& v) const { return !(*this == v); }
    coord_t x;
    coord_t y;
};

template <class coord_t>
class ear_clip_array_io {
public:
    ear_clip_array_io(array<coord_t>* result, int path_count, const array<coord_t>* paths)
        : m_result(result), m_path_count(path_count), m_paths(paths), m_next_path(0) {}
    void get_estimated_path_data_size(int* path_count, int* coord_count) const {
        *path_count = m_path_count;
        *coord_count = 0;
        for (int i = 0; i < m_path_count; i++) *coord_count += m_paths[i].size();
    }
    // Returns 1 with the next path, or 2 once the paths are used up. An empty path also returns 1,
    // with a count of 0, so the end must be read from the return code and not from the count.
    int get_path_data(int* coord_count, const coord_t** coords) {
        if (m_next_path >= m_path_count) {
            *coord_count = 0;
            *coords = nullptr;
            return 2;
        }
        const array<coord_t>& p = m_paths[m_next_path++];
        *coord_count = p.size();
        *coords = p.data();
        return 1;
    }
    void notify_estimated_coord_count(int n) {
        if (n > m_result->size()) m_result->reserve(n);
    }
    void accept_triangle(const vec2<coord_t>& v0, const vec2<coord_t>& v1, const vec2<coord_t>& v2) {
        const coord_t c[6] = {v0.x, v0.y, v1.x, v1.y, v2.x, v2.y};
        m_result->append(c, 6);
    }
    void trilist_done() {}

private:
    array<coord_t>* m_result;
    int m_path_count;
    const array<coord_t>* m_paths;
    int m_next_path;
};

// Twice the signed area of a, b, c, positive when c lies left of the line from a to b: (0,0),
// (2,0), (0,3) gives 2 * 3 - 0 * 0 = 6. Operands are widened before subtracting, so float
// coordinates do not lose digits in the differences.
template <class coord_t>
inline double determinant_float(const vec2<coord_t>& a, const vec2<coord_t>& b, const vec2<coord_t>& c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

template <class coord_t>
inline int vertex_left_test(const vec2<coord_t>& a, const vec2<coord_t>& b, const vec2<coord_t>& c) {
    const double d = determinant_float(a, b, c);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// The corners must run counterclockwise. A point on the border counts as inside, so a vertex that
// merely touches a candidate ear's edge blocks it too.
template <class coord_t>
inline bool vert_in_triangle(const vec2<coord_t>& p, const vec2<coord_t>& a, const vec2<coord_t>& b,
                             const vec2<coord_t>& c) {
    return determinant_float(a, b, p) >= 0 && determinant_float(b, c, p) >= 0 && determinant_float(c, a, p) >= 0;
}

// Tests whether p lies in the wedge at b, on the left of the path a, b, c. At a left turn the
// wedge is the overlap of both left half-planes; at a right or straight turn it is wider, so being
// left of either edge is enough. The wedge's borders count as inside.
template <class coord_t>
inline bool vertex_in_cone(const vec2<coord_t>& p, const vec2<coord_t>& a, const vec2<coord_t>& b,
                           const vec2<coord_t>& c) {
    const int ab = vertex_left_test(a, b, p);
    const int bc = vertex_left_test(b, c, p);
    if (vertex_left_test(a, b, c) == 1) return ab >= 0 && bc >= 0;
    return ab >= 0 || bc >= 0;
}

inline int sign_of(double d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

// a-side (first) and b-side (second): -1 strictly on opposite sides,
// 0 an end on the other's line, +1 the same side.
template <class coord_t>
inline void edges_intersect_sub(int* a_side, int* b_side, const vec2<coord_t>& a0, const vec2<coord_t>& a1,
                                const vec2<coord_t>& b0, const vec2<coord_t>& b1) {
    if (a0 == a1 && a0 == b0 && a0 == b1) {
        *a_side = 0;
        *b_side = 0;
        return;
    }
    *b_side = sign_of(determinant_float(a0, a1, b0)) * sign_of(determinant_float(a0, a1, b1));
    *a_side = sign_of(determinant_float(b0, b1, a0)) * sign_of(determinant_float(b0, b1, a1));
}

// Orders by x, then y. It backs std::sort, which needs a strict weak ordering, so coordinates must
// not be NaN.
template <class coord_t>
inline int compare_vertices(const vec2<coord_t>& a, const vec2<coord_t>& b) {
    if (a.x < b.x) return -1;
    if (a.x > b.x) return 1;
    if (a.y < b.y) return -1;
    if (a.y > b.y) return 1;
    return 0;
}

template <class coord_t, class io_t>
class ear_clip_wrapper {
public:
    // A clipped vertex keeps its slot with this state, because erasing it would shift the indexes
    // that links and cursor rely on.
    enum { DELETED = 2 };

    // One node of a circular doubly linked loop. The links are indexes into m_verts, so they
    // survive reallocation but must be rewritten whenever the array is reordered.
    struct poly_vert {
        poly_vert() : m_next(-1), m_prev(-1), m_state(0) {}
        vec2<coord_t> m_v;
        int m_next;
        int m_prev;
        int m_state;
    };

    // The begin and end indexes describe a range in input order and hold only until the first
    // sort_and_remap, which updates just the leftmost index.
    struct path_info {
        path_info() : m_begin_vert(-1), m_end_vert(-1), m_leftmost_vert(-1) {}
        bool operator<(const path_info& pi) const {
            TU_ASSERT(m_leftmost_vert >= 0);
            TU_ASSERT(pi.m_leftmost_vert >= 0);
            return m_leftmost_vert < pi.m_leftmost_vert;
        }
        int m_begin_vert;
        int m_end_vert;
        int m_leftmost_vert;
    };

    typedef grid_index_point<coord_t, bool> point_grid;
    typedef grid_index_box<coord_t, bool> box_grid;

    ear_clip_wrapper(io_t* io, int debug_halt_step, array<coord_t>* debug_edges)
        : m_io(io), m_cursor(0), m_debug_halt_step(debug_halt_step), m_debug_edges(debug_edges) {}

    void compute_triangulation_impl() {
        if (!init()) return;
        triangulate_plane();
    }

private:
    index_point<coord_t> ip(int vi) const { return index_point<coord_t>(m_verts[vi].m_v.x, m_verts[vi].m_v.y); }
    const vec2<coord_t>& v(int vi) const { return m_verts[vi].m_v; }
    bool live(int vi) const { return m_verts[vi].m_state != DELETED; }

    bool init() {
        int path_count = 0;
        int coord_count = 0;
        m_io->get_estimated_path_data_size(&path_count, &coord_count);
        m_verts.reserve(coord_count / 2 + 2 * path_count);
        m_input_paths.reserve(path_count);
        for (;;) {
            int count = 0;
            const coord_t* coords = nullptr;
            if (m_io->get_path_data(&count, &coords) != 1) break;
            if (count == 0) continue;
            TU_ASSERT((count & 1) == 0);
            path_info pi;
            pi.m_begin_vert = static_cast<int>(m_verts.size());
            for (int i = 0; i < count; i += 2) {
                const int index = static_cast<int>(m_verts.size());
                poly_vert pv;
                pv.m_v = vec2<coord_t>(coords[i], coords[i + 1]);
                pv.m_prev = index - 1;
                pv.m_next = index + 1;
                m_verts.push_back(pv);
                const index_point<coord_t> p(pv.m_v.x, pv.m_v.y);
                if (index == 0) m_bound.set_to_point(p);
                else m_bound.expand_to_enclose(p);
                // The strict comparison keeps the first of several vertices that share the
                // leftmost position.
                if (pi.m_leftmost_vert < 0 || compare_vertices(v(pi.m_leftmost_vert), pv.m_v) > 0)
                    pi.m_leftmost_vert = index;
            }
            m_verts.back().m_next = pi.m_begin_vert;
            m_verts[pi.m_begin_vert].m_prev = static_cast<int>(m_verts.size()) - 1;
            pi.m_end_vert = static_cast<int>(m_verts.size());
            m_input_paths.push_back(pi);
        }
        if (m_verts.empty()) return false;
        const int n = static_cast<int>(m_verts.size());
        m_reflex_point_index.reset(new point_grid(m_bound, n / 2, 0.707f));
        for (size_t p = 0; p < m_input_paths.size(); p++) {
            const path_info& pi = m_input_paths[p];
            if (pi.m_end_vert - pi.m_begin_vert <= 2) continue;
            for (int i = pi.m_begin_vert; i < pi.m_end_vert; i++) {
                // Straight vertices are indexed along with reflex ones, since the test accepts
                // only a strict left turn as convex. The grid stores positions, not indexes, so
                // the sorting below does not invalidate it.
                if (vertex_left_test(v(m_verts[i].m_prev), v(i), v(m_verts[i].m_next)) < 1)
                    m_reflex_point_index->add(ip(i), false);
            }
        }
        sort_and_remap();
        // Joining reads at least two paths and needs sorted vertices. It appends copies at the end
        // of the array, so a second sort is needed to put them beside their originals, where the
        // sweep's group scans expect them.
        if (m_input_paths.size() > 1) {
            join_paths_into_one_poly();
            sort_and_remap();
        }
        // A simple polygon of n vertices gives n - 2 triangles of six coordinates. A square joined
        // with a triangular hole has 4 + 3 + 2 = 9 vertices, hence 9 * 6 - 12 = 42 coordinates, or
        // 7 triangles.
        m_io->notify_estimated_coord_count(static_cast<int>(m_verts.size()) * 6 - 12);
        return true;
    }

    // Sorts an index list first, then inverts it to translate the links. If order is {2, 0, 1},
    // old vertex 2 moves to slot 0, so old_to_new is {1, 2, 0} and a link to 2 becomes a link to
    // 0.
    void sort_and_remap() {
        const int n = static_cast<int>(m_verts.size());
        std::vector<int> order(n);
        for (int i = 0; i < n; i++) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return compare_vertices(v(a), v(b)) < 0; });
        std::vector<int> old_to_new(n);
        for (int i = 0; i < n; i++) old_to_new[order[i]] = i;
        std::vector<poly_vert> sorted(n);
        for (int i = 0; i < n; i++) {
            sorted[i] = m_verts[order[i]];
            sorted[i].m_next = old_to_new[sorted[i].m_next];
            sorted[i].m_prev = old_to_new[sorted[i].m_prev];
        }
        m_verts.swap(sorted);
        for (size_t p = 0; p < m_input_paths.size(); p++)
            if (m_input_paths[p].m_leftmost_vert >= 0)
                m_input_paths[p].m_leftmost_vert = old_to_new[m_input_paths[p].m_leftmost_vert];
    }

    // Stores a segment as its bounding box plus one bit that tells which diagonal it is. From
    // (0,4) to (3,1) the product is 3 * -3 = -9, so the bit is false and the ends are read back as
    // (0,4) and (3,1). For horizontal and vertical edges both diagonals coincide, so either bit
    // value works.
    void add_edge(box_grid* index, int a, int b) {
        index_box<coord_t> box;
        box.set_to_point(ip(a));
        box.expand_to_enclose(ip(b));
        const bool rises = (static_cast<double>(v(b).x) - v(a).x) * (static_cast<double>(v(b).y) - v(a).y) > 0;
        index->add(box, rises);
    }

    bool any_edge_intersects(box_grid* index, int v1, int v2) {
        index_box<coord_t> query;
        query.set_to_point(ip(v1));
        query.expand_to_enclose(ip(v2));
        const vec2<coord_t> a0 = v(v1);
        const vec2<coord_t> a1 = v(v2);
        return index->any_in(query, [&](const typename box_grid::grid_entry_box& e) {
            vec2<coord_t> b0, b1;
            if (e.value) {
                b0 = vec2<coord_t>(e.bound.min.x, e.bound.min.y);
                b1 = vec2<coord_t>(e.bound.max.x, e.bound.max.y);
            } else {
                b0 = vec2<coord_t>(e.bound.min.x, e.bound.max.y);
                b1 = vec2<coord_t>(e.bound.max.x, e.bound.min.y);
            }
            int a_side = 0;
            int b_side = 0;
            edges_intersect_sub(&a_side, &b_side, a0, a1, b0, b1);
            // The bridge is blocked when its ends lie strictly on both sides of the edge's line
            // and the edge crosses or touches the bridge's line. Edges that share an end with the
            // bridge give a_side 0 and so do not block it, nor do collinear ones.
            return a_side < 0 && b_side <= 0;
        });
    }

    // Walks back through the sort order from v1, so the nearest candidates in x are tried first.
    // If every candidate is blocked, it falls back to the direct predecessor. The caller must pass
    // v1 > 0.
    int find_valid_bridge_vert(box_grid* index, int v1) {
        for (int v2 = v1 - 1; v2 >= 0; v2--)
            if (!any_edge_intersects(index, v1, v2)) return v2;
        return v1 - 1;
    }

    void join_paths_into_one_poly() {
        // Joining from left to right means that a vertex positioned strictly before a path's
        // leftmost vertex belongs to a path that is already joined, so a bridge to it attaches the
        // new path to the growing polygon.
        std::sort(m_input_paths.begin(), m_input_paths.end());
        TU_ASSERT(m_input_paths[0].m_leftmost_vert <= m_input_paths[1].m_leftmost_vert);
        box_grid edges(m_bound, static_cast<int>(m_verts.size()), 0.707f);
        const int n = static_cast<int>(m_verts.size());
        for (int i = 0; i < n; i++) add_edge(&edges, i, m_verts[i].m_next);
        for (size_t p = 1; p < m_input_paths.size(); p++) {
            const int v1 = m_input_paths[p].m_leftmost_vert;
            TU_ASSERT(v1 >= 0);
            if (v1 <= 0) continue;
            const int v2 = find_valid_bridge_vert(&edges, v1);
            const int n1 = static_cast<int>(m_verts.size());
            const int n2 = n1 + 1;
            // Copies are taken by value because push_back may move the array's storage.
            const poly_vert copy1 = m_verts[v1];
            const poly_vert copy2 = m_verts[v2];
            m_verts.push_back(copy1);
            m_verts.push_back(copy2);
            const int v1_prev = m_verts[v1].m_prev;
            const int v2_next = m_verts[v2].m_next;
            // The bridge is walked once in each direction: v2 -> v1, round the new path to n1,
            // then n2 and on to the old successor of v2. Both old neighbours had to be read before
            // these writes, which overwrite the links they come from.
            m_verts[v1].m_prev = v2;
            m_verts[v2].m_next = v1;
            m_verts[n1].m_next = n2;
            m_verts[n2].m_prev = n1;
            m_verts[v1_prev].m_next = n1;
            m_verts[n1].m_prev = v1_prev;
            m_verts[v2_next].m_prev = n2;
            m_verts[n2].m_next = v2_next;
            // Later bridges must not cross this one. The return edge n1 to n2 covers the same
            // segment, so one entry serves both.
            add_edge(&edges, v1, v2);
            TU_ASSERT(m_verts[m_verts[v1].m_prev].m_next == v1);
            TU_ASSERT(m_verts[m_verts[v2].m_next].m_prev == v2);
            TU_ASSERT(m_verts[m_verts[n1].m_prev].m_next == n1);
            TU_ASSERT(m_verts[m_verts[n2].m_next].m_prev == n2);
        }
    }

    // Draws a symbol at the centre of a refused triangle, as point pairs: a square (0) when
    // another edge enters the wedge, a cross (1) when the edges cancel out, a plus (2) when an
    // indexed point lies inside.
    void debug_marker(int kind, int vi0, int vi1, int vi2) {
        if (m_debug_edges == nullptr) return;
        const coord_t cx = (v(vi0).x + v(vi1).x + v(vi2).x) / 3;
        const coord_t cy = (v(vi0).y + v(vi1).y + v(vi2).y) / 3;
        const coord_t s = 200;
        if (kind == 0) {
            const coord_t sq[16] = {cx - s, cy - s, cx + s, cy - s, cx + s, cy - s, cx + s, cy + s,
                                    cx + s, cy + s, cx - s, cy + s, cx - s, cy + s, cx - s, cy - s};
            m_debug_edges->append(sq, 16);
        } else if (kind == 1) {
            const coord_t x[8] = {cx - s, cy - s, cx + s, cy + s, cx - s, cy + s, cx + s, cy - s};
            m_debug_edges->append(x, 8);
        } else {
            const coord_t plus[8] = {cx - s, cy, cx + s, cy, cx, cy - s, cx, cy + s};
            m_debug_edges->append(plus, 8);
        }
    }

    bool any_reflex_vert_in_triangle(int vi0, int vi1, int vi2) {
        index_box<coord_t> query;
        query.set_to_point(ip(vi0));
        query.expand_to_enclose(ip(vi1));
        query.expand_to_enclose(ip(vi2));
        const vec2<coord_t> a = v(vi0), b = v(vi1), c = v(vi2);
        return m_reflex_point_index->any_in(query, [&](const typename point_grid::grid_entry_point& e) {
            const vec2<coord_t> p(e.location.x, e.location.y);
            // Corners are skipped by position, so coincident vertices, such as bridge copies, do
            // not block the ear they belong to.
            if (p == a || p == b || p == c) return false;
            if (!query.contains_point(e.location)) return false;
            return vert_in_triangle(p, a, b, c);
        });
    }

    // Returns the vertex that completes an ear with vi0 and vi1, or -1. The result need not be the
    // successor of vi1: it may follow another vertex at the same position, and then
    // find_and_clip_ear has to relink before clipping.
    int find_ear_vertex(int vi0, int vi1) {
        TU_ASSERT(vi0 != vi1);
        TU_ASSERT(live(vi1));
        // A zero-length edge is removed by clipping vi1 without further tests, which emits a
        // triangle of no area. A loop of just these two vertices is left alone.
        if (v(vi0) == v(vi1)) {
            const int n = m_verts[vi1].m_next;
            return n == vi0 ? -1 : n;
        }
        // Sorting put coincident vertices side by side, so scanning both ways finds the whole
        // group, clipped members included.
        int g0 = vi1;
        while (g0 > 0 && v(g0 - 1) == v(vi1)) g0--;
        int g1 = vi1 + 1;
        while (g1 < static_cast<int>(m_verts.size()) && v(g1) == v(vi1)) g1++;
        int best = -1;
        // Picks the tightest left turn among all edges leaving this position. Clipped members link
        // to themselves, so the live test on the neighbour drops them as well. Straight and right
        // turns never qualify.
        for (int g = g0; g < g1; g++) {
            const int n = m_verts[g].m_next;
            if (!live(n) || vertex_left_test(v(vi0), v(vi1), v(n)) != 1) continue;
            if (best < 0 || vertex_in_cone(v(n), v(vi0), v(vi1), v(best))) best = n;
        }
        if (best < 0) return -1;
        for (int g = g0; g < g1; g++) {
            const int p = m_verts[g].m_prev;
            if (!live(p) || v(p) == v(vi0) || v(p) == v(best)) continue;
            // An edge arriving from inside the wedge means that another part of the outline passes
            // through this corner, so cutting it off would cut across that part.
            if (vertex_left_test(v(vi0), v(vi1), v(p)) == 1 && vertex_in_cone(v(p), v(vi0), v(vi1), v(best))) {
                debug_marker(0, vi0, vi1, best);
                return -1;
            }
        }
        // Counts edges along each side of the corner, forward ones as +1 and backward ones as -1.
        // A side walked both ways, like a bridge, sums to 1 - 1 = 0; the corner is refused only
        // when neither side has a surplus of forward edges.
        int c0 = 0;
        int c2 = 0;
        for (int g = g0; g < g1; g++) {
            const int p = m_verts[g].m_prev;
            if (!live(p)) continue;
            const int n = m_verts[g].m_next;
            if (v(p) == v(vi0)) c0++;
            if (v(n) == v(vi0)) c0--;
            if (v(p) == v(best)) c2--;
            if (v(n) == v(best)) c2++;
        }
        if (c0 <= 0 && c2 <= 0) {
            debug_marker(1, vi0, vi1, best);
            return -1;
        }
        if (any_reflex_vert_in_triangle(vi0, vi1, best)) {
            debug_marker(2, vi0, vi1, best);
            return -1;
        }
        return best;
    }

    // Clips at most one ear and returns false when the cursor reaches the end without finding one.
    // Each success deletes one vertex, which bounds the number of calls that succeed.
    bool find_and_clip_ear() {
        const int n = static_cast<int>(m_verts.size());
        int vi0 = -1, vi1 = -1, vi2 = -1;
        while (m_cursor < n) {
            vi1 = m_cursor;
            vi0 = m_verts[vi1].m_prev;
            m_cursor++;
            if (!live(vi1)) continue;
            TU_ASSERT(live(vi0));
            if (vi0 == vi1) continue;
            vi2 = find_ear_vertex(vi0, vi1);
            if (vi2 >= 0) break;
        }
        if (vi2 < 0) return false;
        TU_ASSERT(vi2 != vi0);
        TU_ASSERT(vi2 != vi1);
        const int vi2p = m_verts[vi2].m_prev;
        // The chosen successor hangs on another vertex at the position of vi1, so the two exchange
        // successors. No edge changes its place, but one loop is split in two or two loops become
        // one.
        if (vi2p != vi1) {
            const int vi1_next = m_verts[vi1].m_next;
            m_verts[vi2p].m_next = vi1_next;
            m_verts[vi1_next].m_prev = vi2p;
            m_verts[vi2].m_prev = vi1;
            m_verts[vi1].m_next = vi2;
        }
        TU_ASSERT(m_verts[vi0].m_next == vi1);
        TU_ASSERT(m_verts[vi1].m_prev == vi0);
        m_verts[vi1].m_state = DELETED;
        // Self links make the group scans see a clipped vertex as its own dead neighbour.
        m_verts[vi1].m_next = vi1;
        m_verts[vi1].m_prev = vi1;
        m_verts[vi0].m_next = vi2;
        m_verts[vi2].m_prev = vi0;
        // The clip changed the corners at vi0 and vi2, so vertices refused earlier may be ears
        // now. The cursor then backs up to the start of the coincident group, because its members
        // share the same edge tests.
        m_cursor = std::min(std::min(m_cursor, vi0), std::min(vi1, vi2));
        while (m_cursor > 0 && v(m_cursor - 1) == v(m_cursor)) m_cursor--;
        m_io->accept_triangle(v(vi0), v(vi1), v(vi2));
        return true;
    }

    // Writes two segments for each live vertex, to its successor and its predecessor.
    void fill_debug_out() {
        if (m_debug_edges == nullptr) return;
        for (size_t i = 0; i < m_verts.size(); i++) {
            if (!live(static_cast<int>(i))) continue;
            const vec2<coord_t>& a = m_verts[i].m_v;
            const vec2<coord_t>& n = v(m_verts[i].m_next);
            const vec2<coord_t>& p = v(m_verts[i].m_prev);
            const coord_t seg[8] = {a.x, a.y, n.x, n.y, a.x, a.y, p.x, p.y};
            m_debug_edges->append(seg, 8);
        }
    }

    // False when a debug halt step says to stop after this ear.
    bool check_debug_dump() {
        // Counts clipped ears: 1 stops after the first, while 0 or a negative value never stops.
        if (m_debug_halt_step > 0) {
            m_debug_halt_step--;
            if (m_debug_halt_step == 0) {
                fill_debug_out();
                return false;
            }
        }
        // Drops the markers gathered before this ear, so after a full run only the refusals of the
        // last, unsuccessful search remain.
        if (m_debug_edges) m_debug_edges->clear();
        return true;
    }

    // For the square (0,0), (2,0), (2,2), (0,2) the sweep clips (0,0), then (0,2). The two
    // vertices left form no left turn, so it ends after two triangles. A debug halt returns
    // without calling trilist_done.
    void triangulate_plane() {
        while (find_and_clip_ear()) {
            if (!check_debug_dump()) return;
        }
        m_io->trilist_done();
    }

    io_t* m_io;
    std::vector<poly_vert> m_verts;
    std::vector<path_info> m_input_paths;
    index_box<coord_t> m_bound;
    // Next vertex to try; live vertices before it have been refused since the last clip that
    // touched them.
    int m_cursor;
    // Filled once in init and not updated by clipping.
    std::unique_ptr<point_grid> m_reflex_point_index;
    int m_debug_halt_step;
    array<coord_t>* m_debug_edges;
};

}  // namespace ear_clip_triangulate

#endif
