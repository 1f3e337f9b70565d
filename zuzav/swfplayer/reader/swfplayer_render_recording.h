#ifndef ZUZAV_SWFPLAYER_READER_SWFPLAYER_RENDER_RECORDING_H
#define ZUZAV_SWFPLAYER_READER_SWFPLAYER_RENDER_RECORDING_H

// A render handler without a graphics library: it writes one text line
// per call and keeps the bitmaps it is given as pixels, so headless tests
// and the dump tool can see what the player asked to draw and which
// images its bitmap tags decoded to.

#include <string>
#include <vector>

#include "reader/swfplayer_render.h"

namespace swfplayer {

class recording_bitmap_info : public bitmap_info {
public:
    recording_bitmap_info(int kind, int width, int height, const unsigned char* pixels, int bpp);
    int get_width() const override { return m_width; }
    int get_height() const override { return m_height; }
    unsigned char* get_data() const override { return nullptr; }
    int get_bpp() const override { return m_bpp; }
    void set_file_pos(int pos) override { m_file_pos = pos; }
    int get_file_pos() const override { return m_file_pos; }
    void set_tag_type(int tag) override { m_tag_type = tag; }
    int get_tag_type() const override { return m_tag_type; }

    // 0 empty, 1 rgb, 2 rgba, 3 alpha, 4 etc.
    int m_kind;
    int m_width;
    int m_height;
    int m_bpp;
    int m_file_pos;
    int m_tag_type;
    // Rows without padding, m_bpp bytes a pixel (for etc: the payload).
    std::vector<unsigned char> m_pixels;
    std::vector<unsigned char> m_alpha_plane;
    int m_updates;
};

class recording_render_handler : public render_handler {
public:
    recording_render_handler() : m_with_coordinates(false) {}
    std::vector<std::string> m_calls;
    // Also write the points of strips and lists (the first 32) after
    // their count, for transcripts of shape drawing.
    bool m_with_coordinates;

    bitmap_info* create_bitmap_info_empty() override;
    bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) override;
    bitmap_info* create_bitmap_info_rgb(image::rgb* im) override;
    bitmap_info* create_bitmap_info_rgba(image::rgba* im) override;
    bitmap_info* create_bitmap_info_etc(image::etc* im) override;
    void update_bitmap_info(bitmap_info* bi, image::image_base* im) override;
    void begin_display(float* mvp, rgba background, int viewport_x0, int viewport_y0, int viewport_width,
                       int viewport_height, float x0, float x1, float y0, float y1) override;
    void end_display() override;
    void set_matrix(const matrix& m) override;
    void set_cxform(const cxform& cx) override;
    void draw_mesh_strip(const void* coords, int vertex_count) override;
    void draw_triangle_list(const void* coords, int vertex_count) override;
    void draw_line_strip(const void* coords, int vertex_count) override;
    void fill_style_disable(int fill_side) override;
    void fill_style_color(int fill_side, const rgba& color) override;
    void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wm,
                           bitmap_blend_mode bm) override;
    void line_style_disable() override;
    void line_style_color(rgba color) override;
    void line_style_width(float width) override;
    void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba color) override;
    void draw_video(unsigned char* pixels, int width, int height, const matrix* m, const rect* bounds,
                    const rgba& color) override;
    void set_antialiased(bool enable) override;
    bool test_stencil_buffer(const rect& bound, unsigned char value) override;
    void begin_submit_mask() override;
    void end_submit_mask() override;
    void disable_mask() override;
    void set_ccScale(float scale) override;
    void reload_shader() override;
    void clear_shader() override;
    void set_cursor(cursor_type cursor) override;
    bool is_visible(const rect& bound) override;
    void open() override;

private:
    void record_points(const char* what, const void* coords, int vertex_count);
    void record(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace swfplayer

#endif
