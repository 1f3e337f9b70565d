/*
 * Wraps the shared offscreen target and the player's log callback for the render tests.
 * open_target() brings the target to a known GL state, and the read functions then look at that
 * same target. The small builders turn pixels into twips, 20 to the pixel.
 */
#include "render_test_support.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "base/swfplayer_log.h"

namespace rendertest {

namespace {

talvotest::OffscreenTarget& target() { return talvotest::sharedTarget(); }

// The callback has no user pointer, so the collecting object is found here. Only one player_log
// may live at a time: the end of either of two would stop the capture for both.
player_log* s_capture = nullptr;

void capture_line(bool /*error*/, const char* message) {
    if (s_capture) s_capture->lines.push_back(message);
}

}  // namespace

bool open_target(int width, int height, Rgba background, std::string* why) {
    if (!target().open(width, height, why)) return false;
    if (!target().addDepthStencil(why)) return false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear obeys the write masks, so a narrower mask left by earlier drawing would keep old
    // stencil bits.
    glStencilMask(0xFF);
    glClearStencil(0);
    target().clear(background);
    glClear(GL_STENCIL_BUFFER_BIT);
    return true;
}

Image read_frame() { return target().read(); }

Rgba pixel_at(int x, int y) { return target().pixelAt(x, y); }

stage_projection::stage_projection(int width, int height) {
    for (float& v : m) v = 0;
    // For 96 pixels, x = 1920 twips gives 1920 * 2 / 1920 - 1 = 1, and x = 0 gives -1.
    m[0] = 2.0f / (width * 20.0f);
    m[5] = -2.0f / (height * 20.0f);
    m[10] = 1;
    m[12] = -1;
    m[13] = 1;
    m[15] = 1;
}

player_log::player_log() {
    s_capture = this;
    swfplayer::register_log_callback(capture_line);
}

player_log::~player_log() {
    swfplayer::register_log_callback(nullptr);
    s_capture = nullptr;
}

bool player_log::contains(const std::string& text) const {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

talvotest::Tolerance golden_tolerance(const Image& image) {
    talvotest::Tolerance t;
    t.channel = 3;
    // For 96 x 96 pixels this is 9216 / 200 = 46.
    t.pixels = static_cast<size_t>(image.width) * image.height / 200;
    return t;
}

std::vector<short> rect_strip(float x0, float y0, float x1, float y1) {
    // A short ends at 32767 twips, so coordinates must stay below about 1638 pixels.
    auto tw = [](float px) { return static_cast<short>(std::lround(px * 20)); };
    return {tw(x0), tw(y0), tw(x1), tw(y0), tw(x0), tw(y1), tw(x1), tw(y1)};
}

swfplayer::matrix translation(float x_px, float y_px) {
    swfplayer::matrix m;
    m.m[0][2] = x_px * 20;
    m.m[1][2] = y_px * 20;
    return m;
}

swfplayer::matrix scale_rotation(float x_px, float y_px, float scale_x, float scale_y, float degrees) {
    swfplayer::matrix m;
    m.set_scale_rotation(scale_x, scale_y, degrees * static_cast<float>(M_PI) / 180.0f);
    m.m[0][2] = x_px * 20;
    m.m[1][2] = y_px * 20;
    return m;
}

}  // namespace rendertest
