/*
 * Forwards the player's drawing calls to the installed handler and supplies an answer when there
 * is none: drawing calls do nothing, the create functions return a placeholder, and the two
 * queries return fixed values. One pointer, set by set_render_handler and tested again on each
 * call, decides which way a call goes, so a handler can be installed or removed between calls. The
 * mask bound is the one piece of drawing state held here; it is stored and read back without the
 * handler being told.
 */
#include "reader/swfplayer_render.h"

#include "base/swfplayer_log.h"

namespace swfplayer {

namespace {
// A borrowed pointer: nothing here deletes it, so the owner has to clear it with
// set_render_handler(nullptr) before the handler goes away, or the next drawing call uses a dead
// object.
render_handler* s_render_handler = nullptr;
}

void set_render_handler(render_handler* handler) { s_render_handler = handler; }

render_handler* get_render_handler() { return s_render_handler; }

namespace render {

namespace {
rect s_mask_bound;

// Makes a new object for each call, so two bitmaps made without a handler do not share one
// placeholder or its reference count.
bitmap_info* placeholder() { return TU_GC_NEW(bogus_bi, ()); }
}  // namespace

bitmap_info* create_bitmap_info_empty() {
    return s_render_handler ? s_render_handler->create_bitmap_info_empty() : placeholder();
}

bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) {
    return s_render_handler ? s_render_handler->create_bitmap_info_alpha(width, height, data) : placeholder();
}

bitmap_info* create_bitmap_info_rgb(image::rgb* im) {
    return s_render_handler ? s_render_handler->create_bitmap_info_rgb(im) : placeholder();
}

bitmap_info* create_bitmap_info_rgba(image::rgba* im) {
    return s_render_handler ? s_render_handler->create_bitmap_info_rgba(im) : placeholder();
}

bitmap_info* create_bitmap_info_etc(image::etc* im) {
    return s_render_handler ? s_render_handler->create_bitmap_info_etc(im) : placeholder();
}

void update_bitmap_info(bitmap_info* bi, image::image_base* im) {
    if (s_render_handler) s_render_handler->update_bitmap_info(bi, im);
}

// Reports a missing handler, while the other calls skip quietly, so a headless display logs one
// line per begin_display and not one per drawing call.
void begin_display(float* mvp, rgba background, int viewport_x0, int viewport_y0, int viewport_width,
                   int viewport_height, float x0, float x1, float y0, float y1) {
    if (s_render_handler) {
        s_render_handler->begin_display(mvp, background, viewport_x0, viewport_y0, viewport_width, viewport_height, x0,
                                        x1, y0, y1);
    } else {
        log_error("begin_display called, but no render_handler was registered by the app!\n");
    }
}

void end_display() {
    if (s_render_handler) s_render_handler->end_display();
}

void set_matrix(const matrix& m) {
    if (s_render_handler) s_render_handler->set_matrix(m);
}

void set_cxform(const cxform& cx) {
    if (s_render_handler) s_render_handler->set_cxform(cx);
}

void draw_mesh_strip(const void* coords, int vertex_count) {
    if (s_render_handler) s_render_handler->draw_mesh_strip(coords, vertex_count);
}

void draw_triangle_list(const void* coords, int vertex_count) {
    if (s_render_handler) s_render_handler->draw_triangle_list(coords, vertex_count);
}

void draw_line_strip(const void* coords, int vertex_count) {
    if (s_render_handler) s_render_handler->draw_line_strip(coords, vertex_count);
}

void fill_style_disable(int fill_side) {
    if (s_render_handler) s_render_handler->fill_style_disable(fill_side);
}

void fill_style_color(int fill_side, const rgba& color) {
    if (s_render_handler) s_render_handler->fill_style_color(fill_side, color);
}

void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, render_handler::bitmap_wrap_mode wm,
                       render_handler::bitmap_blend_mode bm) {
    if (s_render_handler) s_render_handler->fill_style_bitmap(fill_side, bi, m, wm, bm);
}

void line_style_disable() {
    if (s_render_handler) s_render_handler->line_style_disable();
}

void line_style_color(rgba color) {
    if (s_render_handler) s_render_handler->line_style_color(color);
}

void line_style_width(float width) {
    if (s_render_handler) s_render_handler->line_style_width(width);
}

void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba color) {
    if (s_render_handler) s_render_handler->draw_bitmap(m, bi, coords, uv, color);
}

void draw_video(unsigned char* pixels, int width, int height, const matrix* m, const rect* bounds, const rgba& color) {
    if (s_render_handler) s_render_handler->draw_video(pixels, width, height, m, bounds, color);
}

// Answers false without a handler, the opposite of is_visible.
bool test_stencil_buffer(const rect& bound, unsigned char value) {
    return s_render_handler ? s_render_handler->test_stencil_buffer(bound, value) : false;
}

void begin_submit_mask() {
    if (s_render_handler) s_render_handler->begin_submit_mask();
}

void end_submit_mask() {
    if (s_render_handler) s_render_handler->end_submit_mask();
}

void disable_mask() {
    if (s_render_handler) s_render_handler->disable_mask();
}

// With no handler every bound counts as visible, so a caller that skips hidden things still goes
// through all of them.
bool is_visible(const rect& bound) { return s_render_handler ? s_render_handler->is_visible(bound) : true; }

void set_cursor(render_handler::cursor_type cursor) {
    if (s_render_handler) s_render_handler->set_cursor(cursor);
}

// Replaces the previous bound with a copy. Neither begin_display nor disable_mask resets it here,
// so it lasts until the next call.
void set_mask_bound(const rect& bound) { s_mask_bound = bound; }

// Points at the shared bound itself: it is not null even before the first set_mask_bound, and a
// pointer kept across a later one shows the new values.
const rect* get_mask_bound() { return &s_mask_bound; }

}  // namespace render
}  // namespace swfplayer
