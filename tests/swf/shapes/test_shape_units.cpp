// Shapes, styles, the trapezoid tesselator, mesh sets with their cache
// and the ear-clip triangulator, case by case: hit tests, gradient
// images, trapezoids of simple outlines, strip joining, the tolerance
// ladder, cache records and triangulations.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ear_clip_triangulate_float.h"
#include "base/image.h"
#include "base/tu_file.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/shapes/swfplayer_tesselate.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_render_recording.h"
#include "reader_test_support.h"
#include "script/swfplayer_stream.h"

using namespace swfplayer;

namespace {

using readertest::bytes;
using readertest::tag_stream;

// Builds a path of straight edges: an edge whose control point equals its anchor has no bend. The
// first point becomes the start of the path, so the list must not be empty. Nothing closes the
// outline, so callers repeat the first point at the end when they want a closed one.
path polygon(std::initializer_list<point> pts, int fill0, int fill1 = 0, int line = 0) {
    auto it = pts.begin();
    path p(it->m_x, it->m_y, fill0, fill1, line);
    for (++it; it != pts.end(); ++it) p.m_edges.push_back(edge(it->m_x, it->m_y, it->m_x, it->m_y));
    return p;
}

// Collects what the tesselator hands out.
struct trap_log : tesselate::trapezoid_accepter {
    struct trap {
        int style;
        tesselate::trapezoid t;
    };
    // Both lists keep copies, so a test can read them after end_shape has returned. Trapezoids and
    // strips stay in the order in which they were handed out.
    std::vector<trap> traps;
    std::vector<std::pair<int, std::vector<point> > > strips;
    void accept_trapezoid(int style, const tesselate::trapezoid& t) override { traps.push_back({style, t}); }
    void accept_line_strip(int style, const point* c, int n) override {
        strips.push_back({style, std::vector<point>(c, c + n)});
    }
};

// The tesselator keeps its state between these calls, so the order is fixed: begin_shape names the
// accepter and the tolerance, each path is fed in, and end_shape closes the shape. Tests look at
// the log only after that last call.
void run_path(trap_log* log, const path& p, float tolerance = 1.0f) {
    tesselate::begin_shape(log, tolerance);
    p.tesselate();
    tesselate::end_shape();
}

class ShapeTest : public ::testing::Test {
protected:
    readertest::reader_env env;
    gc_ptr<shape_character_def> make_shape() { return TU_GC_NEW(shape_character_def, (env.get())); }
};

// Hit tests

TEST_F(ShapeTest, SquareHitTestCountsLeftAndTopSides) {
    // One point with the expected answer for each direction of the same square. x 0 is inside and
    // x 20 outside for both. The horizontal sides depend on direction: the forward path owns y 20,
    // the reversed one y 0.
    struct hit {
        float x, y;
        bool clockwise_in, reversed_in;
    };
    const hit cases[] = {{10, 10, true, true}, {0, 10, true, true},   {20, 10, false, false},
                         {10, 20, true, false}, {10, 0, false, true}, {30, 10, false, false}};
    const path forward = polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, 1);
    const path reversed = polygon({{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}}, 1);
    for (const hit& h : cases) {
        EXPECT_EQ(h.clockwise_in, forward.point_test(h.x, h.y)) << h.x << "," << h.y;
        EXPECT_EQ(h.reversed_in, reversed.point_test(h.x, h.y)) << h.x << "," << h.y;
    }
    path cleared = forward;
    // A fill0 of -1 takes the path out of hit testing, while a fill0 of 0 does not: the same
    // square is still hit below.
    cleared.m_fill0 = -1;
    EXPECT_FALSE(cleared.point_test(10, 10));
    path unfilled = forward;
    unfilled.m_fill0 = 0;
    EXPECT_TRUE(unfilled.point_test(10, 10));
}

