// Bitmap textures of the GLES2 handler: sizes, padding, scales and
// unpack alignments of the uploads, the pending / uploaded / dropped
// life of a bitmap, and the process-wide cache.

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>

#include "base/image.h"
#include "gles2/swfplayer_bitmap_info_ogl.h"
#include "render_fixture.h"

using namespace swfplayer;

namespace rendertest {
namespace {

using Textures = HandlerTest;

enum Kind { RGB, RGBA, ALPHA };

// One bitmap to upload and what must be found afterwards: the texture's size, the share of it that
// the picture covers, the unpack alignment left in GL, and the format.
struct UploadCase {
    Kind kind;
    int width, height;
    int texture_width, texture_height;
    float u_scale, v_scale;
    int alignment;
    int format;
};

// Builds a bitmap with all its bytes at 0x80. The source image or buffer is freed on return, so
// the bitmap must not depend on it afterwards.
gc_ptr<bitmap_info> make_bitmap(Kind kind, int width, int height) {
    switch (kind) {
        case RGB: {
            std::unique_ptr<image::rgb> im(image::create_rgb(width, height));
            // Sized by the pitch and not by width * 3, so padding at the row ends is filled too.
            std::memset(im->m_data, 0x80, static_cast<size_t>(im->m_pitch) * height);
            return render::create_bitmap_info_rgb(im.get());
        }
        case RGBA: {
            std::unique_ptr<image::rgba> im(image::create_rgba(width, height));
            std::memset(im->m_data, 0x80, static_cast<size_t>(im->m_pitch) * height);
            return render::create_bitmap_info_rgba(im.get());
        }
        case ALPHA: {
            std::vector<unsigned char> bytes(static_cast<size_t>(width) * height, 0x80);
            return render::create_bitmap_info_alpha(width, height, bytes.data());
        }
    }
    return nullptr;
}

TEST_F(Textures, UploadsPadColourToPowersOfTwoWithTheAlignmentOfTheirRows) {
    // The scales are picture size over texture size: 100 / 128 and 50 / 64 are both 0.78125, and 3
    // x 5 in 4 x 8 gives 0.75 and 0.625. The alpha case keeps 13 x 7 with scales of 1, although
    // neither side is a power of two.
    const UploadCase cases[] = {
        {RGBA, 100, 50, 128, 64, 0.78125f, 0.78125f, 8, GL_RGBA},  // pitch 400
        {RGB, 100, 50, 128, 64, 0.78125f, 0.78125f, 4, GL_RGB},    // pitch 300
        {RGBA, 64, 64, 64, 64, 1, 1, 2, GL_RGBA},                  // uploaded as it is
        {ALPHA, 13, 7, 13, 7, 1, 1, 1, GL_ALPHA},                  // rows of exactly 13 bytes
        {RGB, 2, 2, 2, 2, 1, 1, 8, GL_RGB},                        // 6-byte rows padded to 8
        {RGB, 3, 5, 4, 8, 0.75f, 0.625f, 4, GL_RGB},               // pitch 12
    };
    open(16, 16);
    for (const UploadCase& c : cases) {
        gc_ptr<bitmap_info> bi = make_bitmap(c.kind, c.width, c.height);
        bitmap_info_ogl* ogl = static_cast<bitmap_info_ogl*>(bi.get());
        // Back to GL's default, so that an alignment left by the previous case is not read as the
        // result of this one.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        ogl->layout(0);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_NE(ogl->m_texture_id, 0u) << what;
        EXPECT_EQ(ogl->m_texture_width, c.texture_width) << what;
        EXPECT_EQ(ogl->m_texture_height, c.texture_height) << what;
        EXPECT_FLOAT_EQ(ogl->m_u_scale, c.u_scale) << what;
        EXPECT_FLOAT_EQ(ogl->m_v_scale, c.v_scale) << what;
        EXPECT_EQ(alignment, c.alignment) << what;
        EXPECT_EQ(ogl->m_format, c.format) << what;
        EXPECT_EQ(bi->get_data(), nullptr) << what << ": the copy is freed after the upload";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
    }
}

// need_reload() is expected to be true only when a bitmap has neither pixels waiting nor a
// texture. The test walks one bitmap through these states, and the order of the layout() and
// clear() calls decides which one it is in.
TEST_F(Textures, ABitmapIsPendingThenUploadedThenDroppedAndTakesItsPixelsAgain) {
    open(16, 16);
    gc_ptr<bitmap_info> bi = make_bitmap(RGBA, 4, 4);
    bitmap_info_ogl* ogl = static_cast<bitmap_info_ogl*>(bi.get());
    EXPECT_FALSE(bi->need_reload()) << "pending";
    // The depth is that of the held image: 4 bytes for RGBA, and 0 once the upload has freed it.
    EXPECT_EQ(bi->get_bpp(), 4);
    EXPECT_NE(bi->get_data(), nullptr);
    ogl->layout(0);
    EXPECT_FALSE(bi->need_reload()) << "uploaded";
    EXPECT_EQ(bi->get_bpp(), 0);
    const unsigned int texture = ogl->m_texture_id;

    // New pixels for an uploaded bitmap change its size, not its texture.
    render::update_bitmap_info(bi.get(), image::create_rgba(8, 2));
    EXPECT_EQ(bi->get_width(), 8);
    EXPECT_EQ(bi->get_height(), 2);
    // A bitmap that has a texture is not uploaded again. The 8 x 2 pixels go on waiting, and
    // m_texture_width stays 4 while get_width() already says 8.
    ogl->layout(0);
    EXPECT_EQ(ogl->m_texture_id, texture);
    EXPECT_EQ(ogl->m_texture_width, 4);

    // Dropped with the context: the pending image still waits, so no reload.
    ogl->clear();
    EXPECT_FALSE(bi->need_reload());
    // With the texture gone, this call uploads the waiting 8 x 2 image and uses it up, so the next
    // clear() leaves nothing to upload from.
    ogl->layout(0);
    EXPECT_EQ(ogl->m_texture_width, 8);
    ogl->clear();
    EXPECT_TRUE(bi->need_reload()) << "dropped";

    // An empty bitmap starts in the state the dropped one ended in: no pixels and no texture.
    gc_ptr<bitmap_info> empty = render::create_bitmap_info_empty();
    EXPECT_TRUE(empty->need_reload());
    EXPECT_EQ(empty->get_width(), 0);
    EXPECT_EQ(empty->get_file_pos(), -1);
    EXPECT_EQ(empty->get_tag_type(), -1);
}

TEST_F(Textures, TheCacheListsBitmapsInOrderAndForgetsDestroyedOnes) {
    open(16, 16);
    // The cache is shared by the whole process and may already hold entries, so sizes and indexes
    // are counted from here.
    const int before = _bitmap_info_cache.size();
    gc_ptr<bitmap_info> a = make_bitmap(RGB, 2, 2);
    gc_ptr<bitmap_info> b = make_bitmap(ALPHA, 3, 3);
    gc_ptr<bitmap_info> c = make_bitmap(RGBA, 2, 2);
    ASSERT_EQ(_bitmap_info_cache.size(), before + 3);
    // Releasing the only reference destroys the bitmap. The later ones move down one place and
    // keep their order: b goes from before + 1 to before.
    a = nullptr;
    ASSERT_EQ(_bitmap_info_cache.size(), before + 2);
    EXPECT_EQ(_bitmap_info_cache.get(before), b.get());
    EXPECT_EQ(_bitmap_info_cache.get(before + 1), c.get());
    bitmap_info_ogl stranger;  // listed by its constructor, then taken out by hand
    _bitmap_info_cache.remove(&stranger);
    // Removing an entry that is no longer listed must change nothing, neither the size nor the
    // places of b and c.
    _bitmap_info_cache.remove(&stranger);
    EXPECT_EQ(_bitmap_info_cache.size(), before + 2);
    EXPECT_EQ(_bitmap_info_cache.get(before + 1), c.get());
}

TEST_F(Textures, ADegenerateGlyphImageIsRefusedWithoutAnAbort) {
    open(16, 16);
    player_log log;
    // The refusal still returns a bitmap, of width 0 and without pixels, so the pointer can be
    // used below without a null check.
    gc_ptr<bitmap_info> none = render::create_bitmap_info_alpha(0, 5, nullptr);
    EXPECT_EQ(none->get_width(), 0);
    EXPECT_TRUE(none->need_reload());
    EXPECT_TRUE(log.contains("refused"));
}

TEST_F(Textures, AnEtcBitmapTakesOverThePayloadAndDrawsItsAlphaPlaneFromUnitOne) {
    open(16, 16);
    std::unique_ptr<image::etc> im(image::create_etc(4, 4));
    // One block of 8 bytes covers 4 x 4 pixels, here the whole image.
    unsigned char block[8] = {0};
    im->set_pixel(block, 8, 4, 4);
    im->m_alpha = image::create_alpha(4, 4);
    std::memset(im->m_alpha->m_data, 0x40, 16);
    const int cached = _bitmap_info_cache.size();
    gc_ptr<bitmap_info> bi = render::create_bitmap_info_etc(im.get());
    EXPECT_EQ(_bitmap_info_cache.size(), cached) << "not listed";
    // The payload is moved, not copied. The source must end up with null pointers, or its
    // destructor would free what the bitmap now owns.
    EXPECT_EQ(im->m_data, nullptr);
    EXPECT_EQ(im->m_alpha, nullptr);
    EXPECT_EQ(im->m_data_size, 0);
    bitmap_info_ogl* ogl = static_cast<bitmap_info_ogl*>(bi.get());
    stage_projection projection(16, 16);
    begin(projection.m);
    render::set_matrix(matrix());
    render::fill_style_bitmap(0, bi.get(), matrix(), render_handler::WRAP_CLAMP, render_handler::BLEND_NORMAL);
    const std::vector<short> quad = rect_strip(0, 0, 16, 16);
    // No layout() is called by hand in this test, so the fill and the draw have to upload both the
    // colour and the alpha texture themselves.
    render::draw_mesh_strip(quad.data(), 4);
    // Starts at -1 so that a query that writes nothing cannot pass for an answer.
    GLint has_alpha = -1;
    glGetUniformiv(render_handler_ogles::m_TextureProgram, render_handler_ogles::uHasAlphaTexture, &has_alpha);
    render::end_display();
    EXPECT_NE(ogl->m_texture_id, 0u);
    EXPECT_NE(ogl->m_alpha_texture_id, 0u);
    EXPECT_EQ(ogl->m_format, GL_RGB);
    EXPECT_EQ(has_alpha, 1);
}

}  // namespace
}  // namespace rendertest
