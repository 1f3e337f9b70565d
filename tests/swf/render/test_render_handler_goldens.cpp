// The GLES2 handler driven through the render facade with hand-built
// meshes, line strips and bitmaps; each scene is compared with a golden
// picture (tolerance: render_test_support.h). No scene may report a GL
// error.

#include <functional>
#include <memory>

#include "base/image.h"
#include "render_fixture.h"

using namespace swfplayer;

namespace rendertest {
namespace {

namespace r = swfplayer::render;

const Rgba kGrey{40, 40, 40, 255};

void strip(const std::vector<short>& v) { r::draw_mesh_strip(v.data(), static_cast<int>(v.size() / 2)); }

std::unique_ptr<image::rgba> rgba_image(int w, int h, const std::function<rgba(int, int)>& at) {
    std::unique_ptr<image::rgba> im(image::create_rgba(w, h));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const rgba c = at(x, y);
            im->set_pixel(x, y, c.r, c.g, c.b, c.a);
        }
    }
    return im;
}

std::unique_ptr<image::rgb> rgb_image(int w, int h, const std::function<rgba(int, int)>& at) {
    std::unique_ptr<image::rgb> im(image::create_rgb(w, h));
    for (int y = 0; y < h; y++) {
        unsigned char* row = image::scanline(im.get(), y);
        for (int x = 0; x < w; x++) {
            const rgba c = at(x, y);
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
    }
    return im;
}

// A 100 x 50 picture (padded to 128 x 64 in its texture): a horizontal
// red ramp over a vertical blue ramp, with an opaque white border.
std::unique_ptr<image::rgba> ramp_100x50() {
    return rgba_image(100, 50, [](int x, int y) {
        if (x == 0 || y == 0 || x == 99 || y == 49) return rgba(255, 255, 255, 255);
        return rgba(static_cast<unsigned char>(x * 255 / 99), 64, static_cast<unsigned char>(y * 255 / 49), 255);
    });
}

// A bitmap matrix that maps a width x height pixel rectangle at (x, y)
// of the shape onto a bitmap of bw x bh pixels.
matrix fit_bitmap(float x, float y, float width, float height, int bw, int bh) {
    matrix m;
    m.m[0][0] = bw / (width * 20);
    m.m[1][1] = bh / (height * 20);
    m.m[0][2] = -x * 20 * m.m[0][0];
    m.m[1][2] = -y * 20 * m.m[1][1];
    return m;
}

cxform make_cxform(float rm, float gm, float bm, float am, float ra, float ga, float ba, float aa) {
    cxform c;
    c.m[0][0] = rm;
    c.m[1][0] = gm;
    c.m[2][0] = bm;
    c.m[3][0] = am;
    c.m[0][1] = ra;
    c.m[1][1] = ga;
    c.m[2][1] = ba;
    c.m[3][1] = aa;
    return c;
}

rect twips_rect(float x0, float y0, float x1, float y1) {
    rect rc;
    rc.x_min = x0 * 20;
    rc.y_min = y0 * 20;
    rc.x_max = x1 * 20;
    rc.y_max = y1 * 20;
    return rc;
}

rect unit_uv() {
    rect uv;
    uv.x_max = 1;
    uv.y_max = 1;
    return uv;
}

// Scenes on a 96 x 96 stage.

void scene_solid() {
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    r::fill_style_color(0, rgba(220, 30, 30, 255));
    strip(rect_strip(8, 8, 56, 40));
    // A half transparent triangle list over it: straight alpha blending.
    r::fill_style_color(0, rgba(30, 220, 30, 128));
    const std::vector<short> triangles = {40 * 20, 20 * 20, 88 * 20, 20 * 20, 64 * 20, 70 * 20,
                                          10 * 20, 60 * 20, 30 * 20, 88 * 20, 10 * 20, 88 * 20};
    r::draw_triangle_list(triangles.data(), 6);
    // A rotated and scaled square: the SWF matrix on the GPU.
    r::set_matrix(scale_rotation(70, 72, 1.5f, 0.75f, 30));
    r::fill_style_color(0, rgba(40, 90, 250, 255));
    strip(rect_strip(-10, -10, 10, 10));
}

void scene_colour_transforms() {
    r::set_matrix(matrix());
    // Solid colours are transformed on the CPU: white becomes (255, 128, 128).
    r::set_cxform(make_cxform(1, 0.5f, 0, 1, 0, 0, 128, 0));
    r::fill_style_color(0, rgba(255, 255, 255, 255));
    strip(rect_strip(4, 4, 44, 28));
    // Alpha multiplied to a half, offsets beyond the channel clamp.
    r::set_cxform(make_cxform(1, 1, 1, 0.5f, 300, 0, 0, 0));
    r::fill_style_color(0, rgba(0, 200, 255, 255));
    strip(rect_strip(52, 4, 92, 28));
    // A bitmap without a transform (first pass) and the same bitmap with
    // one (second pass: un-premultiplied, transformed, premultiplied).

    std::unique_ptr<image::rgba> im = rgba_image(16, 16, [](int x, int y) {
        const unsigned char a = static_cast<unsigned char>(x < 8 ? 255 : 128);
        return rgba(static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16), 200, a);
    });
    gc_ptr<bitmap_info> bi = r::create_bitmap_info_rgba(im.get());
    r::set_cxform(cxform());
    r::fill_style_bitmap(0, bi.get(), fit_bitmap(4, 36, 40, 40, 16, 16), render_handler::WRAP_CLAMP,
                         render_handler::BLEND_NORMAL);
    strip(rect_strip(4, 36, 44, 76));
    r::set_cxform(make_cxform(0.5f, 1, 1, 1, 0, 0, -100, 0));
    r::fill_style_bitmap(0, bi.get(), fit_bitmap(52, 36, 40, 40, 16, 16), render_handler::WRAP_CLAMP,
                         render_handler::BLEND_NORMAL);
    strip(rect_strip(52, 36, 92, 76));
    // draw_bitmap with the style's transform (alpha a half).
    r::set_cxform(make_cxform(1, 1, 1, 0.5f, 0, 0, 0, 0));
    r::fill_style_bitmap(0, bi.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    r::draw_bitmap(matrix(), bi.get(), twips_rect(4, 80, 92, 92), unit_uv(), rgba());
    bi = nullptr;
}

void scene_bitmap_fills() {
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    // A padded 100 x 50 picture, clamped, fitted to a rectangle.
    gc_ptr<bitmap_info> padded;
    padded = r::create_bitmap_info_rgba(ramp_100x50().get());
    r::fill_style_bitmap(0, padded.get(), fit_bitmap(4, 4, 88, 44, 100, 50), render_handler::WRAP_CLAMP,
                         render_handler::BLEND_NORMAL);
    strip(rect_strip(4, 4, 92, 48));
    // A 4 x 4 RGB checker repeated four times across and twice down.
    gc_ptr<bitmap_info> checker;
    std::unique_ptr<image::rgb> im = rgb_image(
        4, 4, [](int x, int y) { return ((x / 2 + y / 2) & 1) ? rgba(250, 200, 0, 255) : rgba(0, 60, 160, 255); });
    checker = r::create_bitmap_info_rgb(im.get());
    r::fill_style_bitmap(0, checker.get(), fit_bitmap(4, 52, 22, 20, 4, 4), render_handler::WRAP_REPEAT,
                         render_handler::BLEND_NORMAL);
    strip(rect_strip(4, 52, 92, 92));
    padded = nullptr;
    checker = nullptr;
}

void scene_lines() {
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    r::line_style_color(rgba(255, 255, 255, 255));
    r::line_style_width(20);  // 1 pixel
    const std::vector<short> zigzag = {4 * 20, 10 * 20, 30 * 20, 30 * 20, 56 * 20, 10 * 20, 90 * 20, 30 * 20};
    r::draw_line_strip(zigzag.data(), 4);
    r::line_style_color(rgba(250, 60, 60, 255));
    r::line_style_width(60);  // 3 pixels
    const std::vector<short> square = {10 * 20, 44 * 20, 50 * 20, 44 * 20, 50 * 20,
                                       84 * 20, 10 * 20, 84 * 20, 10 * 20, 44 * 20};
    r::draw_line_strip(square.data(), 5);
    // Scaled by 2: the width follows the matrix (100 twips -> 10 pixels),
    // and a colour transform tints it.
    r::set_matrix(scale_rotation(60, 50, 2, 2, 0));
    r::set_cxform(make_cxform(0, 1, 1, 1, 0, 0, 0, 0));
    r::line_style_color(rgba(200, 200, 200, 255));
    r::line_style_width(100);
    const std::vector<short> down = {0, 0, 8 * 20, 18 * 20};
    r::draw_line_strip(down.data(), 2);
}

void scene_nested_masks() {
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    r::begin_submit_mask();
    r::fill_style_color(0, rgba(1, 2, 3, 255));
    strip(rect_strip(10, 10, 70, 70));
    r::end_submit_mask();
    r::fill_style_color(0, rgba(220, 40, 40, 255));
    strip(rect_strip(0, 0, 96, 96));
    r::begin_submit_mask();
    r::fill_style_color(0, rgba(1, 2, 3, 255));
    strip(rect_strip(40, 40, 90, 90));
    r::end_submit_mask();
    r::fill_style_color(0, rgba(40, 220, 40, 255));
    strip(rect_strip(0, 0, 96, 96));  // only inside both masks
    r::disable_mask();
    r::fill_style_color(0, rgba(40, 40, 220, 255));
    strip(rect_strip(0, 20, 96, 30));  // only inside the outer mask
    r::disable_mask();
    r::fill_style_color(0, rgba(255, 255, 255, 255));
    strip(rect_strip(0, 80, 96, 86));  // everywhere
}

void scene_video() {
    r::set_cxform(cxform());
    const unsigned char frame[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const matrix m = translation(16, 16);
    const rect bounds = twips_rect(0, 0, 64, 64);
    r::draw_video(const_cast<unsigned char*>(frame), 2, 2, &m, &bounds, rgba());
}

struct Scene {
    const char* name;
    void (*draw)();
};

const Scene kScenes[] = {
    {"solid", scene_solid}, {"colour_transforms", scene_colour_transforms}, {"bitmap_fills", scene_bitmap_fills},
    {"lines", scene_lines}, {"nested_masks", scene_nested_masks},           {"video", scene_video},
};

class HandlerGoldens : public HandlerTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(HandlerGoldens, MatchesGolden) {
    const Scene& scene = GetParam();
    open(96, 96, kGrey);
    stage_projection projection(96, 96);
    ::testing::internal::CaptureStdout();
    begin(projection.m);
    scene.draw();
    r::end_display();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("OpenGL error"), std::string::npos) << printed;
    EXPECT_EQ(render_handler_ogles::m_mask_level, 0);
    const Image frame = read_frame();
    EXPECT_TRUE(talvotest::matchesGolden(frame, talvotest::goldenPath(std::string("handler_") + scene.name + ".png"),
                                         golden_tolerance(frame)));
}

INSTANTIATE_TEST_SUITE_P(Scenes, HandlerGoldens, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rendertest