TEST_F(ShapeTest, CurvedEdgesAndBoundsDecideHits) {
    gc_ptr<shape_character_def> s = make_shape();
    // A quarter-disc-like outline: curve from (0,0) via (100,0) to (100,100), back up.
    path p(0, 0, 1, 0, 0);
    // This edge bends towards the corner (100,0). At y 20 the curve is at x 69 or so, which puts
    // (90,20) between it and the right side. At y 60 it is near x 95, so (30,60) falls outside.
    p.m_edges.push_back(edge(100, 0, 100, 100));
    p.m_edges.push_back(edge(100, 0, 100, 0));
    p.m_edges.push_back(edge(0, 0, 0, 0));
    s->m_paths.push_back(p);
    rect b;
    b.x_max = 100;
    b.y_max = 100;
    s->set_bound(b);
    EXPECT_TRUE(s->point_test_local(90, 20));   // between the curve and the right side
    EXPECT_FALSE(s->point_test_local(30, 60));  // below the curve
    b.x_max = 50;
    s->set_bound(b);
    EXPECT_FALSE(s->point_test_local(90, 20));  // outside the bound: no path is asked
    rect computed;
    // The bound is computed from the paths and not from the one set above: x_max comes back as 100
    // although the stored bound was cut to 50.
    s->compute_bound(&computed);
    EXPECT_EQ(0, computed.x_min);
    EXPECT_EQ(100, computed.x_max);
}

// A bitmap character with a size but no image. The shape built from it takes its rectangle from
// get_bound, so 2000 by 1000 must reappear in the edges.
class test_bitmap : public bitmap_character_def {
public:
    explicit test_bitmap(player* p) : bitmap_character_def(p) {}
    bitmap_info* get_bitmap_info() override { return nullptr; }
    void get_bound(rect* r) override {
        *r = rect();
        r->x_max = 2000;
        r->y_max = 1000;
    }
};

TEST_F(ShapeTest, BitmapRectangleIsOneClippedFillOfFourEdges) {
    gc_ptr<test_bitmap> bm = TU_GC_NEW(test_bitmap, (env.get()));
    gc_ptr<shape_character_def> s = TU_GC_NEW(shape_character_def, (env.get(), bm.get()));
    ASSERT_EQ(1, s->get_paths().size());
    const path& p = s->get_paths()[0];
    EXPECT_EQ(4, p.m_edges.size());
    EXPECT_EQ(0, p.m_fill0);
    EXPECT_EQ(1, p.m_fill1);
    // The second edge ends at the corner opposite the start, so its anchor carries both the full
    // width and the full height.
    EXPECT_EQ(2000, p.m_edges[1].m_ax);
    EXPECT_EQ(1000, p.m_edges[1].m_ay);
    ASSERT_EQ(1, s->get_fill_styles().size());
    // In SWF, type 0x43 is a clipped bitmap fill without smoothing. The matrix scale of 1/20 takes
    // twips to pixels: 2000 twips across are 100 bitmap pixels.
    EXPECT_EQ(0x43, s->get_fill_styles()[0].get_type());
    EXPECT_FLOAT_EQ(1.0f / 20.0f, s->get_fill_styles()[0].m_bitmap_matrix.m[0][0]);
}

TEST(ShapeBlend, SwfBlendModesMapToTheRenderer) {
    // Pairs of SWF mode and renderer mode. SWF has two numbers for normal, 0 and 1, so from 1 to
    // 14 the renderer's number is one lower: 2 gives 1 and 14 gives 13. Values past 14 fall back
    // to 0.
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {14, 13}, {15, 0}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], shape_character_def::renderer_blend_mode(static_cast<unsigned char>(c[0]))) << c[0];
}

// Styles

TEST(ShapeStyles, SolidFillRecordSizesFollowTheTag) {
    // The trailing 0x99 is a guard byte that must stay unread. Tag 22 (DefineShape2) stores RGB,
    // so the record is 1 + 3 = 4 bytes and alpha becomes 255. Tag 32 (DefineShape3) stores RGBA,
    // which makes 5 bytes.
    tag_stream t2(bytes({0x00, 1, 2, 3, 0x99}));
    fill_style f2;
    ASSERT_TRUE(f2.read(&t2.in, 22, nullptr));
    EXPECT_EQ(4, t2.consumed());
    EXPECT_EQ(255, f2.get_color().a);
    tag_stream t3(bytes({0x00, 1, 2, 3, 4, 0x99}));
    fill_style f3;
    ASSERT_TRUE(f3.read(&t3.in, 32, nullptr));
    EXPECT_EQ(5, t3.consumed());
    EXPECT_EQ(4, f3.get_color().a);
}

