/*
 * Writes each handler call as one text line at the end of m_calls, in call order, and copies
 * bitmap contents into recording_bitmap_info objects. Calls with plain arguments are formatted by
 * record; the vertex calls share record_points, which can add coordinates. The create and update
 * functions log first and then copy the pixels, so the stored bytes do not depend on the source
 * image staying alive. The queries answer with constants.
 */
#include "reader/swfplayer_render_recording.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/image.h"

namespace swfplayer {

// m_file_pos and m_tag_type start at -1, the same "not set" value that the base class reports.
recording_bitmap_info::recording_bitmap_info(int kind, int width, int height, const unsigned char* pixels, int bpp)
    : m_kind(kind), m_width(width), m_height(height), m_bpp(bpp), m_file_pos(-1), m_tag_type(-1), m_updates(0) {
    // Missing pixels or a size that is not positive leave m_pixels empty, while the width and
    // height are kept as given. Otherwise the data must be tightly packed: 4 by 2 at 3 bytes a
    // pixel copies 24 bytes.
    if (pixels && width > 0 && height > 0 && bpp > 0) {
        m_pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * bpp);
    }
}

namespace {

// The image's rows without their padding.
std::vector<unsigned char> packed_rows(image::image_base* im, int bpp) {
    std::vector<unsigned char> out;
    // No image or no data gives an empty vector and not an error.
    if (!im || !im->m_data) return out;
    out.reserve(static_cast<size_t>(im->m_width) * im->m_height * bpp);
    for (int y = 0; y < im->m_height; y++) {
        // Rows are copied one at a time because they may lie further apart than their visible
        // bytes: at width 3 and bpp 3, 9 bytes are taken from each row whatever the distance to
        // the next.
        const unsigned char* row = image::scanline(im, y);
        out.insert(out.end(), row, row + static_cast<size_t>(im->m_width) * bpp);
    }
    return out;
}

// The 0 for other types makes packed_rows copy nothing, so a bitmap updated with such an image
// gets its size but no pixels.
int bpp_of(image::image_base* im) {
    switch (im->m_type) {
        case image::image_base::RGB: return 3;
        case image::image_base::RGBA: return 4;
        case image::image_base::ALPHA: return 1;
        default: return 0;
    }
}

}  // namespace

// Formats into a fixed buffer; vsnprintf cuts a longer line at 511 characters and does not overrun
// it.
void recording_render_handler::record(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    m_calls.push_back(line);
}

bitmap_info* recording_render_handler::create_bitmap_info_empty() {
    record("create_bitmap_info_empty");
    return TU_GC_NEW(recording_bitmap_info, (0, 0, 0, nullptr, 0));
}

// The data is read as width times height bytes without row padding, since it goes straight to the
// constructor and not through packed_rows.
bitmap_info* recording_render_handler::create_bitmap_info_alpha(int width, int height, unsigned char* data) {
    record("create_bitmap_info_alpha %dx%d", width, height);
    return TU_GC_NEW(recording_bitmap_info, (3, width, height, data, 1));
}

// im must not be null, as its size is read at once. The constructor gets null pixels because it
// would copy any row padding too; packed_rows fills them in afterwards. im is not deleted here,
// unlike in update_bitmap_info.
bitmap_info* recording_render_handler::create_bitmap_info_rgb(image::rgb* im) {
    record("create_bitmap_info_rgb %dx%d", im->m_width, im->m_height);
    recording_bitmap_info* bi = TU_GC_NEW(recording_bitmap_info, (1, im->m_width, im->m_height, nullptr, 3));
    bi->m_pixels = packed_rows(im, 3);
    return bi;
}

bitmap_info* recording_render_handler::create_bitmap_info_rgba(image::rgba* im) {
    record("create_bitmap_info_rgba %dx%d", im->m_width, im->m_height);
    recording_bitmap_info* bi = TU_GC_NEW(recording_bitmap_info, (2, im->m_width, im->m_height, nullptr, 4));
    bi->m_pixels = packed_rows(im, 4);
    return bi;
}

