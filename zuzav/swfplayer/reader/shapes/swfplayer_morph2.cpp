/*
 * Reads a tag that holds two outlines with paired styles and draws a blend of them. The loader has
 * read() fill m_shape1 and m_shape2 and registers the definition only if that succeeds; otherwise
 * it marks the movie damaged. read() also sizes the inherited style and path arrays, which
 * interpolate() then overwrites by index, so a successful read must come before any display.
 * display() takes placement and ratio from the instance and hands them to display_at(), which
 * interpolates, replaces the single owned mesh when the ratio has changed, and draws it with the
 * interpolated styles.
 */
#include "reader/shapes/swfplayer_morph2.h"

#include <cmath>
#include <cstdio>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_bitmaps.h"
#include "reader/swfplayer_movie_def.h"
#include "script/swfplayer_character.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

// The ratio -1 lies outside the 0..1 that display_at() allows, so it cannot equal the ratio of a
// first draw.
morph2_character_def::morph2_character_def(player* p)
    : shape_character_def(p), m_shape1(p), m_shape2(p), m_end_edges_offset(0), m_last_ratio(-1), m_mesh(nullptr) {}

// m_mesh is owned here and is separate from the inherited mesh cache, which the base destructor
// empties.
morph2_character_def::~morph2_character_def() { delete m_mesh; }

// One type byte serves both styles, while colours, matrices and gradient records come as start and
// end pairs, so the reads must alternate between fs1 and fs2. On false the styles may be half
// filled and the stream stands mid-record, so callers give up the whole tag.
bool morph2_character_def::read_fill_pair(stream* in, int tag_type, movie_definition_sub* m, fill_style* fs1,
                                          fill_style* fs2) {
    const int type = in->read_u8();
    fs1->m_type = fs2->m_type = type;
    if (get_verbose_parse()) log_msg("morph fill style type = 0x%X\n", type);
    if (type == 0x00) {
        fs1->m_color.read_rgba(in);
        fs2->m_color.read_rgba(in);
        if (get_verbose_parse()) {
            log_msg("morph fill style begin color: ");
            fs1->m_color.print();
            log_msg("morph fill style end color: ");
            fs2->m_color.print();
        }
        return true;
    }
    if (type == 0x10 || type == 0x12) {
        matrix m1, m2;
        m1.read(in);
        m2.read(in);
        fs1->set_gradient_matrix_from(m1);
        fs2->set_gradient_matrix_from(m2);
        const int count = in->read_u8();
        // The lower limit also covers the use of m_gradients[0] below: a count of 0 is refused, as
        // is 9.
        if (count < 1 || count > 8) {
            log_error("morph: a gradient of %d records; the morph is refused\n", count);
            return false;
        }
        fs1->m_gradients.resize(count);
        fs2->m_gradients.resize(count);
        for (int i = 0; i < count; i++) {
            fs1->m_gradients[i].read(in, tag_type);
            fs2->m_gradients[i].read(in, tag_type);
        }
        if (get_verbose_parse()) log_msg("morph fsr: num_gradients = %d\n", count);
        fs1->m_color = fs1->m_gradients[0].m_color;
        fs2->m_color = fs2->m_gradients[0].m_color;
        return true;
    }
    if (type == 0x40 || type == 0x41) {
        const int id = in->read_u16();
        if (get_verbose_parse()) log_msg("morph fsr bitmap_char = %d\n", id);
        // Both ends name the same bitmap; without a movie definition the pointer is null.
        fs1->m_bitmap_character = fs2->m_bitmap_character = m ? m->get_bitmap_character(id) : nullptr;
        matrix m1, m2;
        m1.read(in);
        m2.read(in);
        fs1->m_bitmap_matrix.set_inverse(m1);
        fs2->m_bitmap_matrix.set_inverse(m2);
        return true;
    }
    log_error("morph: fill type 0x%X is not accepted in a morph; the morph is refused\n", type);
    return false;
}

namespace {

// Counts over all paths, because the two forms may split the same number of edges into paths
// differently.
int edge_count(const shape_character_def& s) {
    int n = 0;
    for (int i = 0; i < s.get_paths().size(); i++) n += s.get_paths()[i].m_edges.size();
    return n;
}

}  // namespace

