// The GLES2 handler's state as GL sees it after facade calls: uniforms,
// line widths, stencil state of nested masks, programs after a lost
// context, shaders that fail, glyph alpha at odd widths against a
// reference sampling, and error reports.

#include <GLES2/gl2.h>

#include <cmath>
#include <memory>

#include "base/image.h"
#include "gles2/swfplayer_bitmap_info_ogl.h"
#include "reader/swfplayer_render_recording.h"
#include "render_fixture.h"

using namespace swfplayer;

namespace rendertest {
namespace {

namespace r = swfplayer::render;

// GL writes as many floats as the uniform's type holds and is not told the size of the buffer, so
// count must match the type: 4 for a vec4, 9 for a mat3, 16 for a mat4.
std::vector<float> uniform(unsigned int program, int location, int count) {
    std::vector<float> v(static_cast<size_t>(count));
    glGetUniformfv(program, location, v.data());
    return v;
}

// Covers a width x height pixel stage with one solid strip. It resets the matrix and takes over
// fill style 0, so a bitmap fill has to be set again afterwards. The colour transform is left
// alone: the colour goes through whatever the caller set last.
void fill_stage(int width, int height, rgba colour) {
    r::set_matrix(matrix());
    r::fill_style_color(0, colour);
    const std::vector<short> v = rect_strip(0, 0, static_cast<float>(width), static_cast<float>(height));
    r::draw_mesh_strip(v.data(), 4);
}

cxform transform_of(float rm, float gm, float bm, float am, float ra, float ga, float ba, float aa) {
    cxform c;
    const float mult[4] = {rm, gm, bm, am};
    const float add[4] = {ra, ga, ba, aa};
    for (int i = 0; i < 4; i++) {
        c.m[i][0] = mult[i];
        c.m[i][1] = add[i];
    }
    return c;
}

using Units = HandlerTest;

struct LineCase {
    float width_twips;
    float scale;
    float content_scale;
    float expected;
};

TEST_F(Units, LineWidthsFollowTheMatrixAndTheContentScaleAndNeverDropBelowOne) {
    // request = width x (|x scale| + |y scale|) / 2 / 20 x content scale,
    // truncated to whole pixels, at least 1.
    const LineCase cases[] = {
        {10, 1, 1, 1},  // half a pixel
        {58, 1, 1, 2},  // 2.9 pixels
        {60, 1, 1, 3},  // 3 pixels
        {20, 2, 1, 2},  // 1 pixel scaled by 2
        {20, 1, 2, 2},  // 1 pixel at content scale 2
        {0, 1, 1, 1},   // hairline
    };
    open(32, 32);
    stage_projection projection(32, 32);
    for (const LineCase& c : cases) {
        // Set anew for every case, because the scale stays on the handler from one case to the
        // next.
        m_handler->set_ccScale(c.content_scale);
        begin(projection.m);
        r::set_cxform(cxform());
        r::set_matrix(scale_rotation(0, 0, c.scale, c.scale, 0));
        r::line_style_color(rgba(255, 255, 255, 255));
        r::line_style_width(c.width_twips);
        // In twips: from pixel (1, 1) to (10, 10), or to (20, 20) at scale 2, which still lies
        // inside the stage.
        const short line[4] = {20, 20, 200, 200};
        r::draw_line_strip(line, 2);
        r::end_display();
        GLfloat width = 0;
        // GL returns the width that was requested, not the one it clamps to its supported range,
        // so 2 and 3 can be checked even where only 1 pixel lines are rasterised.
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, c.expected) << c.width_twips << " twips at scale " << c.scale << " x " << c.content_scale;
    }
}

TEST_F(Units, NestedMasksKeepTheOuterLevelAndTheOutermostEndClearsTheStencil) {
    open(32, 32);
    stage_projection projection(32, 32);
    begin(projection.m);
    r::set_cxform(cxform());
    // The second mask is submitted while the first is still in force, so each pass has to raise
    // the level by one instead of starting over.
    for (int level = 1; level <= 2; level++) {
        r::begin_submit_mask();
        fill_stage(32, 32, rgba(9, 9, 9, 255));
        r::end_submit_mask();
        EXPECT_EQ(render_handler_ogles::m_mask_level, level);
    }
    // Ends only the inner mask. Drawing must then be limited to pixels whose stencil value equals
    // the outer level, 1.
    r::disable_mask();
    // Neither start value can satisfy the checks below, so a query that writes nothing fails the
    // test.
    GLint ref = -1, func = 0;
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(ref, 1);
    EXPECT_EQ(func, GL_EQUAL);
    r::disable_mask();
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(render_handler_ogles::m_mask_level, 0);
    EXPECT_EQ(render_handler_ogles::s_mask_level, 0);
    // The stencil is back to 0 everywhere: a test for 0 passes on every pixel.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    // Green lands only where the stencil holds 0; a value left over from either mask would keep
    // the background colour at that pixel.
    fill_stage(32, 32, rgba(0, 255, 0, 255));
    glDisable(GL_STENCIL_TEST);
    r::end_display();
    EXPECT_EQ(pixel_at(1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel_at(30, 30), (Rgba{0, 255, 0, 255}));
}

TEST_F(Units, ColourUniformsCarryTheTransformMaskWhiteAndTheBitmapPasses) {
    open(16, 16);
    stage_projection projection(16, 16);
    begin(projection.m);
    // A solid colour arrives transformed and clamped.
    r::set_cxform(transform_of(2, 0.5f, 1, 1, 0, 0, -300, 0));
    // Worked through per channel: 200 x 2 = 400 is clamped to 1, 200 x 0.5 = 100 becomes 100/255,
    // 200 - 300 = -100 is clamped to 0, and alpha 255 stays 1.
    fill_stage(16, 16, rgba(200, 200, 200, 255));
    // A program keeps its uniform values after the draw, so this reads what the last fill
    // uploaded.
    std::vector<float> c = uniform(render_handler_ogles::m_ColorProgram, render_handler_ogles::uColorSlot, 4);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 100 / 255.0f);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    // While a mask is submitted colours are white.
    r::set_cxform(cxform());
    r::begin_submit_mask();
    // The alpha of 40 matters as well: white here means all four components are 1, so a faint fill
    // marks the mask as fully as an opaque one.
    fill_stage(16, 16, rgba(10, 20, 30, 40));
    c = uniform(render_handler_ogles::m_ColorProgram, render_handler_ogles::uColorSlot, 4);
    EXPECT_EQ(c, (std::vector<float>{1, 1, 1, 1}));
    r::end_submit_mask();
    r::disable_mask();
    // A bitmap without a transform: switch 0. One with multipliers over 1:
    // clamped to 1 before the upload, switch 1.
    std::unique_ptr<image::rgba> im(image::create_rgba(2, 2));
    gc_ptr<bitmap_info> bi = r::create_bitmap_info_rgba(im.get());
    const std::vector<short> quad = rect_strip(0, 0, 16, 16);
    r::fill_style_bitmap(0, bi.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    r::draw_mesh_strip(quad.data(), 4);
    // The nine floats hold four multipliers, then four offsets, then the switch at index 8.
    c = uniform(render_handler_ogles::m_TextureProgram, render_handler_ogles::uTextureCxform, 9);
    EXPECT_EQ(c[8], 0.0f);
    // Red's multiplier 3 and alpha's 1.5 are over the limit. Offsets are scaled by 1/255 and
    // limited too: 51 becomes 0.2, while -510 gives -2 and is uploaded as -1.
    r::set_cxform(transform_of(3, 0.5f, 1, 1.5f, 51, 0, 0, -510));
    r::fill_style_bitmap(0, bi.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    r::draw_mesh_strip(quad.data(), 4);
    c = uniform(render_handler_ogles::m_TextureProgram, render_handler_ogles::uTextureCxform, 9);
    const std::vector<float> expected = {1, 0.5f, 1, 1, 51 / 255.0f, 0, 0, -1, 1};
    for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(c[i], expected[i]) << "element " << i;
    r::end_display();
}

TEST_F(Units, WithoutAMatrixTheProjectionFlipsDepthOnly) {
    open(16, 16);
    // The null matrix is the case under test. The stage bounds, 320 twips for 16 pixels, are
    // passed as usual but must not show up in the projection.
    r::begin_display(nullptr, rgba(), 0, 0, 16, 16, 0, 320, 0, 320);
    fill_stage(16, 16, rgba(255, 0, 0, 255));
    const std::vector<float> p =
        uniform(render_handler_ogles::m_ColorProgram, render_handler_ogles::projectionUniformC, 16);
    r::end_display();
    // An identity matrix apart from the third diagonal element, -1: x and y pass through unchanged
    // and z changes sign.
    EXPECT_EQ(p, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}));
}

TEST_F(Units, StencilHitTestsAnswerNoAndAnEmptyVideoFrameMakesNoTexture) {
    open(16, 16);
    rect one;
    one.x_max = one.y_max = 20;
    EXPECT_FALSE(r::test_stencil_buffer(one, 1));
    const matrix m;
    r::draw_video(nullptr, 0, 8, &m, &one, rgba());
    // GL never hands out 0 as a texture name, so a 0 here means that no texture was created for
    // the frame.
    EXPECT_EQ(m_video_texture, 0u);
}

// The order is what a host has to follow: clear_shader forgets programs and textures,
// reload_shader brings back only the programs, and a bitmap can be drawn again once
// update_bitmap_info has given it pixels.
TEST_F(Units, AfterALostContextTheProgramsAreRebuiltAndBitmapsUploadAgain) {
    open(16, 16);
    stage_projection projection(16, 16);
    std::unique_ptr<image::rgba> im(image::create_rgba(2, 2));
    for (int i = 0; i < 16; i++) im->m_data[i] = (i % 4 == 1 || i % 4 == 3) ? 255 : 0;  // opaque green
    gc_ptr<bitmap_info> bi = r::create_bitmap_info_rgba(im.get());
    // The downcast holds because the bitmap was made through the facade while the GLES2 handler
    // was installed.
    bitmap_info_ogl* ogl = static_cast<bitmap_info_ogl*>(bi.get());
    const std::vector<short> quad = rect_strip(0, 0, 16, 16);
    begin(projection.m);
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    r::fill_style_bitmap(0, bi.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    r::draw_mesh_strip(quad.data(), 4);
    r::end_display();
    EXPECT_NE(ogl->m_texture_id, 0u);
    EXPECT_FALSE(bi->need_reload());

    const unsigned int old_program = render_handler_ogles::m_ColorProgram;
    // Has to exist before clear_shader runs, since it is searched for the messages of both the
    // clearing and the reload.
    player_log log;
    m_handler->clear_shader();
    EXPECT_TRUE(log.contains("[clear_shader number is"));
    EXPECT_FALSE(render_handler_ogles_can_draw());
    // The bitmap itself outlives the context: only its texture id is reset, and need_reload tells
    // the owner to supply the pixels again.
    EXPECT_EQ(ogl->m_texture_id, 0u);
    EXPECT_TRUE(bi->need_reload());
    m_handler->reload_shader();
    EXPECT_TRUE(render_handler_ogles_can_draw());
    EXPECT_TRUE(log.contains("reload_shader[m_ColorProgram="));
    // The movie hands the pixels back; the next frame binds the new programs.
    std::unique_ptr<image::rgba> again(image::create_rgba(2, 2));
    std::memcpy(again->m_data, im->m_data, 16);
    // release() gives up the test's ownership of this image, while im stays with the test as the
    // source of the copy.
    r::update_bitmap_info(bi.get(), again.release());
    open(16, 16, Rgba{0, 0, 0, 255});
    begin(projection.m);
    // Red goes under the bitmap so that the final pixel tells the failures apart: black means
    // nothing was drawn, red that only the solid fill worked, green that both did.
    fill_stage(16, 16, rgba(255, 0, 0, 255));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Compared with the handler's present id rather than checked for a changed number, because GL
    // may give a new program the name of a deleted one.
    EXPECT_EQ(static_cast<unsigned int>(current), render_handler_ogles::m_ColorProgram);
    (void)old_program;
    r::fill_style_bitmap(0, bi.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    r::draw_mesh_strip(quad.data(), 4);
    r::end_display();
    EXPECT_EQ(pixel_at(8, 8), (Rgba{0, 255, 0, 255}));
}

TEST_F(Units, AShaderThatDoesNotCompileIsLoggedAndDrawingStaysOff) {
    // The source is a static pointer shared by all handlers. It is put back right after open() has
    // compiled the broken text, so that the reload below and later tests get the working shader.
    const char* good = render_handler_ogles::ColorFragmentShader;
    player_log log;
    {
        // The programs of earlier tests are gone with their handlers.
        render_handler_ogles::ColorFragmentShader = "void main(void) { gl_FragColor = no_such_thing; }";
        open(16, 16, Rgba{0, 0, 255, 255});
        render_handler_ogles::ColorFragmentShader = good;
    }
    EXPECT_FALSE(render_handler_ogles_can_draw());
    EXPECT_TRUE(log.contains("no_such_thing")) << "the compiler's info log reaches the player log";
    stage_projection projection(16, 16);
    begin(projection.m);
    // Without programs the fill and the mask calls must all return without drawing; the blue
    // background shows that they did.
    fill_stage(16, 16, rgba(255, 0, 0, 255));
    r::begin_submit_mask();
    r::end_submit_mask();
    r::disable_mask();
    r::end_display();
    EXPECT_EQ(pixel_at(8, 8), (Rgba{0, 0, 255, 255}));
    // A later reload with good sources draws again.
    m_handler->reload_shader();
    // An assertion, because the pixel check that follows means nothing if the programs are still
    // missing.
    ASSERT_TRUE(render_handler_ogles_can_draw());
    begin(projection.m);
    fill_stage(16, 16, rgba(255, 0, 0, 255));
    r::end_display();
    EXPECT_EQ(pixel_at(8, 8), (Rgba{255, 0, 0, 255}));
}

TEST_F(Units, AGLErrorIsPrintedWithTheOperationAndDrawingGoesOn) {
    open(16, 16);
    stage_projection projection(16, 16);
    begin(projection.m);
    glEnable(0x0DE1);  // a fixed-function enable ES 2 does not know: GL_INVALID_ENUM
    ::testing::internal::CaptureStdout();
    // The bad enable only sets GL's error flag, which stays until glGetError reads it. It
    // therefore surfaces at the first check inside this fill, and the capture has to span nothing
    // else.
    fill_stage(16, 16, rgba(255, 0, 0, 255));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    r::end_display();
    // Read by the first check after the program switch: the projection's.
    EXPECT_NE(printed.find("OpenGL error 0x0500 in ApplyOrtho "), std::string::npos) << printed;
    EXPECT_EQ(pixel_at(8, 8), (Rgba{255, 0, 0, 255}));
}

TEST_F(Units, ABitmapFromAnotherHandlerDrawsNothing) {
    open(16, 16, Rgba{0, 0, 255, 255});
    stage_projection projection(16, 16);
    // Never installed as the active handler; it only serves to make a bitmap that is not a
    // bitmap_info_ogl.
    recording_render_handler other;
    std::unique_ptr<image::rgba> im(image::create_rgba(2, 2));
    gc_ptr<bitmap_info> foreign = other.create_bitmap_info_rgba(im.get());
    begin(projection.m);
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    r::fill_style_bitmap(0, foreign.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    const std::vector<short> quad = rect_strip(0, 0, 16, 16);
    // Tries the foreign bitmap as a fill style; the draw_bitmap call after it takes the other way
    // in. The blue background must survive both.
    r::draw_mesh_strip(quad.data(), 4);
    r::draw_bitmap(matrix(), foreign.get(), rect(), rect(), rgba());
    r::end_display();
    EXPECT_EQ(pixel_at(8, 8), (Rgba{0, 0, 255, 255}));
}

// Glyph images at odd widths: each row of an alpha image is exactly its
// width, so a 3, 5 or 7 pixel row must not be read at the 8-byte
// alignment a padded colour upload left behind.

struct GlyphPlacement {
    // Width is in texels, x is the left edge of the quad in pixels. With quads 24 pixels wide, 8,
    // 40 and 72 leave gaps of 8 pixels between glyphs.
    int width;
    int x;
};

const int kGlyphHeight = 6;
const int kQuadWidth = 24;
const int kQuadHeight = 48;
const int kQuadTop = 8;

// Adding width keeps the left operand of % from going negative. With width 5 and y = 6 the row
// shifts by 1: x = 0 gives d = 4 (0.1), x = 1 gives d = 0 (1.0) and x = 2 gives d = 1 (0.6).
float glyph_alpha(int width, int x, int y) {
    // A diagonal, two texels thick, with a faint background: any shift of a
    // row moves the ink.
    const int d = (x - y % width + width) % width;
    return d == 0 ? 1.0f : d == 1 ? 0.6f : 0.1f;
}

// The reference for the texture filter. s and t count from texel centres, so 0 is the centre of
// the first texel; s = 1.25 mixes three quarters of texel 1 with a quarter of texel 2. They must
// lie within 0 and the last texel's index.
float bilinear(int width, float s, float t) {
    const int x0 = static_cast<int>(std::floor(s));
    const int y0 = static_cast<int>(std::floor(t));
    // At the last column or row the neighbour is the texel itself, which matches clamping to the
    // edge.
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, kGlyphHeight - 1);
    const float fx = s - x0;
    const float fy = t - y0;
    const float top = glyph_alpha(width, x0, y0) * (1 - fx) + glyph_alpha(width, x1, y0) * fx;
    const float bottom = glyph_alpha(width, x0, y1) * (1 - fx) + glyph_alpha(width, x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

TEST_F(Units, GlyphAlphaAtOddWidthsMatchesAReferenceSamplingAndItsGolden) {
    const GlyphPlacement glyphs[] = {{3, 8}, {5, 40}, {7, 72}};
    open(104, 64, Rgba{40, 40, 40, 255});
    stage_projection projection(104, 64);
    begin(projection.m);
    r::set_cxform(cxform());
    r::set_matrix(matrix());
    // A padded colour picture first: its upload leaves an 8-byte alignment.
    std::unique_ptr<image::rgba> padded(image::create_rgba(100, 50));
    // The pitch, not width x 4, gives the size to clear, because rows may be padded.
    std::memset(padded->m_data, 0, static_cast<size_t>(padded->m_pitch) * 50);
    gc_ptr<bitmap_info> colour = r::create_bitmap_info_rgba(padded.get());
    r::fill_style_bitmap(0, colour.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    const std::vector<short> dot = rect_strip(0, 0, 1, 1);
    r::draw_mesh_strip(dot.data(), 4);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rest of the test depends on this state: from any other alignment the glyph uploads could
    // succeed without setting their own.
    ASSERT_EQ(alignment, 8);

    // Holds a reference to each glyph until the frame has been read; the loop's own reference ends
    // with each pass.
    std::vector<gc_ptr<bitmap_info>> keep;
    for (const GlyphPlacement& g : glyphs) {
        // Rows are packed without padding. For width 5 the second row starts at byte 5, but an
        // upload at 8-byte alignment would look for it at byte 8 and shear the diagonal.
        std::vector<unsigned char> bytes(static_cast<size_t>(g.width) * kGlyphHeight);
        for (int y = 0; y < kGlyphHeight; y++) {
            for (int x = 0; x < g.width; x++) {
                bytes[static_cast<size_t>(y * g.width + x)] =
                    static_cast<unsigned char>(std::lround(glyph_alpha(g.width, x, y) * 255));
            }
        }
        gc_ptr<bitmap_info> bi = r::create_bitmap_info_alpha(g.width, kGlyphHeight, bytes.data());
        keep.push_back(bi);
        rect corners;
        // Corners are in twips, 20 to a pixel: x = 8 gives 160 to 640.
        corners.x_min = g.x * 20.0f;
        corners.x_max = (g.x + kQuadWidth) * 20.0f;
        corners.y_min = kQuadTop * 20.0f;
        corners.y_max = (kQuadTop + kQuadHeight) * 20.0f;
        rect uv;
        uv.x_max = uv.y_max = 1;
        r::draw_bitmap(matrix(), bi.get(), corners, uv, rgba(255, 255, 0, 255));
    }
    r::end_display();
    const Image frame = read_frame();

    // The quad maps its corners onto the corner texels' centres; yellow
    // at the sampled alpha over the grey, premultiplied.
    for (const GlyphPlacement& g : glyphs) {
        int wrong = 0;
        for (int j = 0; j < kQuadHeight; j++) {
            for (int i = 0; i < kQuadWidth; i++) {
                // Samples at the pixel's centre. For width 3, i = 0 gives 0.04 and i = 23 gives
                // 1.96, so the quad spans texel centres 0 to 2 and never reaches the outer half
                // texels.
                const float s = (i + 0.5f) / kQuadWidth * (g.width - 1);
                const float t = (j + 0.5f) / kQuadHeight * (kGlyphHeight - 1);
                const float a = bilinear(g.width, s, t);
                const Rgba p = frame.at(g.x + i, kQuadTop + j);
                // Yellow has red 255 and blue 0, so alpha 0.6 over grey 40 gives red 153 + 16 =
                // 169 and blue 16.
                const int red = static_cast<int>(std::lround(255 * a + 40 * (1 - a)));
                const int blue = static_cast<int>(std::lround(40 * (1 - a)));
                // The margin of 6 leaves room for 8-bit rounding and filter precision. Ink moved
                // by a row shift misses by far more: alpha 1.0 against 0.1 changes red by about
                // 190.
                if (std::abs(p.r - red) > 6 || std::abs(p.b - blue) > 6) wrong++;
            }
        }
        EXPECT_EQ(wrong, 0) << "glyph " << g.width << " pixels wide";
    }
    EXPECT_TRUE(
        talvotest::matchesGolden(frame, talvotest::goldenPath("handler_glyph_alpha.png"), golden_tolerance(frame)));
}

}  // namespace
}  // namespace rendertest
