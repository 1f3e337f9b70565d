// How fast shapes become meshes: a generated corpus of shapes (closed
// outlines of straight and curved edges in a few fill styles, some with
// a stroke) is tesselated into mesh sets at curve tolerances of 20, 5
// and 1 twips (1, 1/4 and 1/20 pixel). Figures are shapes, input edges
// and output triangles per second, best of a few runs.
//
//   bench_swf_tesselate [shapes]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/shapes/swfplayer_shape.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"

using namespace swfplayer;

namespace {

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The seed is fixed and nothing else feeds it, so repeated runs of one build measure the same
// corpus.
unsigned int s_seed = 12345;
// A linear congruential step modulo 2^32. The low eight bits are shifted out because in such a
// generator they repeat after short periods. The result lies in 0 to n - 1, so n must be above
// zero.
int next_random(int n) {
    s_seed = s_seed * 1103515245u + 12345u;
    return static_cast<int>((s_seed >> 8) % static_cast<unsigned int>(n));
}

// A star of `points` arms around (cx, cy) whose every other edge is a curve.
path star(float cx, float cy, float radius, int points, int fill, int line) {
    const int n = points * 2;
    auto at = [&](int i, float r) {
        const double a = 2 * M_PI * i / n;
        return point(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a)));
    };
    const point start = at(0, radius);
    // The outline starts at vertex 0, and the last edge comes back to it through i % n, so start
    // and end are the same floats and no gap is left.
    path p(start.m_x, start.m_y, fill, 0, line);
    for (int i = 1; i <= n; i++) {
        const point a = at(i % n, (i & 1) ? radius * 0.45f : radius);
        // Edges 4, 8, 12 and so on bulge outwards through a control point at 1.2 times the radius.
        // A star of 5 arms has 10 edges, of which 4 and 8 are curved.
        if (i % 4 == 0) {
            const point c = at(i, radius * 1.2f);
            p.m_edges.push_back(edge(c.m_x, c.m_y, a.m_x, a.m_y));
        } else {
            // A control point that lies on the anchor makes the edge a straight line.
            p.m_edges.push_back(edge(a.m_x, a.m_y, a.m_x, a.m_y));
        }
    }
    return p;
}

gc_ptr<shape_character_def> make_shape(player* pl) {
    gc_ptr<shape_character_def> s = TU_GC_NEW(shape_character_def, (pl));
    s->m_fill_styles.resize(3);
    s->m_line_styles.resize(1);
    const int outlines = 2 + next_random(4);
    for (int k = 0; k < outlines; k++) {
        const float r = 400.0f + static_cast<float>(next_random(3000));
        s->m_paths.push_back(star(static_cast<float>(next_random(8000)), static_cast<float>(next_random(8000)), r,
                                  5 + next_random(12), 1 + next_random(3), next_random(2)));
    }
    // The bound is taken from the paths, so it can only be computed once all of them are in.
    rect b;
    s->compute_bound(&b);
    s->set_bound(b);
    return s;
}

struct figures {
    int edges = 0;
    long long triangles = 0;
};

// The clock covers building and destroying each mesh set as well as walking its strips. Input
// edges are counted after it has stopped.
figures count(const std::vector<gc_ptr<shape_character_def> >& corpus, float tolerance, double* seconds) {
    figures f;
    const double t0 = now_seconds();
    for (const auto& s : corpus) {
        mesh_set set(s.get(), tolerance);
        for (int l = 0; l < set.get_layer_count(); l++)
            for (int r = 0; r < set.get_layer(l).m_shapes.size(); r++) {
                const mesh_set::shapeRecord* rec = set.get_layer(l).m_shapes[r];
                // A strip holds two numbers for each vertex, and every vertex after the second
                // adds a triangle: 8 numbers are 4 vertices and 2 triangles. Fewer than 6 numbers
                // make none.
                for (int m = 0; m < rec->m_meshes.size(); m++)
                    if (rec->m_meshes[m] && rec->m_meshes[m]->m_triangle_strip.size() >= 6)
                        f.triangles += rec->m_meshes[m]->m_triangle_strip.size() / 2 - 2;
            }
    }
    *seconds = now_seconds() - t0;
    for (const auto& s : corpus)
        for (int i = 0; i < s->get_paths().size(); i++) f.edges += s->get_paths()[i].m_edges.size();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    gc_ptr<player> pl = TU_GC_NEW(player, ());
    std::vector<gc_ptr<shape_character_def> > corpus;
    for (int i = 0; i < n; i++) corpus.push_back(make_shape(pl.get()));
    std::printf("tesselation of %d generated shapes (stars of 5-16 arms, curves every fourth edge, 3 fills)\n", n);
    std::printf("%-14s %14s %14s %16s %12s\n", "tolerance", "shapes/s", "edges/s", "triangles/s", "triangles");
    for (float tolerance : {20.0f, 5.0f, 1.0f}) {
        double best = 1e30;
        figures f;
        // The fastest run is the one least disturbed by other work. The counts in f are the same
        // whichever run they come from.
        for (int run = 0; run < 3; run++) {
            double seconds = 0;
            f = count(corpus, tolerance, &seconds);
            if (seconds < best) best = seconds;
        }
        std::printf("%-14s %14.0f %14.0f %16.0f %12lld\n",
                    (std::to_string(static_cast<int>(tolerance)) + " twips").c_str(), n / best, f.edges / best,
                    static_cast<double>(f.triangles) / best, f.triangles);
    }
    // The shapes were created with the player, so they are released before it.
    corpus.clear();
    pl = nullptr;
    return 0;
}
