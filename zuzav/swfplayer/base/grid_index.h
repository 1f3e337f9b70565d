/*
 * Turns positions into cell numbers and keeps caller values filed under them, with the callback
 * given to any_in deciding what counts as a hit. The base class fixes the cell counts once, from
 * the bound and an expected item count, and the derived constructors size their cell arrays from
 * them. Adding and querying share one clamped mapping, so an item outside the bound sits in an
 * edge cell and is still met by queries that reach there. Entries live on the heap, belong to the
 * grid and are freed only by its destructor.
 */
#ifndef ZUZAV_BASE_GRID_INDEX_H
#define ZUZAV_BASE_GRID_INDEX_H

// Uniform grids over a bound, for the triangulator's local queries: one
// of points (a reflex vertex lands in one cell) and one of boxes (an
// edge's box is filed in every cell it overlaps). Queries visit only the
// cells a query box covers, so a containment or crossing test never
// walks every vertex.

#include <cmath>

#include "base/container.h"

template <class T>
struct index_point {
    index_point() : x(0), y(0) {}
    index_point(T x_, T y_) : x(x_), y(y_) {}
    bool operator==(const index_point& p) const { return x == p.x && y == p.y; }
    T x;
    T y;
};

// A closed box. The two-corner constructor stores its arguments unsorted, so the caller must pass
// the smaller corner first.
template <class T>
struct index_box {
    index_box() {}
    index_box(const index_point<T>& a, const index_point<T>& b) : min(a), max(b) {}
    T get_width() const { return max.x - min.x; }
    T get_height() const { return max.y - min.y; }
    const index_point<T>& get_min() const { return min; }
    const index_point<T>& get_max() const { return max; }
    // Start a box here before expanding it: a default box has both corners at the origin, so
    // expanding that one would also enclose the origin.
    void set_to_point(const index_point<T>& p) {
        min = p;
        max = p;
    }
    void expand_to_enclose(const index_point<T>& p) {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
    bool contains_point(const index_point<T>& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    index_point<T> min;
    index_point<T> max;
};

// About scale^2 x items cells, shaped like the bound, 1..256 a side.
template <class T>
void grid_index_pick_good_grid_size(int* x_cells, int* y_cells, const index_box<T>& bound, int item_count,
                                    float grid_scale) {
    *x_cells = 1;
    *y_cells = 1;
    // No items leaves a single cell, which keeps the grid usable.
    if (item_count <= 0) return;
    const float w = static_cast<float>(bound.get_width());
    const float h = static_cast<float>(bound.get_height());
    const float root = std::sqrt(static_cast<float>(item_count));
    // The two ratios reduce to w/h and h/w, so they cancel in the product of the counts. A 200 x
    // 100 bound with 100 items and scale 1 gets 2 * 10 = 20 by 0.5 * 10 = 5 cells. A bound with no
    // area would divide by zero here, so it gets a single row or column instead.
    if (w * h > 0) {
        *x_cells = static_cast<int>((w * w / (w * h)) * grid_scale * root);
        *y_cells = static_cast<int>((h * h / (w * h)) * grid_scale * root);
    } else if (w > 0) {
        *x_cells = static_cast<int>(grid_scale * grid_scale * item_count);
    } else {
        *y_cells = static_cast<int>(grid_scale * grid_scale * item_count);
    }
    *x_cells = iclamp(*x_cells, 1, 256);
    *y_cells = iclamp(*y_cells, 1, 256);
}

template <class T>
class grid_index_base {
public:
    grid_index_base(const index_box<T>& bound, int item_count, float grid_scale) : m_bound(bound) {
        TU_ASSERT(bound.min.x <= bound.max.x);
        TU_ASSERT(bound.min.y <= bound.max.y);
        // Must happen in the base constructor: the derived constructors multiply these counts to
        // size their cell arrays.
        grid_index_pick_good_grid_size(&m_x_cells, &m_y_cells, bound, item_count, grid_scale);
        TU_ASSERT(m_x_cells > 0 && m_y_cells > 0);
    }

    // The cell of a point, clamped into the grid.
    index_point<int> get_containing_cell_clamped(const index_point<T>& p) const {
        return index_point<int>(cell_of(p.x, m_bound.min.x, m_bound.max.x, m_x_cells),
                                cell_of(p.y, m_bound.min.y, m_bound.max.y, m_y_cells));
    }

protected:
    static int cell_of(T v, T lo, T hi, int cells) {
        // A flat side has one usable cell, and returning early avoids dividing by zero.
        if (hi - lo <= 0) return 0;
        // With lo 0, hi 100 and 20 cells, 37 gives 7.4 and so cell 7, while 100 gives 20 and is
        // pulled back to cell 19.
        const float f = static_cast<float>((v - lo) * cells / (hi - lo));
        // The range is tested as a float before the cast, because a far-off position might not fit
        // an int.
        int c = f >= static_cast<float>(cells) ? cells - 1 : (f <= 0 ? 0 : static_cast<int>(f));
        return iclamp(c, 0, cells - 1);
    }

    index_box<T> m_bound;
    int m_x_cells;
    int m_y_cells;
};

template <class T, class P>
class grid_index_point : public grid_index_base<T> {
public:
    struct grid_entry_point {
        index_point<T> location;
        P value;
        grid_entry_point* m_next;
    };

    grid_index_point(const index_box<T>& bound, int item_count, float grid_scale)
        : grid_index_base<T>(bound, item_count, grid_scale) {
        m_cells.resize(this->m_x_cells * this->m_y_cells);
        // Each list must start null: add links the old head behind the new entry, and walks stop
        // at null.
        for (int i = 0; i < m_cells.size(); i++) m_cells[i] = nullptr;
    }
    ~grid_index_point() {
        for (int i = 0; i < m_cells.size(); i++) {
            grid_entry_point* e = m_cells[i];
            while (e) {
                grid_entry_point* next = e->m_next;
                delete e;
                e = next;
            }
        }
    }
    grid_index_point(const grid_index_point&) = delete;
    grid_index_point& operator=(const grid_index_point&) = delete;

    // Pushes onto the front of the cell's list, so a cell yields its newest entry first. Duplicate
    // locations are kept as separate entries.
    void add(const index_point<T>& location, P value) {
        const index_point<int> c = this->get_containing_cell_clamped(location);
        grid_entry_point* e = new grid_entry_point;
        e->location = location;
        e->value = value;
        e->m_next = m_cells[c.x + c.y * this->m_x_cells];
        m_cells[c.x + c.y * this->m_x_cells] = e;
    }

    // Calls f for every entry in the cells the query box covers, row by
    // row, until f answers true; answers whether one did.
    template <class F>
    bool any_in(const index_box<T>& query, F f) const {
        // Clamping preserves order, so a point inside the query box lies in a cell between those
        // of the two corners. The cells also hold points outside the box, so f must test the
        // location itself.
        const index_point<int> lo = this->get_containing_cell_clamped(query.min);
        const index_point<int> hi = this->get_containing_cell_clamped(query.max);
        for (int y = lo.y; y <= hi.y; y++)
            for (int x = lo.x; x <= hi.x; x++)
                for (const grid_entry_point* e = m_cells[x + y * this->m_x_cells]; e; e = e->m_next)
                    if (f(*e)) return true;
        return false;
    }

private:
    array<grid_entry_point*> m_cells;
};

template <class T, class P>
class grid_index_box : public grid_index_base<T> {
public:
    struct grid_entry_box {
        index_box<T> bound;
        P value;
        // The id of the last query that met this entry; 0 means none, since live ids start at 1.
        int m_last_query_id;
    };

    grid_index_box(const index_box<T>& bound, int item_count, float grid_scale)
        : grid_index_base<T>(bound, item_count, grid_scale), m_query_id(0) {
        m_cells.resize(this->m_x_cells * this->m_y_cells);
    }
    ~grid_index_box() {
        // m_entries holds each entry once, while the cells may share it, so freeing through the
        // cells would delete it repeatedly.
        for (int i = 0; i < m_entries.size(); i++) delete m_entries[i];
    }
    grid_index_box(const grid_index_box&) = delete;
    grid_index_box& operator=(const grid_index_box&) = delete;

    void add(const index_box<T>& bound, P value) {
        grid_entry_box* e = new grid_entry_box;
        e->bound = bound;
        e->value = value;
        e->m_last_query_id = 0;
        m_entries.push_back(e);
        const index_point<int> lo = this->get_containing_cell_clamped(bound.min);
        const index_point<int> hi = this->get_containing_cell_clamped(bound.max);
        for (int y = lo.y; y <= hi.y; y++)
            for (int x = lo.x; x <= hi.x; x++) m_cells[x + y * this->m_x_cells].push_back(e);
    }

    // Each entry once per query, in the cells the query box covers.
    template <class F>
    bool any_in(const index_box<T>& query, F f) {
        // Before the id would overflow, every stamp is cleared and numbering restarts, so an old
        // stamp can't match a new id.
        if (m_query_id == 0x7FFFFFFF) {
            for (int i = 0; i < m_entries.size(); i++) m_entries[i]->m_last_query_id = 0;
            m_query_id = 0;
        }
        // The id and stamps are shared by the whole grid, so f must not start another query on it:
        // the outer loop would then skip or repeat entries.
        m_query_id++;
        const index_point<int> lo = this->get_containing_cell_clamped(query.min);
        const index_point<int> hi = this->get_containing_cell_clamped(query.max);
        for (int y = lo.y; y <= hi.y; y++) {
            for (int x = lo.x; x <= hi.x; x++) {
                array<grid_entry_box*>& cell = m_cells[x + y * this->m_x_cells];
                for (int i = 0; i < cell.size(); i++) {
                    grid_entry_box* e = cell[i];
                    if (e->m_last_query_id == m_query_id) continue;
                    // Stamped before f runs, so an entry that f turns down is not offered again
                    // from a neighbouring cell.
                    e->m_last_query_id = m_query_id;
                    if (f(*e)) return true;
                }
            }
        }
        return false;
    }

private:
    array<array<grid_entry_box*> > m_cells;
    array<grid_entry_box*> m_entries;
    int m_query_id;
};

#endif
