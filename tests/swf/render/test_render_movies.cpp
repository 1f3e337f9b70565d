// Movies from the project's writer (tools/swf-writer/render_movies.py),
// played by the runtime and drawn by the GLES2 handler: solid, gradient
// and bitmap fills and a line over two frames, nested masks, text in the
// device font and in outlines, and the same
// picture again after a lost GL context. The handler leaves the movie's
// background colour to its host: the target is cleared to light grey.

#include <memory>
#include <string>

#include "gles2/swfplayer_bitmap_info_ogl.h"
#include "reader/shapes/swfplayer_freetype.h"
#include "render_fixture.h"
#include "runtime/runtime_test_support.h"

using namespace swfplayer;

namespace rendertest {
namespace {

const int kStageWidth = 160;
const int kStageHeight = 120;

std::string movie_path(const std::string& name) { return std::string(RENDER_MOVIE_DIR) + "/" + name + ".swf"; }

class MovieTest : public HandlerTest {
protected:
    // Loads the movie with the handler installed (its bitmaps are the
    // handler's) and plays `frames` frames.
    void play(const std::string& name, int frames) {
        open(kStageWidth, kStageHeight);
        // Device-font text draws glyph images from FreeType, as the host's
        // manager provides them.
        m_glyphs = create_glyph_provider_freetype();
        set_glyph_provider(m_glyphs.get());
        m_host.reset(new runtimetest::movie_host());
        ASSERT_TRUE(m_host->load(movie_path(name))) << name;
        for (int i = 0; i < frames; i++) m_host->step();
    }
    Image draw(Rgba background = Rgba{200, 200, 200, 255}) {
        std::string why;
        EXPECT_TRUE(open_target(kStageWidth, kStageHeight, background, &why)) << why;
        stage_projection projection(kStageWidth, kStageHeight);
        ::testing::internal::CaptureStdout();
        m_host->get_root()->display(projection.m);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("OpenGL error"), std::string::npos) << printed;
        return read_frame();
    }
    void TearDown() override {
        // The movie's bitmaps delete their textures while the context is current.
        m_host.reset();
        set_glyph_provider(nullptr);
        m_glyphs = nullptr;
        HandlerTest::TearDown();
    }

    std::unique_ptr<runtimetest::movie_host> m_host;
    gc_ptr<glyph_provider> m_glyphs;
};

struct MovieCase {
    const char* movie;
    int frames;
    const char* golden;
};

const MovieCase kMovies[] = {
    {"fills", 1, "movie_fills.png"},
    {"fills", 2, "movie_fills_frame2.png"},
    {"masks", 1, "movie_masks.png"},
    // Device-font glyphs (alpha images of odd widths) and outline glyphs.
    {"text", 1, "movie_text.png"},
};

class MovieGoldens : public MovieTest, public ::testing::WithParamInterface<MovieCase> {};

TEST_P(MovieGoldens, MatchesGolden) {
    const MovieCase& c = GetParam();
    play(c.movie, c.frames);
    const Image frame = draw();
    EXPECT_EQ(render_handler_ogles::m_mask_level, 0);
    EXPECT_TRUE(talvotest::matchesGolden(frame, talvotest::goldenPath(c.golden), golden_tolerance(frame)));
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieGoldens, ::testing::ValuesIn(kMovies),
                         [](const ::testing::TestParamInfo<MovieCase>& info) {
                             std::string name = info.param.golden;
                             return name.substr(0, name.size() - 4);
                         });

TEST_F(MovieTest, AfterALostContextTheMovieDrawsTheSamePictureFromItsFile) {
    play("fills", 1);
    const Image before = draw();
    movie_def_impl* def = m_host->get_root()->get_movie_def();
    ASSERT_GT(def->get_bitmap_info_count(), 0);

    // The context goes: programs and textures are dropped. Bitmaps from
    // tags ask to be read again; gradients regenerate when next applied.
    m_handler->clear_shader();
    int from_tags = 0;
    for (int i = 0; i < def->get_bitmap_info_count(); i++) {
        bitmap_info* bi = def->get_bitmap_info(i);
        if (bi->get_file_pos() < 0) continue;
        from_tags++;
        EXPECT_TRUE(bi->need_reload()) << "bitmap " << i;
    }
    EXPECT_EQ(from_tags, 1);
    m_handler->reload_shader();
    def->reload(movie_path("fills").c_str());
    for (int i = 0; i < def->get_bitmap_info_count(); i++) {
        bitmap_info* bi = def->get_bitmap_info(i);
        if (bi->get_file_pos() >= 0) { EXPECT_FALSE(bi->need_reload()) << "bitmap " << i << " was read again"; }
    }

    const Image after = draw();
    for (int i = 0; i < def->get_bitmap_info_count(); i++) {
        EXPECT_FALSE(def->get_bitmap_info(i)->need_reload()) << "bitmap " << i << " is drawable again";
    }
    EXPECT_EQ(talvotest::differingPixels(before, after, talvotest::Tolerance{}), 0u);
    EXPECT_TRUE(talvotest::matchesGolden(after, talvotest::goldenPath("movie_fills.png"), golden_tolerance(after)));
}

}  // namespace
}  // namespace rendertest