// ETC data is compressed and has no whole number of bytes a pixel, so m_bpp is 0 and the payload
// is copied whole by m_data_size. A separate alpha image, when present, is stored at one byte a
// pixel in m_alpha_plane.
bitmap_info* recording_render_handler::create_bitmap_info_etc(image::etc* im) {
    record("create_bitmap_info_etc %dx%d data=%d alpha=%dx%d", im->m_width, im->m_height, im->m_data_size,
           im->m_orig_width, im->m_orig_height);
    recording_bitmap_info* bi = TU_GC_NEW(recording_bitmap_info, (4, im->m_width, im->m_height, nullptr, 0));
    if (im->m_data && im->m_data_size > 0) bi->m_pixels.assign(im->m_data, im->m_data + im->m_data_size);
    if (im->m_alpha) bi->m_alpha_plane = packed_rows(im->m_alpha, 1);
    return bi;
}

// Changes the bitmap in place, so everyone holding it sees the new image. m_kind, the file
// position and the tag type stay as they were, and m_updates counts the replacements. A null bi or
// im changes no bitmap but is still recorded.
void recording_render_handler::update_bitmap_info(bitmap_info* bi, image::image_base* im) {
    record("update_bitmap_info %dx%d", im ? im->m_width : 0, im ? im->m_height : 0);
    // The cast is unchecked, so bi must have been created by a recording handler; a bogus_bi made
    // before one was installed does not have these fields.
    recording_bitmap_info* rbi = static_cast<recording_bitmap_info*>(bi);
    if (rbi && im) {
        rbi->m_width = im->m_width;
        rbi->m_height = im->m_height;
        rbi->m_bpp = bpp_of(im);
        rbi->m_pixels = packed_rows(im, rbi->m_bpp);
        rbi->m_updates++;
    }
    // Must stay after the copy above, which reads the image's rows. Deleting a null im does
    // nothing.
    delete im;  // the bitmap takes the image over
}

void recording_render_handler::begin_display(float* mvp, rgba background, int viewport_x0, int viewport_y0,
                                             int viewport_width, int viewport_height, float x0, float x1, float y0,
                                             float y1) {
    record("begin_display %s bg=%d,%d,%d,%d viewport=%d,%d,%d,%d frame=%g,%g,%g,%g", mvp ? "mvp" : "null",
           background.r, background.g, background.b, background.a, viewport_x0, viewport_y0, viewport_width,
           viewport_height, x0, x1, y0, y1);
}

void recording_render_handler::end_display() { record("end_display"); }

// The casts give %g a floating-point argument whatever type the matrix elements have.
void recording_render_handler::set_matrix(const matrix& m) {
    record("set_matrix %g %g %g %g %g %g", float(m.m[0][0]), float(m.m[0][1]), float(m.m[0][2]), float(m.m[1][0]),
           float(m.m[1][1]), float(m.m[1][2]));
}

// Written row by row, so the two values of each of the four rows stand next to each other in the
// line.
void recording_render_handler::set_cxform(const cxform& cx) {
    record("set_cxform %g %g %g %g %g %g %g %g", float(cx.m[0][0]), float(cx.m[0][1]), float(cx.m[1][0]),
           float(cx.m[1][1]), float(cx.m[2][0]), float(cx.m[2][1]), float(cx.m[3][0]), float(cx.m[3][1]));
}

// With m_with_coordinates off, or with null coords, the line holds just the call's name and the
// count.
void recording_render_handler::record_points(const char* what, const void* coords, int vertex_count) {
    if (!m_with_coordinates || coords == nullptr) {
        record("%s %d", what, vertex_count);
        return;
    }
    std::string line = what;
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d:", vertex_count);
    line += buf;
    // Vertex i has its x at p[2i] and its y at p[2i+1], so coords must hold two shorts for each
    // vertex read. The longest point, " -32768,-32768", fits easily in buf.
    const short* p = static_cast<const short*>(coords);
    for (int i = 0; i < vertex_count && i < 32; i++) {
        std::snprintf(buf, sizeof buf, " %d,%d", p[i * 2], p[i * 2 + 1]);
        line += buf;
    }
    // The number before the colon is the full count: 40 vertices give " 40:", 32 points and then
    // the dots.
    if (vertex_count > 32) line += " ...";
    m_calls.push_back(line);
}

