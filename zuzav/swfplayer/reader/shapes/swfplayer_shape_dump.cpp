/*
 * Turns a loaded movie's shapes, morph shapes and fonts into plain text for a dump. Both entry
 * points append to the caller's string through one small printf-like helper. A shape or morph is
 * described from its stored styles and paths, then drawn into a recording render handler whose
 * list of calls is appended too. Drawing replaces the global render handler and the font pass
 * replaces the global glyph provider, so both put the previous one back when done. Long paths and
 * call lists are cut short and end with their total.
 */
#include "reader/shapes/swfplayer_shape_dump.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include <algorithm>

#include "reader/shapes/swfplayer_font.h"
#include "reader/shapes/swfplayer_freetype.h"
#include "reader/shapes/swfplayer_morph2.h"
#include "reader/shapes/swfplayer_shape.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render_recording.h"

namespace swfplayer {

namespace {

void describe_drawing(std::string* out, const std::vector<std::string>& calls);
// The attribute makes the compiler check the arguments against the format; 2 and 3 are the 1-based
// positions of fmt and of the first variadic argument.
void add(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void add(std::string* out, const char* fmt, ...) {
    // One call adds at most 1023 characters: vsnprintf cuts longer text and still terminates it.
    // Long output lines have to be built from several calls.
    char line[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    *out += line;
}

const int kShownEdges = 12;
const int kShownCalls = 24;

// Leaves the line open, so the caller adds the line end. A type that is neither solid nor a
// gradient is reported as a bitmap, with whether its character was found.
void describe_fill(std::string* out, const fill_style& f) {
    const rgba& c = f.m_color;
    switch (f.get_type()) {
        case 0x00: add(out, "solid %d %d %d %d", c.r, c.g, c.b, c.a); break;
        case 0x10:
        case 0x12:
            add(out, "%s gradient", f.get_type() == 0x10 ? "linear" : "radial");
            for (int i = 0; i < f.m_gradients.size(); i++) {
                const gradient_record& g = f.m_gradients[i];
                add(out, " %d:%d,%d,%d,%d", g.m_ratio, g.m_color.r, g.m_color.g, g.m_color.b, g.m_color.a);
            }
            break;
        case 0x13: add(out, "focal gradient (not drawn)"); break;
        default:
            add(out, "bitmap 0x%X %s", f.get_type(), f.m_bitmap_character.get() ? "found" : "missing");
            break;
    }
}

void describe_shape_body(std::string* out, const shape_character_def* s) {
    const rect& b = s->get_bound_local();
    add(out, "    bound %g %g %g %g\n", b.x_min, b.x_max, b.y_min, b.y_max);
    for (int i = 0; i < s->get_fill_styles().size(); i++) {
        // Styles are printed from 1, as SWF style indices count them, with 0 left for no style:
        // array element 0 shows as fill 1.
        add(out, "    fill %d: ", i + 1);
        describe_fill(out, s->get_fill_styles()[i]);
        add(out, "\n");
    }
    for (int i = 0; i < s->get_line_styles().size(); i++) {
        const line_style& l = s->get_line_styles()[i];
        add(out, "    line %d: width %d colour %d %d %d %d", i + 1, l.m_width, l.m_color.r, l.m_color.g,
            l.m_color.b, l.m_color.a);
        // The extended line fields appear only when at least one of them is non-zero, so a plain
        // line stays short.
        if (l.m_join_style || l.m_has_fill || l.m_start_cap_style || l.m_end_cap_style || l.m_miter_limit_factor)
            add(out, " caps %d/%d join %d miter %d fill %d", l.m_start_cap_style, l.m_end_cap_style, l.m_join_style,
                l.m_miter_limit_factor, l.m_has_fill ? 1 : 0);
        add(out, "\n");
    }
    for (int i = 0; i < s->get_paths().size(); i++) {
        const path& p = s->get_paths()[i];
        // Such an entry only marks where a new group of styles begins, so no edges are printed for
        // it.
        if (p.m_new_shape) {
            add(out, "    -- new styles --\n");
            continue;
        }
        add(out, "    path fill0 %d fill1 %d line %d from %g,%g:", p.m_fill0, p.m_fill1, p.m_line, p.m_ax, p.m_ay);
        // A path of 30 edges prints the first 12 and then "... (30 edges)"; one of exactly 12
        // prints in full without a total.
        for (int j = 0; j < p.m_edges.size() && j < kShownEdges; j++) {
            const edge& e = p.m_edges[j];
            if (e.is_straight()) add(out, " L%g,%g", e.m_ax, e.m_ay);
            else add(out, " Q%g,%g,%g,%g", e.m_cx, e.m_cy, e.m_ax, e.m_ay);
        }
        if (p.m_edges.size() > kShownEdges) add(out, " ... (%d edges)", p.m_edges.size());
        add(out, "\n");
    }
}

void describe_drawing(std::string* out, const std::vector<std::string>& calls) {
    int shown = 0;
    for (const std::string& c : calls) {
        // The test sees the count before the increment: 24 calls are printed in full, while with
        // 25 or more the 25th pass prints the total and stops.
        if (shown++ >= kShownCalls) {
            add(out, "      ... (%d calls)\n", static_cast<int>(calls.size()));
            break;
        }
        add(out, "      %s\n", c.c_str());
    }
}

}  // namespace

bool describe_content(std::string* out, character_def* ch, int id) {
    // The morph cast has to come first: a morph is also a shape_character_def, so the other order
    // would describe it as a plain shape.
    if (morph2_character_def* morph = dynamic_cast<morph2_character_def*>(ch)) {
        add(out, "  %d: morph shape, %d fills, %d lines\n", id, morph->get_fill_styles().size(),
            morph->get_line_styles().size());
        add(out, "    start form:\n");
        describe_shape_body(out, &morph->get_shape1());
        add(out, "    end form:\n");
        describe_shape_body(out, &morph->get_shape2());
        for (float ratio : {0.0f, 0.5f, 1.0f}) {
            // The handler is local to this pass of the loop, so the global must be set back before
            // the pass ends or it would point at a dead object. A fresh handler per ratio also
            // keeps the call lists apart.
            recording_render_handler handler;
            handler.m_with_coordinates = true;
            render_handler* previous = get_render_handler();
            set_render_handler(&handler);
            morph->display_at(matrix(), cxform(), 1.0f, ratio);
            set_render_handler(previous);
            add(out, "    at ratio %g:\n", ratio);
            // Printed after display_at, so it shows the styles and paths the morph holds once it
            // has been drawn at this ratio.
            describe_shape_body(out, morph);
            describe_drawing(out, handler.m_calls);
        }
        return true;
    }
    shape_character_def* s = dynamic_cast<shape_character_def*>(ch);
    if (s == nullptr) return false;
    add(out, "  %d: shape, %d fills, %d lines, %d paths\n", id, s->get_fill_styles().size(),
        s->get_line_styles().size(), s->get_paths().size());
    describe_shape_body(out, s);
    recording_render_handler handler;
    handler.m_with_coordinates = true;
    render_handler* previous = get_render_handler();
    set_render_handler(&handler);
    // Drawn with the shape's own styles at pixel scale 1, so the recorded calls do not depend on
    // any instance on the display list.
    s->display(matrix(), cxform(), 1.0f, s->get_fill_styles(), s->get_line_styles(), render_handler::BLEND_NORMAL);
    set_render_handler(previous);
    add(out, "    drawn at scale 1:\n");
    describe_drawing(out, handler.m_calls);
    return true;
}

void describe_fonts(std::string* out, movie_def_impl* def) {
    std::vector<std::pair<int, font*> > fonts;
    // The downcast is unchecked and relies on for_each_font passing fonts only.
    def->for_each_font([&](int id, character_def* ch) { fonts.push_back(std::make_pair(id, static_cast<font*>(ch))); });
    // Pairs compare by id first, which gives the dump a stable order whatever order the fonts were
    // visited in.
    std::sort(fonts.begin(), fonts.end());
    if (fonts.empty()) return;
    add(out, "fonts: %d\n", static_cast<int>(fonts.size()));
    // The lookup without device glyphs: embedded outlines and tables only.
    glyph_provider* provider = get_glyph_provider();
    set_glyph_provider(nullptr);
    for (const auto& entry : fonts) {
        const font* f = entry.second;
        add(out, "  %d: '%s' glyphs %d%s%s%s%s ascent %g descent %g leading %g advances %d kerning %d zones %d\n",
            entry.first, f->get_name().c_str(), f->get_glyph_count(), f->is_bold() ? " bold" : "",
            f->is_italic() ? " italic" : "", f->has_wide_codes() ? " wide" : "", f->is_define_font3() ? " font3" : "",
            f->get_ascent(), f->get_descent(), f->get_leading(), f->get_advance_count(), f->get_kerning_count(),
            f->get_zone_table().size());
        for (int i = 0; i < f->get_glyph_count(); i++) {
            const shape_character_def* g = f->get_glyph_by_index(i);
            const int code = f->get_code_by_index(i);
            glyph gl;
            // A negative code means there is nothing to look up, and it must not reach the cast,
            // which would turn -1 into 65535.
            const bool found = code >= 0 && f->get_glyph(&gl, static_cast<unsigned short>(code), 20);
            // A null glyph shows as paths -1, an empty one as paths 0. The edge count is that of
            // the first path alone.
            add(out, "    glyph %d code %d paths %d edges %d", i, code, g ? g->get_paths().size() : -1,
                g && g->get_paths().size() ? g->get_paths()[0].m_edges.size() : 0);
            if (found) add(out, " advance %g", gl.m_glyph_advance);
            add(out, "\n");
        }
        glyph missing;
        const bool found = f->get_glyph(&missing, 0x7F, 20);
        add(out, "    code 127: %s advance %g\n", found ? "found" : "none", missing.m_glyph_advance);
        // Tries the 96 x 96 pairs of codes 32 to 127 and prints those with a non-zero adjustment.
        // Pairs with other codes are not listed.
        for (int a = 32; a < 128; a++)
            for (int b = 32; b < 128; b++)
                if (const float k = f->get_kerning_adjustment(a, b)) add(out, "    kerning %c%c %g\n", a, b, k);
        for (int i = 0; i < f->get_zone_table().size(); i++) {
            const zone_record& z = f->get_zone_table()[i];
            add(out, "    zones %d:", i);
            for (int k = 0; k < z.m_zone_data.size(); k++)
                add(out, " %g/%g", z.m_zone_data[k].m_alignment_coord, z.m_zone_data[k].m_range);
            add(out, "\n");
        }
    }
    // The early return for a movie without fonts comes before the swap, so this is the one place
    // that has to restore the provider.
    set_glyph_provider(provider);
}

}  // namespace swfplayer
