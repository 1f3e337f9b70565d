#ifndef ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_CANVAS_H
#define ZUZAV_SWFPLAYER_RUNTIME_SWFPLAYER_CANVAS_H

// The drawing canvas: a shape built by a clip's drawing calls (beginFill,
// lineTo, curveTo ...) instead of read from a tag. Being a shape, it is
// drawn, hit-tested and tesselated like one read from a file; every call
// that changes the outline drops the cached meshes, so the next display
// tesselates the new outline.

#include "reader/shapes/swfplayer_shape.h"

namespace swfplayer {

enum { AS_CANVAS = 19 };

class canvas : public shape_character_def {
public:
    enum { class_id = AS_CANVAS };

    explicit canvas(player* p);
    ~canvas() override;

    bool is(int class_id) const override { return class_id == AS_CANVAS || shape_character_def::is(class_id); }
    // The outline changes with every call: the bound is computed anew,
    // for hit tests too (a shape read from a file keeps the bound of its
    // tag, which a canvas does not have).
    void get_bound(rect* r) override { compute_bound(r); }
    bool point_test_local(float x, float y) override;

    void begin_fill(const rgba& color);
    void end_fill();
    void set_line_style(unsigned short width, const rgba& color);
    void move_to(float x, float y);
    void line_to(float x, float y);
    void curve_to(float cx, float cy, float ax, float ay);
    void add_path(bool new_shape);
    void close_path();

    // A duplicated clip draws on with a copy of its source's canvas.
    canvas& operator=(const canvas& o);

    // Coordinates in twips; styles 1-based (0: none); -1: no path.
    float m_current_x;
    float m_current_y;
    int m_current_fill;
    int m_current_line;
    int m_current_path;
};

}  // namespace swfplayer

#endif