bool morph2_character_def::read(stream* in, int tag_type, bool /*with_style*/, movie_definition_sub* m) {
    if (tag_type != 46 && tag_type != 84) {
        log_error("morph: tag %d is not a morph shape\n", tag_type);
        return false;
    }
    rect b1, b2;
    b1.read(in);
    b2.read(in);
    m_shape1.set_bound(b1);
    m_shape2.set_bound(b2);
    if (tag_type == 84) {
        // These two rectangles are read only to move the stream past them.
        rect dropped;
        dropped.read(in);
        dropped.read(in);
        if (in->read_uint(6) != 0) {
            log_error("morph: reserved bits are set; the morph is refused\n");
            return false;
        }
        m_uses_nonscaling_strokes = in->read_uint(1) == 1;
        m_uses_scaling_strokes = in->read_uint(1) == 1;
    }
    m_end_edges_offset = in->read_u32();

    const int fill_style_count = in->read_variable_count();
    for (int i = 0; i < fill_style_count; i++) {
        fill_style fs1, fs2;
        if (!read_fill_pair(in, tag_type, m, &fs1, &fs2)) return false;
        m_shape1.m_fill_styles.push_back(fs1);
        m_shape2.m_fill_styles.push_back(fs2);
        // The count comes from the file, so a large one could go on adding styles after the data
        // has ended. Testing after each pair stops at the first one that overruns.
        if (past_tag_end(in)) {
            log_error("morph: %d fill styles run past the tag; the morph is refused\n", fill_style_count);
            return false;
        }
    }
    const int line_style_count = in->read_variable_count();
    for (int i = 0; i < line_style_count; i++) {
        line_style ls1, ls2;
        ls1.m_width = in->read_u16();
        ls2.m_width = in->read_u16();
        if (tag_type == 46) {
            ls1.m_color.read(in, tag_type);
            ls2.m_color.read(in, tag_type);
        } else {
            in->read_uint(2);
            const int join = in->read_uint(2);
            const bool has_fill = in->read_uint(1) == 1;
            in->read_uint(4);
            if (in->read_uint(1) != 0) {
                log_error("morph: a reserved line style bit is set; the morph is refused\n");
                return false;
            }
            in->read_uint(3);
            // Join value 2 is followed by an extra 16-bit field, which must be consumed for the
            // fill or colours after it to line up.
            if (join == 2) in->read_u16();
            if (has_fill) {
                // The pair is read to keep the stream in step and then dropped; ls1 and ls2 keep
                // the colour they were constructed with.
                fill_style f1, f2;
                if (!read_fill_pair(in, tag_type, m, &f1, &f2)) return false;
            } else {
                ls1.m_color.read_rgba(in);
                ls2.m_color.read_rgba(in);
            }
        }
        m_shape1.m_line_styles.push_back(ls1);
        m_shape2.m_line_styles.push_back(ls2);
        if (past_tag_end(in)) {
            log_error("morph: %d line styles run past the tag; the morph is refused\n", line_style_count);
            return false;
        }
    }
    // The styles are already in place, so with_style is false. That also switches off the index
    // check inside this read(), which is why the paths are checked further down.
    if (!m_shape1.read(in, tag_type, false, m)) return false;
    // The start form's records can finish in the middle of a byte; the end form's begin on a byte
    // boundary.
    in->align();
    if (!m_shape2.read(in, tag_type, false, m)) return false;

    const int edges1 = edge_count(m_shape1);
    const int edges2 = edge_count(m_shape2);
    // Only the totals must agree: start paths of 3 and 5 edges pair with end paths of 4 and 4.
    // interpolate() walks the end form edge by edge and would index past it if it had fewer.
    if (edges1 != edges2) {
        log_error("morph: %d start edges and %d end edges do not pair; the morph is refused\n", edges1, edges2);
        return false;
    }
    for (int i = 0; i < m_shape1.get_paths().size(); i++) {
        // Only the start form is checked, since interpolate() takes its style indices from there.
        // Indices count from 1: with 2 fill styles, 2 is the last one and 3 is refused.
        const path& p = m_shape1.get_paths()[i];
        if (p.m_fill0 > fill_style_count || p.m_fill1 > fill_style_count || p.m_line > line_style_count) {
            log_error("morph: a path names a style past the %d fill and %d line styles; the morph is refused\n",
                      fill_style_count, line_style_count);
            return false;
        }
    }

    // The arrays take the start form's layout here, once, because interpolate() writes paths and
    // edges by index and does not resize them.
    m_fill_styles.resize(fill_style_count);
    for (int i = 0; i < fill_style_count; i++)
        m_fill_styles[i].m_gradients.resize(m_shape1.m_fill_styles[i].m_gradients.size());
    m_line_styles.resize(line_style_count);
    m_paths.resize(m_shape1.get_paths().size());
    for (int i = 0; i < m_paths.size(); i++) m_paths[i].m_edges.resize(m_shape1.get_paths()[i].m_edges.size());
    return true;
}

