/*
 * Turns drawing calls into the fill styles, line styles and paths of a shape. The calls share the
 * pen position, the current styles and the index of the open path: starting a fill, setting a line
 * style or moving the pen begins a new path from them, and lines and curves append edges to it.
 * With no path open, the next edge opens one.
 */
#include "runtime/swfplayer_canvas.h"

#include <cmath>

namespace swfplayer {

namespace {

// Scripts pass whatever numbers they like. The tesselator expects the
// coordinates a shape tag can hold (signed fields of at most 31 bits):
// anything beyond is clamped to that range, and a coordinate that is no
// number at all is 0, as edges store it.
const float k_max_coordinate = 1073741824.0f;  // 2^30 twips

float coordinate(float v) {
    // NaN fails both range comparisons below, so it needs its own test.
    if (std::isnan(v)) return 0.0f;
    if (v > k_max_coordinate) return k_max_coordinate;
    if (v < -k_max_coordinate) return -k_max_coordinate;
    return v;
}

}  // namespace

canvas::canvas(player* p)
    : shape_character_def(p), m_current_x(0), m_current_y(0), m_current_fill(0), m_current_line(0),
      m_current_path(-1) {}

canvas::~canvas() {}

canvas& canvas::operator=(const canvas& o) {
    if (this == &o) return *this;
    shape_character_def::operator=(o);
    m_current_x = o.m_current_x;
    m_current_y = o.m_current_y;
    m_current_fill = o.m_current_fill;
    m_current_line = o.m_current_line;
    m_current_path = o.m_current_path;
    flush_cache();
    return *this;
}

bool canvas::point_test_local(float x, float y) {
    compute_bound(&m_bound);
    return shape_character_def::point_test_local(x, y);
}

void canvas::begin_fill(const rgba& color) {
    fill_style fs;
    fs.m_type = 0x00;
    fs.set_color(color);
    m_fill_styles.push_back(fs);
    // The size after the push is the 1-based index: the first fill gets 1, and 0 stays free for
    // none.
    m_current_fill = m_fill_styles.size();
    add_path(true);
}

void canvas::end_fill() {
    // Closing must come before the index is reset, since close_path does nothing at -1.
    if (m_current_path >= 0) close_path();
    m_current_path = -1;
    m_current_fill = 0;
}

void canvas::set_line_style(unsigned short width, const rgba& color) {
    line_style ls;
    ls.m_width = width;
    ls.m_color = color;
    m_line_styles.push_back(ls);
    m_current_line = m_line_styles.size();
    add_path(false);
}

void canvas::move_to(float x, float y) {
    x = coordinate(x);
    y = coordinate(y);
    if (x == m_current_x && y == m_current_y) return;
    m_current_x = x;
    m_current_y = y;
    add_path(false);
}

void canvas::line_to(float x, float y) {
    x = coordinate(x);
    y = coordinate(y);
    // The path opens before the pen moves, because it starts at the pen's position.
    if (m_current_path < 0) add_path(true);
    m_current_x = x;
    m_current_y = y;
    m_paths[m_current_path].m_edges.push_back(edge(x, y, x, y));
    flush_cache();
}

void canvas::curve_to(float cx, float cy, float ax, float ay) {
    cx = coordinate(cx);
    cy = coordinate(cy);
    ax = coordinate(ax);
    ay = coordinate(ay);
    if (m_current_path < 0) add_path(true);
    m_current_x = ax;
    m_current_y = ay;
    m_paths[m_current_path].m_edges.push_back(edge(cx, cy, ax, ay));
    flush_cache();
}

void canvas::add_path(bool new_shape) {
    // Only filled outlines are closed, and before m_current_path moves on to the new path.
    if (m_current_path >= 0 && m_current_fill > 0) close_path();
    path p(m_current_x, m_current_y, m_current_fill, 0, m_current_line);
    p.m_new_shape = new_shape;
    m_paths.push_back(p);
    m_current_path = m_paths.size() - 1;
    flush_cache();
}

void canvas::close_path() {
    if (m_current_path < 0 || m_current_path >= m_paths.size()) return;
    path& p = m_paths[m_current_path];
    if (p.m_edges.size() == 0) return;
    const edge& last = p.m_edges[p.m_edges.size() - 1];
    // Edges (0,0) to (100,0) to (100,100) gain one back to (0,0); the pen stays at (100,100).
    if (last.m_ax != p.m_ax || last.m_ay != p.m_ay) p.m_edges.push_back(edge(p.m_ax, p.m_ay, p.m_ax, p.m_ay));
}

}  // namespace swfplayer
