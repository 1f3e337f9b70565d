#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_TESSELATE_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_TESSELATE_H

// Turns a shape's outline into what the renderer draws: the filled areas
// into horizontal trapezoids of one fill style each, the stroked paths
// into polylines of one line style each, with quadratic curves flattened
// to a given tolerance (in twips). The working state is static: one
// shape is tesselated at a time, on the drawing thread.
//
// The second tesselator (tesselate_new) closes the filled outlines into
// polygons and triangulates them by ear clipping.

#include "base/container.h"
#include "reader/swfplayer_types.h"

namespace swfplayer {
namespace tesselate_new {
class mesh_accepter;
}

namespace tesselate {

struct trapezoid {
    float m_y0;
    float m_y1;
    float m_lx0;
    float m_lx1;
    float m_rx0;
    float m_rx1;
};

class trapezoid_accepter {
public:
    virtual ~trapezoid_accepter() {}
    virtual void accept_trapezoid(int style, const trapezoid& tr) = 0;
    virtual void accept_line_strip(int style, const point* coords, int coord_count) = 0;
    virtual void end_shapeRecorder() {}
    virtual void begin_shapeRecorder() {}
};

class tesselating_shape {
public:
    virtual ~tesselating_shape() {}
    virtual void tesselate(float error_tolerance, trapezoid_accepter* accepter) const = 0;
    virtual void tesselate_new(float error_tolerance, tesselate_new::mesh_accepter* accepter) const = 0;
};

struct fill_segment {
    fill_segment() : m_left_style(-1), m_right_style(-1), m_line_style(-1) {}
    fill_segment(const point& a, const point& b, int left_style, int right_style, int line_style);
    void flip();
    float get_height() const;

    point m_begin;
    point m_end;
    int m_left_style;
    int m_right_style;
    int m_line_style;
};

// Nested curve subdivisions beyond this are cut short with a straight
// segment to the piece's end. Each level halves the pieces' length and
// quarters their deviation, so 16 levels flatten any curve of 32-bit
// twips below a twip; without the limit a tiny tolerance (a huge scale)
// or an infinite deviation would split a curve 2^depth times.
enum { CURVE_DEPTH_LIMIT = 16 };

void begin_shape(trapezoid_accepter* accepter, float curve_error_tolerance);
void begin_path(int left_style, int right_style, int line_style, float ax, float ay);
void add_line_segment(float ax, float ay);
void add_curve_segment(float cx, float cy, float ax, float ay);
void end_path();
void end_shape();

// One tesselation (a mesh set's, over all of its shape's records) looks at
// its caller's time as it goes (base/work_deadline.h): a shape of millions
// of edges, or whose pieces the strips search over and over, is seconds
// of one frame's drawing. start_work() begins it; once a piece finds the
// work out of time, every further piece is dropped and nothing more is
// emitted, and the caller neither draws nor keeps what was made.
void start_work();
// A piece of work (a segment, a slab, a trapezoid, a strip looked at) is
// about to be done: true once the work is out of time.
bool piece_out_of_time();
// Whether the work since start_work() ran out of time.
bool work_cut();

}  // namespace tesselate

namespace tesselate_new {

class mesh_accepter {
public:
    virtual ~mesh_accepter() {}
    virtual void begin_triangle_list(int /*style*/, int /*triangle_count*/) {}
    virtual void add_triangle_batch(const float* /*coords*/, int /*point_count*/) {}
    virtual void end_triangle_list() {}
    virtual void accept_polyline(int /*style*/, const point* /*coords*/, int /*coord_count*/) {}
    virtual void finish_shape() {}
    virtual void end_shape_record() {}
    virtual void begin_shape_record() {}
};

void begin_shape(mesh_accepter* accepter, float curve_error_tolerance);
void begin_path(int left_style, int right_style, int line_style, float ax, float ay);
void add_line_segment(float ax, float ay);
void add_curve_segment(float cx, float cy, float ax, float ay);
void end_path();
void end_shape();

}  // namespace tesselate_new
}  // namespace swfplayer

#endif