void morph2_character_def::interpolate(float ratio) {
    rect b;
    b.set_lerp(m_shape1.get_bound_local(), m_shape2.get_bound_local(), ratio);
    m_bound = b;
    for (int i = 0; i < m_fill_styles.size(); i++)
        m_fill_styles[i].set_lerp(m_shape1.m_fill_styles[i], m_shape2.m_fill_styles[i], ratio);
    for (int i = 0; i < m_line_styles.size(); i++) {
        const line_style& l1 = m_shape1.m_line_styles[i];
        const line_style& l2 = m_shape2.m_line_styles[i];
        m_line_styles[i].m_width = static_cast<unsigned short>(frnd(flerp(l1.m_width, l2.m_width, ratio)));
        m_line_styles[i].m_color.set_lerp(l1.m_color, l2.m_color, ratio);
    }
    const array<path>& paths1 = m_shape1.get_paths();
    const array<path>& paths2 = m_shape2.get_paths();
    // k is the end path and j the edge within it. They run on across start paths instead of
    // restarting: with start paths of 3 and 5 edges and end paths of 4 and 4, the second start
    // path begins at k = 0, j = 3 and moves to k = 1 after one edge.
    int k = 0;
    int j = 0;
    for (int n = 0; n < m_paths.size(); n++) {
        const path& p1 = paths1[n];
        // Every end path has edges, and both forms have as many edges.
        const path& p2 = paths2[k];
        path& own = m_paths[n];
        own.m_fill0 = p1.m_fill1;
        own.m_fill1 = p1.m_fill0;
        own.m_line = p1.m_line;
        own.m_ax = flerp(p1.m_ax, p2.m_ax, ratio);
        own.m_ay = flerp(p1.m_ay, p2.m_ay, ratio);
        for (int e = 0; e < p1.m_edges.size(); e++) {
            const edge& e1 = p1.m_edges[e];
            // This indexes with k again instead of using p2, because k can advance while one start
            // path is being walked.
            const edge& e2 = paths2[k].m_edges[j];
            own.m_edges[e] = edge(flerp(e1.m_cx, e2.m_cx, ratio), flerp(e1.m_cy, e2.m_cy, ratio),
                                  flerp(e1.m_ax, e2.m_ax, ratio), flerp(e1.m_ay, e2.m_ay, ratio));
            j++;
            // After the very last edge k equals the number of end paths, but the equal totals mean
            // that nothing is read with it.
            if (j >= paths2[k].m_edges.size()) {
                j = 0;
                k++;
            }
        }
    }
}

void morph2_character_def::display_at(const matrix& mat, const cxform& cx, float pixel_scale, float ratio) {
    // The ratio comes from a placement; NaN or out of range would break
    // the interpolation's bounds.
    if (!(ratio >= 0)) ratio = 0;
    if (ratio > 1) ratio = 1;
    // This runs before the scale tests, so the inherited bound and styles follow the ratio even
    // when nothing is drawn.
    interpolate(ratio);
    const float s = mat.get_max_scale();
    // Written as a negated test so that a NaN scale returns as well.
    if (!(std::fabs(s) >= 1e-6f)) return;
    // With s and pixel_scale both 1, e is 20 and the mesh is built with 15; doubling s halves
    // both. A pixel_scale of 0 gives infinity, which the next test rejects.
    const float e = 20.0f / s / pixel_scale;
    if (!(e > 0) || !std::isfinite(e)) return;
    if (ratio != m_last_ratio || m_mesh == nullptr) {
        delete m_mesh;
        m_last_ratio = ratio;
        m_mesh = new mesh_set(this, 0.75f * e);
        // An incomplete mesh is dropped and the pointer cleared, so the next draw tries again even
        // at the same ratio.
        if (!m_mesh->complete()) {
            delete m_mesh;
            m_mesh = nullptr;
            return;
        }
    }
    m_mesh->display(mat, cx, m_fill_styles, m_line_styles, render_handler::BLEND_NORMAL);
}

// An instance that is null or has no geometry is drawn with pixel scale 1 and ratio 0, which is
// the start form.
void morph2_character_def::display(character* inst) {
    matrix mat;
    cxform cx;
    float pixel_scale = 1.0f;
    float ratio = 0.0f;
    if (const instance_geometry* g = dynamic_cast<const instance_geometry*>(inst)) {
        mat = g->get_world_matrix();
        cx = g->get_world_cxform();
        pixel_scale = g->get_parent_pixel_scale();
        ratio = g->get_ratio();
    }
    display_at(mat, cx, pixel_scale, ratio);
}

void define_shape_morph_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 46 || tag_type == 84);
    const int id = in->read_u16();
    if (get_verbose_parse()) log_msg("  shape_morph_loader: id = %d\n", id);
    gc_ptr<morph2_character_def> morph = TU_GC_NEW(morph2_character_def, (m->get_player()));
    // The id has to be read before this call, which starts at the bounds. A refused morph is not
    // added under its id.
    if (!morph->read(in, tag_type, true, m)) {
        char why[96];
        std::snprintf(why, sizeof why, "morph shape %d (tag %d) could not be read", id, tag_type);
        m->set_damaged(why);
        return;
    }
    m->add_character(id, morph.get());
}

}  // namespace swfplayer
