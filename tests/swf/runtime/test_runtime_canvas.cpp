// The drawing canvas on its own: which paths each sequence of drawing
// calls builds (fills, line styles, closing edges, new-shape marks),
// its bound and hit test, and that every outline change drops the
// cached meshes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "runtime/swfplayer_canvas.h"
#include "runtime/swfplayer_sprite.h"
#include "runtime_test_support.h"

using namespace swfplayer;

namespace {

// Runs calls written as "fill RGB; move X Y; line X Y; curve CX CY AX AY;
// style WIDTH; nostyle; end" (coordinates in twips).
void draw(canvas* c, const std::string& calls) {
    std::istringstream in(calls);
    std::string call;
    while (std::getline(in, call, ';')) {
        std::istringstream words(call);
        std::string op;
        words >> op;
        float a = 0, b = 0, d = 0, e = 0;
        if (op == "fill") {
            words >> a;
            c->begin_fill(rgba(a));
        } else if (op == "move") {
            words >> a >> b;
            c->move_to(a, b);
        } else if (op == "line") {
            words >> a >> b;
            c->line_to(a, b);
        } else if (op == "curve") {
            words >> a >> b >> d >> e;
            c->curve_to(a, b, d, e);
        } else if (op == "style") {
            words >> a;
            c->set_line_style(static_cast<unsigned short>(a), rgba(0, 0, 0, 255));
        } else if (op == "nostyle") {
            c->m_current_line = 0;
            c->add_path(false);
        } else if (op == "end") {
            c->end_fill();
        } else {
            ADD_FAILURE() << "unknown call " << op;
        }
    }
}

// The paths as "[new] fFILL lLINE @X,Y: edges | ...", a straight edge as
// its anchor, a curve as "CX,CY>AX,AY".
std::string describe(const canvas& c) {
    std::ostringstream out;
    for (int i = 0; i < c.m_paths.size(); i++) {
        const path& p = c.m_paths[i];
        if (i > 0) out << " | ";
        if (p.m_new_shape) out << "new ";
        out << "f" << p.m_fill0 << " l" << p.m_line << " @" << p.m_ax << "," << p.m_ay << ":";
        for (int j = 0; j < p.m_edges.size(); j++) {
            const edge& e = p.m_edges[j];
            out << " ";
            if (!e.is_straight()) out << e.m_cx << "," << e.m_cy << ">";
            out << e.m_ax << "," << e.m_ay;
        }
    }
    return out.str();
}

class canvas_units : public ::testing::Test {
protected:
    gc_ptr<player> m_player = TU_GC_NEW(player, ());
    gc_ptr<canvas> make() { return TU_GC_NEW(canvas, (m_player.get())); }
};

TEST_F(canvas_units, DrawingCallsBuildPaths) {
    const struct {
        const char* calls;
        const char* paths;
    } cases[] = {
        // A move to the pen does nothing: the edges go into the filled
        // path, which endFill closes back to its start.
        {"fill 255; move 0 0; line 100 0; line 100 100; end", "new f1 l0 @0,0: 100,0 100,100 0,0"},
        // A move elsewhere starts a second path with the fill.
        {"fill 255; move 10 10; line 20 10; line 20 20; end", "new f1 l0 @0,0: | f1 l0 @10,10: 20,10 20,20 10,10"},
        // A path already back at its start gets no closing edge.
        {"fill 255; line 10 0; line 10 10; line 0 0; end", "new f1 l0 @0,0: 10,0 10,10 0,0"},
        // A line style while filling closes the filled path and goes on
        // at the pen with both styles.
        {"fill 255; line 10 0; style 40; line 10 10", "new f1 l0 @0,0: 10,0 0,0 | f1 l1 @10,0: 10,10"},
        // Drawing without a path starts one at the pen, marked new; a
        // curve extends the current path.
        {"line 5 5; curve 6 6 7 7", "new f0 l0 @0,0: 5,5 6,6>7,7"},
        // After endFill the next line starts a new unfilled path.
        {"fill 255; line 10 0; end; line 20 0", "new f1 l0 @0,0: 10,0 0,0 | new f0 l0 @10,0: 20,0"},
        // lineStyle() without arguments: no line from the pen on.
        {"style 20; line 10 0; nostyle; line 10 10", "f0 l1 @0,0: 10,0 | f0 l0 @10,0: 10,10"},
    };
    for (const auto& c : cases) {
        gc_ptr<canvas> cv = make();
        draw(cv.get(), c.calls);
        EXPECT_EQ(c.paths, describe(*cv)) << c.calls;
    }
}

TEST_F(canvas_units, BoundAndHitTestFollowTheOutline) {
    gc_ptr<canvas> cv = make();
    rect empty;
    cv->get_bound(&empty);
    EXPECT_GT(empty.x_min, empty.x_max) << "an empty canvas has the inverted bound";
    draw(cv.get(), "fill 255; move 20 20; line 220 20; line 220 120; line 20 120; end");
    rect b;
    cv->get_bound(&b);
    EXPECT_EQ(0, b.x_min) << "the first (empty) path starts at the old pen";
    EXPECT_EQ(220, b.x_max);
    EXPECT_EQ(120, b.y_max);
    EXPECT_TRUE(cv->point_test_local(100, 60));
    EXPECT_FALSE(cv->point_test_local(10, 10));
    EXPECT_FALSE(cv->point_test_local(300, 60));
}

TEST_F(canvas_units, EveryOutlineChangeDropsTheCachedMeshes) {
    gc_ptr<canvas> cv = make();
    draw(cv.get(), "fill 255; line 100 0; line 100 100; end");
    const char* changes[] = {"line 5 5", "curve 1 1 2 2", "move 7 7", "fill 65280", "style 20"};
    for (const char* change : changes) {
        cv->display(matrix(), cxform(), 1.0f, cv->get_fill_styles(), cv->get_line_styles(),
                    render_handler::BLEND_NORMAL);
        ASSERT_GT(cv->get_cached_mesh_count(), 0);
        draw(cv.get(), change);
        EXPECT_EQ(0, cv->get_cached_mesh_count()) << change;
    }
}

// Scripts can pass anything: NaN becomes 0 and huge values the largest
// a shape tag can hold, so that the tesselator only meets real points.
TEST_F(canvas_units, CoordinatesAreKeptToTheRangeOfShapeTags) {
    gc_ptr<canvas> cv = make();
    const float nan = std::nanf("");
    const float huge = 3e38f;
    cv->begin_fill(rgba(255.0));
    cv->move_to(nan, nan);
    cv->line_to(huge, -huge);
    cv->curve_to(nan, 1, huge, huge);
    cv->line_to(-huge, nan);
    cv->end_fill();
    cv->display(matrix(), cxform(), 1.0f, cv->get_fill_styles(), cv->get_line_styles(),
                render_handler::BLEND_NORMAL);
    rect b;
    cv->get_bound(&b);
    const float limit = 1073741824.0f;
    EXPECT_EQ(-limit, b.x_min);
    EXPECT_EQ(limit, b.x_max);
    EXPECT_EQ(-limit, b.y_min);
    EXPECT_EQ(limit, b.y_max);
    EXPECT_EQ("new f1 l0 @0,0: 1.07374e+09,-1.07374e+09 0,1>1.07374e+09,1.07374e+09 -1.07374e+09,0 0,0",
              describe(*cv));
}

}  // namespace