void recording_render_handler::draw_mesh_strip(const void* coords, int vertex_count) {
    record_points("draw_mesh_strip", coords, vertex_count);
}

void recording_render_handler::draw_triangle_list(const void* coords, int vertex_count) {
    record_points("draw_triangle_list", coords, vertex_count);
}

void recording_render_handler::draw_line_strip(const void* coords, int vertex_count) {
    record_points("draw_line_strip", coords, vertex_count);
}

void recording_render_handler::fill_style_disable(int fill_side) { record("fill_style_disable %d", fill_side); }

void recording_render_handler::fill_style_color(int fill_side, const rgba& c) {
    record("fill_style_color %d %d,%d,%d,%d", fill_side, c.r, c.g, c.b, c.a);
}

// A null bitmap is written as 0x0, the same as an empty one. The matrix is left out of the line.
void recording_render_handler::fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix&, bitmap_wrap_mode wm,
                                                 bitmap_blend_mode bm) {
    record("fill_style_bitmap %d %dx%d wrap=%d blend=%d", fill_side, bi ? bi->get_width() : 0,
           bi ? bi->get_height() : 0, wm, bm);
}

void recording_render_handler::line_style_disable() { record("line_style_disable"); }

void recording_render_handler::line_style_color(rgba c) { record("line_style_color %d,%d,%d,%d", c.r, c.g, c.b, c.a); }

void recording_render_handler::line_style_width(float width) { record("line_style_width %g", width); }

// The matrix is not written, so two draws that differ in it alone give equal lines.
void recording_render_handler::draw_bitmap(const matrix&, bitmap_info* bi, const rect& coords, const rect& uv,
                                           rgba c) {
    record("draw_bitmap %dx%d coords=%g,%g,%g,%g uv=%g,%g,%g,%g color=%d,%d,%d,%d", bi ? bi->get_width() : 0,
           bi ? bi->get_height() : 0, coords.x_min, coords.x_max, coords.y_min, coords.y_max, uv.x_min, uv.x_max,
           uv.y_min, uv.y_max, c.r, c.g, c.b, c.a);
}

void recording_render_handler::draw_video(unsigned char* pixels, int width, int height, const matrix*, const rect*,
                                          const rgba&) {
    record("draw_video %s %dx%d", pixels ? "pixels" : "null", width, height);
}

void recording_render_handler::set_antialiased(bool enable) { record("set_antialiased %d", enable ? 1 : 0); }

// The same answer swfplayer::render gives without a handler, so recording does not change what the
// caller sees.
bool recording_render_handler::test_stencil_buffer(const rect&, unsigned char value) {
    record("test_stencil_buffer %d", value);
    return false;
}

void recording_render_handler::begin_submit_mask() { record("begin_submit_mask"); }

void recording_render_handler::end_submit_mask() { record("end_submit_mask"); }

void recording_render_handler::disable_mask() { record("disable_mask"); }

void recording_render_handler::set_ccScale(float scale) { record("set_ccScale %g", scale); }

void recording_render_handler::reload_shader() { record("reload_shader"); }

void recording_render_handler::clear_shader() { record("clear_shader"); }

void recording_render_handler::set_cursor(cursor_type cursor) { record("set_cursor %d", cursor); }

// True lets code that skips invisible things carry on, so its drawing calls reach the transcript.
bool recording_render_handler::is_visible(const rect&) {
    record("is_visible");
    return true;
}

void recording_render_handler::open() { record("open"); }

}  // namespace swfplayer