// Makes a fill of type 0x10, a linear gradient, without going through the reader. The records are
// taken in the order given, so callers list them by rising ratio.
fill_style linear(std::initializer_list<gradient_record> records) {
    fill_style f;
    f.m_type = 0x10;
    for (const gradient_record& g : records) f.m_gradients.push_back(g);
    return f;
}

gradient_record rec(int ratio, rgba c) {
    gradient_record g;
    g.m_ratio = static_cast<unsigned char>(ratio);
    g.m_color = c;
    return g;
}

TEST(ShapeStyles, GradientSamplesAndImages) {
    const fill_style bw = linear({rec(0, rgba(0, 0, 0, 255)), rec(255, rgba(255, 255, 255, 255))});
    rgba expected;
    expected.set_lerp(rgba(0, 0, 0, 255), rgba(255, 255, 255, 255), 128.0f / 255.0f);
    EXPECT_EQ(expected.r, bw.sample_gradient(128).r);

    const fill_style steps = linear({rec(50, rgba(1, 1, 1, 255)), rec(100, rgba(2, 2, 2, 255)),
                                     rec(100, rgba(3, 3, 3, 255)), rec(200, rgba(4, 4, 4, 255))});
    // Pairs of ratio and expected red. Below the first record (50) and above the last (200) the
    // end colours hold. Two records share ratio 100, and the earlier one wins there, giving 2 and
    // not 3.
    const int samples[][2] = {{0, 1}, {49, 1}, {100, 2}, {201, 4}, {255, 4}};
    for (const auto& s : samples) EXPECT_EQ(s[1], steps.sample_gradient(s[0]).r) << s[0];

    // Premultiplied: half-transparent red is stored as (128, 0, 0, 128).
    const fill_style red = linear({rec(0, rgba(255, 0, 0, 128))});
    // The caller owns the returned image, hence the unique_ptr. A linear gradient is 256 pixels
    // wide, one for each ratio.
    std::unique_ptr<image::rgba> im(red.create_gradient_bitmap());
    ASSERT_TRUE(im);
    ASSERT_EQ(256, im->m_width);
    const unsigned char* px = image::scanline(im.get(), 0);
    EXPECT_EQ(128, px[0]);
    EXPECT_EQ(0, px[1]);
    EXPECT_EQ(128, px[3]);
}

TEST(ShapeStyles, RadialImageSamplesByDistance) {
    fill_style f;
    f.m_type = 0x12;
    // Red equals the ratio in each record, so a wrongly computed distance shows up directly as a
    // wrong red value.
    for (int i = 0; i < 256; i += 5) f.m_gradients.push_back(rec(i, rgba(static_cast<unsigned char>(i), 0, 0, 255)));
    f.m_gradients.push_back(rec(255, rgba(255, 0, 0, 255)));
    std::unique_ptr<image::rgba> im(f.create_gradient_bitmap());
    ASSERT_EQ(64, im->m_width);
    ASSERT_EQ(64, im->m_height);
    // Column, row and the ratio expected there. The centre lies between pixels 31 and 32, at 31.5.
    // A middle pixel is 0.5 away on both axes, about 0.71; over a radius of 31.5 and times 255
    // that is 5.7, cut to 5. The corners lie beyond the radius and are held at 255.
    const int pixels[][3] = {{31, 31, 5}, {32, 32, 5}, {31, 32, 5}, {0, 31, 255}, {0, 0, 255}, {63, 63, 255}};
    for (const auto& p : pixels) {
        const unsigned char* row = image::scanline(im.get(), p[1]);
        EXPECT_EQ(f.sample_gradient(p[2]).r, row[p[0] * 4]) << p[0] << "," << p[1];
    }
}

