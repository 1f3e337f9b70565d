#ifndef TESTS_SWF_RENDER_RENDER_TEST_SUPPORT_H
#define TESTS_SWF_RENDER_RENDER_TEST_SUPPORT_H

// The GLES2 handler drawing into a stencil-capable offscreen target: one
// GL context for the whole test program (the handler's programs and
// textures belong to it), a frame buffer with a depth-stencil attachment,
// and the handler installed through the render facade.

#include <string>
#include <vector>

#include "Golden.h"
#include "TestGL.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_types.h"

namespace rendertest {

using talvotest::Image;
using talvotest::Rgba;

// Makes the shared target current at width x height with its stencil,
// clears colour to `background` and stencil to 0. False, with the
// reason, without headless GL.
bool open_target(int width, int height, Rgba background, std::string* why);
Image read_frame();
Rgba pixel_at(int x, int y);  // GL coordinates: y from the bottom

// A column-major projection that maps twips of a width x height pixel
// stage (origin top left, y down, as movies draw) onto the target.
struct stage_projection {
    stage_projection(int width, int height);
    float m[16];
};

// Player log lines collected while the object lives.
class player_log {
public:
    player_log();
    ~player_log();
    bool contains(const std::string& text) const;
    std::vector<std::string> lines;
};

// The goldens' tolerance: llvmpipe draws the same pixels on every run;
// another rasteriser may round an edge pixel or a blended channel
// differently, so a channel may differ by 3 and at most 0.5% of the
// pixels by more.
talvotest::Tolerance golden_tolerance(const Image& image);

// Four corners of a pixel rectangle as a triangle strip in twips.
std::vector<short> rect_strip(float x0, float y0, float x1, float y1);

swfplayer::matrix translation(float x_px, float y_px);
swfplayer::matrix scale_rotation(float x_px, float y_px, float scale_x, float scale_y, float degrees);

}  // namespace rendertest

#endif
