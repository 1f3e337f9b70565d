/*
 * Declares the contract between the player and a graphics back end: bitmap_info is the image
 * object a back end hands out, render_handler the calls it implements, and the functions in
 * swfplayer::render the route to the installed handler. Bitmaps come from the create functions and
 * go back in through fill_style_bitmap, draw_bitmap or update_bitmap_info. A back end derives from
 * both classes and keeps its own image data in its bitmap_info. Install it with set_render_handler
 * before the first create call, since a bitmap made earlier is a bogus_bi and not the back end's
 * own type.
 */
#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_RENDER_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_RENDER_H

// The player never talks to the graphics library: everything it draws
// and every bitmap it makes goes through the one installed
// render_handler, reached through the free functions of swfplayer::render.
// Without a handler nothing is drawn and bitmaps are placeholders of size
// 0, so movies load and advance headless.

#include "base/ref_counted.h"
#include "reader/swfplayer_types.h"

namespace image {
// Declared by name because this header passes images by pointer; code that reads their fields
// needs the full definitions from base/image.h.
class image_base;
class rgb;
class rgba;
class etc;
}  // namespace image

namespace swfplayer {

// Each method has a default that does nothing or describes an image of size 0 without pixels, so a
// subclass overrides just what it supports and bogus_bi needs no overrides at all. Lifetime goes
// by ref_counted, so hold a bitmap through a counted pointer and do not delete it directly.
class bitmap_info : public ref_counted {
public:
    bitmap_info() {}
    ~bitmap_info() override {}
    virtual void layout(unsigned int /*program*/) {}
    virtual void activate() {}
    virtual int get_width() const { return 0; }
    virtual int get_height() const { return 0; }
    // Null is a normal answer even from a bitmap that has a size: recording_bitmap_info returns
    // null here while reporting its width and height. Callers have to test for it.
    virtual unsigned char* get_data() const { return nullptr; }
    virtual int get_bpp() const { return 0; }
    virtual void setData(unsigned char* /*data*/) {}
    virtual void set_file_pos(int /*pos*/) {}
    // -1 stands for no position set. The base setter discards its argument, so a class that
    // overrides neither method keeps answering -1 after set_file_pos.
    virtual int get_file_pos() const { return -1; }
    virtual void set_tag_type(int /*tag*/) {}
    // Follows the same rule as the file position: -1 unless a subclass stores the tag.
    virtual int get_tag_type() const { return -1; }
    virtual bool need_reload() const { return false; }
};

// A back end must implement every pure virtual call; set_cursor and resetProgram have empty bodies
// and may be left out. Some calls, such as open, set_antialiased and reload_shader, have no
// forwarding function in swfplayer::render, so they are reached through get_render_handler, which
// returns null when nothing is installed.
class render_handler {
public:
    enum bitmap_wrap_mode { WRAP_REPEAT = 0, WRAP_CLAMP = 1 };
    // A SWF blend-mode number minus one (0 normal up to 13 hard light).
    enum bitmap_blend_mode { BLEND_NORMAL = 0, BLEND_LAST = 13 };
    enum cursor_type { SYSTEM_CURSOR = 0, ACTIVE_CURSOR = 1, VISIBLE_CURSOR = 2, INVISIBLE_CURSOR = 3 };

    virtual ~render_handler() {}
    virtual bitmap_info* create_bitmap_info_empty() = 0;
    virtual bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) = 0;
    virtual bitmap_info* create_bitmap_info_rgb(image::rgb* im) = 0;
    virtual bitmap_info* create_bitmap_info_rgba(image::rgba* im) = 0;
    virtual bitmap_info* create_bitmap_info_etc(image::etc* im) = 0;
    // An implementation may take im over: the recording handler deletes it here, so a caller must
    // not touch im after the call.
    virtual void update_bitmap_info(bitmap_info* bi, image::image_base* im) = 0;
    virtual void begin_display(float* mvp, rgba background, int viewport_x0, int viewport_y0, int viewport_width,
                               int viewport_height, float x0, float x1, float y0, float y1) = 0;
    virtual void end_display() = 0;
    virtual void set_matrix(const matrix& m) = 0;
    virtual void set_cxform(const cxform& cx) = 0;
    // The pointer carries neither type nor length. The recording handler reads it as shorts, an x
    // and a y per vertex, so a vertex_count of 4 means 8 shorts.
    virtual void draw_mesh_strip(const void* coords, int vertex_count) = 0;
    virtual void draw_triangle_list(const void* coords, int vertex_count) = 0;
    virtual void draw_line_strip(const void* coords, int vertex_count) = 0;
    virtual void fill_style_disable(int fill_side) = 0;
    virtual void fill_style_color(int fill_side, const rgba& color) = 0;
    virtual void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wm,
                                   bitmap_blend_mode bm) = 0;
    virtual void line_style_disable() = 0;
    virtual void line_style_color(rgba color) = 0;
    virtual void line_style_width(float width) = 0;
    virtual void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba color) = 0;
    virtual void draw_video(unsigned char* pixels, int width, int height, const matrix* m, const rect* bounds,
                            const rgba& color) = 0;
    virtual void set_antialiased(bool enable) = 0;
    virtual bool test_stencil_buffer(const rect& bound, unsigned char value) = 0;
    virtual void begin_submit_mask() = 0;
    virtual void end_submit_mask() = 0;
    virtual void disable_mask() = 0;
    virtual void set_ccScale(float scale) = 0;
    virtual void reload_shader() = 0;
    virtual void clear_shader() = 0;
    virtual void set_cursor(cursor_type /*cursor*/) {}
    virtual bool is_visible(const rect& bound) = 0;
    virtual void open() = 0;
    virtual void resetProgram() {}
};

// Stores the pointer without taking ownership; null uninstalls the current handler.
void set_render_handler(render_handler* handler);
render_handler* get_render_handler();

namespace render {

// The placeholder bitmap: size 0, no data, never asks for a reload.
class bogus_bi : public bitmap_info {
public:
    bogus_bi() {}
};

bitmap_info* create_bitmap_info_empty();
bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data);
bitmap_info* create_bitmap_info_rgb(image::rgb* im);
bitmap_info* create_bitmap_info_rgba(image::rgba* im);
bitmap_info* create_bitmap_info_etc(image::etc* im);
void update_bitmap_info(bitmap_info* bi, image::image_base* im);
void begin_display(float* mvp, rgba background, int viewport_x0, int viewport_y0, int viewport_width,
                   int viewport_height, float x0, float x1, float y0, float y1);
void end_display();
void set_matrix(const matrix& m);
void set_cxform(const cxform& cx);
void draw_mesh_strip(const void* coords, int vertex_count);
void draw_triangle_list(const void* coords, int vertex_count);
void draw_line_strip(const void* coords, int vertex_count);
void fill_style_disable(int fill_side);
void fill_style_color(int fill_side, const rgba& color);
void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, render_handler::bitmap_wrap_mode wm,
                       render_handler::bitmap_blend_mode bm);
void line_style_disable();
void line_style_color(rgba color);
void line_style_width(float width);
void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba color);
void draw_video(unsigned char* pixels, int width, int height, const matrix* m, const rect* bounds, const rgba& color);
bool test_stencil_buffer(const rect& bound, unsigned char value);
void begin_submit_mask();
void end_submit_mask();
void disable_mask();
bool is_visible(const rect& bound);
void set_cursor(render_handler::cursor_type cursor);
void set_mask_bound(const rect& bound);
const rect* get_mask_bound();

}  // namespace render
}  // namespace swfplayer

#endif