TEST(ShapeStyles, LerpReproducesItsEndsAndRoundsHalfUp) {
    fill_style a = linear({rec(10, rgba(0, 0, 0, 0)), rec(21, rgba(10, 20, 30, 40))});
    fill_style b = linear({rec(30, rgba(255, 255, 255, 255)), rec(40, rgba(11, 21, 31, 41))});
    // The target starts with two records, as many as each source has, so that records pair up by
    // position.
    fill_style out = linear({rec(0, rgba()), rec(0, rgba())});
    out.set_lerp(a, b, 0.0f);
    EXPECT_EQ(10, out.m_gradients[0].m_ratio);
    EXPECT_EQ(30, out.m_gradients[1].m_color.b);
    out.set_lerp(a, b, 1.0f);
    EXPECT_EQ(40, out.m_gradients[1].m_ratio);
    EXPECT_EQ(41, out.m_gradients[1].m_color.a);
    out.set_lerp(a, b, 0.5f);
    EXPECT_EQ(31, out.m_gradients[1].m_ratio);  // 30.5 rounded up
}

TEST(ShapeStyles, LineStyle2ReadsItsFlagsMiterAndFill) {
    // Width 40; caps 1, join 2, no fill, flags 0; end cap 2; miter 0x0180; RGBA.
    tag_stream t(bytes({40, 0, 0x60, 0x02, 0x80, 0x01, 1, 2, 3, 4, 0x99}));
    line_style l;
    ASSERT_TRUE(l.read(&t.in, 83, nullptr));
    // Width 2 bytes, flags 2, miter factor 2 and colour 4 make ten. The miter factor is there only
    // because join style 2 is the miter join; it is 8.8 fixed point, so 0x0180 means 1.5.
    EXPECT_EQ(10, t.consumed());
    EXPECT_EQ(1, l.m_start_cap_style);
    EXPECT_EQ(2, l.m_join_style);
    EXPECT_EQ(2, l.m_end_cap_style);
    EXPECT_EQ(0x180, l.m_miter_limit_factor);
    EXPECT_EQ(4, l.get_color().a);
    // With the has-fill flag the colour stays white.
    tag_stream f(bytes({60, 0, 0x08, 0x00, 0x00, 9, 9, 9, 9}));
    line_style lf;
    ASSERT_TRUE(lf.read(&f.in, 83, nullptr));
    // The join is 0 here, so no miter factor follows the flags. The next zero is the type of a
    // solid fill and the 9s are its colour, which must not reach the line's own colour.
    EXPECT_TRUE(lf.m_has_fill);
    EXPECT_EQ(255, lf.get_color().r);
}

// The tesselator

TEST(ShapeTesselator, SquaresAndTriangleGiveTheirTrapezoids) {
    // An outline with the right side's x at the top and at the bottom of its single trapezoid. The
    // left side is x 0 in each case. The two squares run in opposite directions and must still
    // give the same trapezoid.
    struct outline {
        const char* name;
        path p;
        float rx0, rx1;
    };
    const outline cases[] = {
        {"right, down, left, up", polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, 1, 0), 20, 20},
        {"down, right, up, left", polygon({{0, 0}, {0, 20}, {20, 20}, {20, 0}, {0, 0}}, 1, 0), 20, 20},
        {"triangle", polygon({{0, 0}, {20, 20}, {0, 20}, {0, 0}}, 1, 0), 0, 20},
    };
    for (const outline& c : cases) {
        trap_log log;
        run_path(&log, c.p);
        ASSERT_EQ(1u, log.traps.size()) << c.name;
        const tesselate::trapezoid& t = log.traps[0].t;
        // Fill numbers in a path count from 1, with 0 for no fill, while the accepter receives an
        // index from 0. Fill 1 therefore arrives as style 0.
        EXPECT_EQ(0, log.traps[0].style) << c.name;
        EXPECT_EQ(0, t.m_y0) << c.name;
        EXPECT_EQ(20, t.m_y1) << c.name;
        EXPECT_EQ(0, t.m_lx0) << c.name;
        EXPECT_EQ(0, t.m_lx1) << c.name;
        EXPECT_EQ(c.rx0, t.m_rx0) << c.name;
        EXPECT_EQ(c.rx1, t.m_rx1) << c.name;
        EXPECT_TRUE(log.strips.empty()) << c.name;
    }
}

TEST(ShapeTesselator, SidesOfDifferentLengthsSplitTheSlabs) {
    // A pentagon-like outline: the left side ends at y 10, the right at 20.
    trap_log log;
    run_path(&log, polygon({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {0, 10}, {0, 0}}, 1, 0));
    ASSERT_EQ(2u, log.traps.size());
    EXPECT_EQ(0, log.traps[0].t.m_y0);
    EXPECT_EQ(10, log.traps[0].t.m_y1);
    EXPECT_EQ(10, log.traps[1].t.m_y0);
    EXPECT_EQ(20, log.traps[1].t.m_y1);
    // In the lower slab the left side is the slanted edge from (0,10) to (10,20), so it ends at x
    // 10. The straight right side is cut at y 10 as well, since a trapezoid has one edge on each
    // side.
    EXPECT_EQ(10, log.traps[1].t.m_lx1);
}

TEST(ShapeTesselator, CurvesFlattenToTheTolerance) {
    path p(0, 0, 0, 0, 1);  // a line-only path
    p.m_edges.push_back(edge(100, 0, 100, 100));
    // A strip of n pieces has n + 1 points. Tolerance 200 leaves the curve as one piece, 100
    // splits it once into two, and 1 takes it to 16 pieces and so 17 points.
    const struct {
        float tolerance;
        size_t points;
    } cases[] = {{200, 2}, {100, 3}, {1, 17}};
    for (const auto& c : cases) {
        trap_log log;
        run_path(&log, p, c.tolerance);
        ASSERT_EQ(1u, log.strips.size()) << c.tolerance;
        EXPECT_EQ(c.points, log.strips[0].second.size()) << c.tolerance;
        EXPECT_TRUE(log.traps.empty());
    }
    // A curve whose control point is its anchor is one straight segment.
    path straight(0, 0, 0, 0, 1);
    straight.m_edges.push_back(edge(50, 50, 50, 50));
    trap_log log;
    // The tolerance is tiny on purpose: a real bend would be split many times over, so two points
    // show that no split took place.
    run_path(&log, straight, 0.001f);
    EXPECT_EQ(2u, log.strips[0].second.size());
}

TEST(ShapeTesselator, LineOnlySegmentsSplitTheFillsAroundThem) {
    trap_log log;
    // Both paths have to go in between the same begin and end, because the line can cut the fill
    // only when they belong to one shape.
    tesselate::begin_shape(&log, 1.0f);
    polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, 1, 0).tesselate();
    polygon({{10, 0}, {10, 20}}, 0, 0, 1).tesselate();
    tesselate::end_shape();
    // Fill from x 0 to the line; the gap to its right is left empty.
    ASSERT_EQ(1u, log.traps.size());
    EXPECT_EQ(0, log.traps[0].t.m_lx0);
    EXPECT_EQ(10, log.traps[0].t.m_rx0);
    ASSERT_EQ(1u, log.strips.size());
    EXPECT_EQ(2u, log.strips[0].second.size());
}

TEST(ShapeTesselator, RunawayCurvesAreCutShort) {
    trap_log log;
    path p(0, 0, 0, 0, 1);
    // These coordinates are close to the largest float, so sums and differences of them can
    // overflow, and with a tolerance of 1e-30 the flatness test cannot be relied on to stop the
    // splitting. The limit on pieces has to: two curves of 65536 pieces plus the start point give
    // at most 131073 points.
    p.m_edges.push_back(edge(1e30f, -1e30f, 3e38f, 3e38f));
    p.m_edges.push_back(edge(-3e38f, 3e38f, 1, 1));
    run_path(&log, p, 1e-30f);
    ASSERT_EQ(1u, log.strips.size());
    // At most 2^16 pieces a curve.
    EXPECT_LE(log.strips[0].second.size(), 2u * 65536u + 1u);
    // Even when the splitting is cut short, the strip must end on the last anchor, or the next
    // edge would start from the wrong place.
    EXPECT_EQ(1.0f, log.strips[0].second.back().m_x);
}

// Strips and mesh sets

std::vector<short> strip_of(const mesh_set& set, int record, int style) {
    // Reads from layer 0 only and returns the strip as x, y pairs of shorts. The slot must hold a
    // mesh, as the pointer is used unchecked; a style that nothing was drawn with may have none.
    const mesh* m = set.get_layer(0).m_shapes[record]->m_meshes[style];
    return std::vector<short>(m->m_triangle_strip.data(), m->m_triangle_strip.data() + m->m_triangle_strip.size());
}

TEST(ShapeMesh, StackedTrapezoidsJoinIntoOneStrip) {
    tri_stripper s;
    s.add_trapezoid(point(0, 0), point(10, 0), point(0, 10), point(10, 10));
    s.add_trapezoid(point(0, 10), point(10, 10), point(0, 20), point(10, 20));
    ASSERT_EQ(1, s.m_strips.size());
    // The first trapezoid gives four points. The second has its top on the first one's bottom, so
    // it adds only its two lower points: 4 + 2 = 6.
    EXPECT_EQ(6, s.m_strips[0].size());
    // A zero-width top starts a strip of its own.
    s.add_trapezoid(point(0, 20), point(0, 20), point(-5, 30), point(5, 30));
    EXPECT_EQ(2, s.m_strips.size());
}

TEST(ShapeMesh, FlushJoinsStripsAsTheTableSays) {
    const point a(0, 0), b(1, 0), c(0, 1), d(1, 1), e(0, 2), f(1, 2), g(5, 5), h(6, 6);
    // The first strip is a, b, c, d in each case. If the second starts with c, d, both are shared
    // and written once. If it starts with d, only that point is shared. Otherwise d and e are
    // repeated, which makes triangles of no area that bridge the gap without drawing anything.
    const struct {
        std::vector<point> second;
        std::vector<point> joined;
    } cases[] = {
        {{c, d, e, f}, {a, b, c, d, e, f}},
        {{d, c, e, f}, {a, b, c, d, c, e, f}},
        {{e, f, g, h}, {a, b, c, d, d, e, e, f, g, h}},
    };
    for (const auto& cs : cases) {
        tri_stripper s;
        s.m_strips.resize(2);
        for (const point& p : {a, b, c, d}) s.m_strips[0].push_back(p);
        for (const point& p : cs.second) s.m_strips[1].push_back(p);
        mesh_set set;
        // The layer has to exist before the flush, since strip_of looks for the joined strip in
        // layer 0.
        set.new_layer_record();
        s.flush(&set, 0);
        std::vector<short> expected;
        for (const point& p : cs.joined) {
            expected.push_back(static_cast<short>(p.m_x));
            expected.push_back(static_cast<short>(p.m_y));
        }
        EXPECT_EQ(expected, strip_of(set, 0, 0));
    }
}

TEST(ShapeMesh, CoordinatesTruncateAndSaturate) {
    // Truncation is towards zero, so -10.9 becomes -10 and not -11. 40000 does not fit a 16-bit
    // short and is held at 32767 instead of wrapping round. NaN has no integer value, so it is
    // stored as 0.
    const point pts[] = {point(10.9f, -10.9f), point(40000, -40000), point(std::nanf(""), 3)};
    mesh m;
    m.set_tri_strip(pts, 3);
    const std::vector<short> got(m.m_triangle_strip.data(), m.m_triangle_strip.data() + 6);
    EXPECT_EQ((std::vector<short>{10, -10, 32767, -32768, 0, 3}), got);
}

TEST(ShapeMesh, StylesPastTheMeshLimitsAreDropped) {
    mesh_set set;
    set.new_layer_record();
    // The argument is an index, not a count: 9999 is the last one accepted.
    EXPECT_FALSE(set.expand_styles_to_include(10000));
    EXPECT_TRUE(set.expand_styles_to_include(9999));
    const point pts[] = {point(0, 0), point(1, 1)};
    // Line strips have a lower limit of their own. Style 1000 is dropped without an error and 999
    // is kept, which leaves one strip in the record.
    set.add_line_strip(1000, pts, 2);
    set.add_line_strip(999, pts, 2);
    EXPECT_EQ(1, set.get_layer(0).m_shapes[0]->m_line_strips.size());
}

class ShapeCache : public ShapeTest {
protected:
    void SetUp() override {
        shape = make_shape();
        // The square's fill number 1 refers to the first entry of this array, so the entry has to
        // exist before anything is drawn.
        shape->m_fill_styles.resize(1);
        shape->m_paths.push_back(polygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}, 1));
        rect b;
        b.x_max = b.y_max = 400;
        shape->set_bound(b);
    }
    void draw_at(float scale) {
        matrix m;
        m.m[0][0] = scale;
        m.m[1][1] = scale;
        shape->display(m, cxform(), 1.0f, shape->get_fill_styles(), shape->get_line_styles(),
                       render_handler::BLEND_NORMAL);
    }
    // Lists the cache in its own order, which the ladder test expects to run from the coarsest set
    // to the finest.
    std::vector<float> tolerances() const {
        std::vector<float> t;
        for (int i = 0; i < shape->get_cached_mesh_count(); i++)
            t.push_back(shape->get_cached_mesh(i)->get_error_tolerance());
        return t;
    }
    gc_ptr<shape_character_def> shape;
};

TEST_F(ShapeCache, ToleranceLadderReusesSetsWithinAFactorOfThree) {
    // The numbers below hold for a maximum error of one pixel, so the test stops here under
    // another setting.
    ASSERT_EQ(1.0f, get_curve_max_pixel_error());
    // Each step starts from the cache the previous one left. A new set gets 15 / scale: 15 at 1,
    // 7.5 at 2 and 60 at 0.25. Scales 1.2 and 1.5 would want 12.5 and 10, and existing sets are
    // close enough. At 0.25 the nearest set is 15, four times finer than 60, so a new one is built
    // and goes in front.
    const struct {
        float scale;
        std::vector<float> cache;
    } steps[] = {
        {1.0f, {15}},  {2.0f, {15, 7.5f}}, {1.2f, {15, 7.5f}}, {1.5f, {15, 7.5f}}, {0.25f, {60, 15, 7.5f}},
    };
    for (const auto& s : steps) {
        draw_at(s.scale);
        EXPECT_EQ(s.cache, tolerances()) << "scale " << s.scale;
    }
    draw_at(0.0f);  // a degenerate matrix draws and builds nothing
    EXPECT_EQ(3u, tolerances().size());
    shape->flush_cache();
    EXPECT_EQ(0u, tolerances().size());
}

TEST_F(ShapeCache, RecordsWriteAndReadBack) {
    shape->m_paths[0].m_fill0 = 2;  // the mesh at slot 1 only
    shape->m_fill_styles.resize(2);
    // Meshes are built by drawing, so without this call there would be no set to write.
    draw_at(1.0f);
    std::string written;
    {
        tu_file out(tu_file::memory_buffer);
        shape->output_cached_data(&out, cache_options());
        // After writing, the position equals the number of bytes written. It has to be read before
        // the rewind to 0.
        written.resize(static_cast<size_t>(out.get_position()));
        out.set_position(0);
        out.read_bytes(&written[0], static_cast<int>(written.size()));
    }
    // Unsigned bytes matter here: a plain char of 0x80 or more could turn negative and spoil the
    // combined value in le32.
    const unsigned char* w = reinterpret_cast<const unsigned char*>(written.data());
    auto le32 = [&](int at) { return w[at] | (w[at + 1] << 8) | (w[at + 2] << 16) | (w[at + 3] << 24); };
    EXPECT_EQ(1, le32(0));   // one set
    EXPECT_EQ(1, le32(8));   // one layer
    EXPECT_EQ(2, le32(12));  // two slots
    // One byte for each slot tells whether a mesh follows. Slot 0 is empty and takes only its
    // flag, so slot 1's flag is at 17 and its strip length at 18. That length counts shorts: 4
    // points of two coordinates are 8.
    EXPECT_EQ(0, w[16]);
    EXPECT_EQ(1, w[17]);
    EXPECT_EQ(8, le32(18));  // the strip: 4 points
    gc_ptr<shape_character_def> copy = make_shape();
    *copy = *shape;
    tu_file in(tu_file::memory_buffer, static_cast<int>(written.size()), written.data());
    copy->input_cached_data(&in);
    // The copy was assigned from a shape that already had a cached set, so a count of one also
    // shows that reading does not leave duplicates behind.
    ASSERT_EQ(1, copy->get_cached_mesh_count());
    EXPECT_EQ(15.0f, copy->get_cached_mesh(0)->get_error_tolerance());
    EXPECT_EQ(strip_of(*shape->get_cached_mesh(0), 0, 1), strip_of(*copy->get_cached_mesh(0), 0, 1));
}

TEST_F(ShapeCache, StyleGroupsDrawFillsThenLinesInOrder) {
    shape->m_line_styles.resize(1);
    shape->m_paths[0].m_line = 1;
    path marker;
    // This empty path only marks the start of a new style group. The second polygon's fill is
    // therefore drawn after the first group's line, where it may cover it.
    marker.m_new_shape = true;
    shape->m_paths.push_back(marker);
    shape->m_paths.push_back(polygon({{0, 500}, {100, 500}, {100, 600}, {0, 500}}, 1, 0, 1));
    recording_render_handler handler;
    set_render_handler(&handler);
    draw_at(1.0f);
    // The handler is a local variable, so it is unregistered before it goes out of scope.
    set_render_handler(nullptr);
    std::vector<std::string> kinds;
    // Only the word before the first space is kept. The test is about the order of the calls, not
    // their arguments.
    for (const std::string& c : handler.m_calls) kinds.push_back(c.substr(0, c.find(' ')));
    // Matrix and colour transform are set once for the whole shape. Then each group sends its fill
    // style and mesh, followed by its line style and strip.
    const std::vector<std::string> expected = {"set_matrix",      "set_cxform",       "fill_style_color",
                                               "draw_mesh_strip", "line_style_color", "line_style_width",
                                               "draw_line_strip", "fill_style_color", "draw_mesh_strip",
                                               "line_style_color", "line_style_width", "draw_line_strip"};
    EXPECT_EQ(expected, kinds);
}

// The ear-clip triangulator

struct triangulation {
    int triangles;
    double area;
};

triangulation triangulate(std::initializer_list<std::vector<float> > loops) {
    std::vector<array<float> > paths;
    for (const auto& l : loops) {
        array<float> a;
        for (float f : l) a.push_back(f);
        paths.push_back(a);
    }
    array<float> result;
    // With no loops a null pointer is passed, because taking the address of the first element of
    // an empty vector is not allowed.
    ear_clip_triangulate::compute(&result, static_cast<int>(paths.size()), paths.empty() ? nullptr : &paths[0], -1,
                                  nullptr);
    // The result is a flat list of triangles, three x, y pairs each, so six floats make one.
    triangulation t{result.size() / 6, 0};
    for (int i = 0; i + 5 < result.size(); i += 6) {
        const double ax = result[i], ay = result[i + 1], bx = result[i + 2], by = result[i + 3];
        const double cx = result[i + 4], cy = result[i + 5];
        // Half the absolute cross product is a triangle's area: (0,0), (1,0), (1,1) give 0.5. As
        // areas are added without sign, overlapping triangles would make the sum too large.
        t.area += std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2;
    }
    return t;
}

TEST(ShapeEarClip, TriangulatesTheCases) {
    // An outer loop must run counter-clockwise; the clockwise square gives nothing. The hole runs
    // the other way: its area is 16 - 4 = 12, and 8 corners plus 2 for the bridge to the hole make
    // 10, hence 10 - 2 = 8 triangles. A doubled corner adds a triangle of no area, so the count
    // rises to 3 while the area stays 1.
    const struct {
        const char* name;
        std::initializer_list<std::vector<float> > loops;
        int triangles;
        double area;
    } cases[] = {
        {"counter-clockwise square", {{0, 0, 1, 0, 1, 1, 0, 1}}, 2, 1},
        {"clockwise square", {{0, 0, 0, 1, 1, 1, 1, 0}}, 0, 0},
        {"one vertex", {{3, 3}}, 0, 0},
        {"two vertices", {{3, 3, 4, 4}}, 0, 0},
        {"nothing", {}, 0, 0},
        {"corner given twice", {{0, 0, 1, 0, 1, 0, 1, 1, 0, 1}}, 3, 1},
        {"square with a hole", {{0, 0, 4, 0, 4, 4, 0, 4}, {1, 1, 1, 3, 3, 3, 3, 1}}, 8, 12},
        {"point beside a square", {{0, 0, 1, 0, 1, 1, 0, 1}, {2, 0.5f}}, 3, 1},
    };
    for (const auto& c : cases) {
        const triangulation t = triangulate(c.loops);
        EXPECT_EQ(c.triangles, t.triangles) << c.name;
        EXPECT_NEAR(c.area, t.area, 1e-6) << c.name;
    }
}

}  // namespace
