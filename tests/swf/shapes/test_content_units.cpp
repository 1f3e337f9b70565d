// Fonts, device glyphs, sound tags and the ADPCM expander: the glyph
// lookup with and without a provider, FreeType images and their cache,
// the sound loaders with a recording sound handler, the expander's
// vectors and its agreement with ffmpeg's adpcm_swf decoder.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/SDKSettings.h"
#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "reader/shapes/swfplayer_font.h"
#include "reader/shapes/swfplayer_freetype.h"
#include "reader/shapes/swfplayer_morph2.h"
#include "reader/shapes/swfplayer_sound.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render_recording.h"
#include "reader_test_support.h"
#include "script/swfplayer_stream.h"

using namespace swfplayer;

namespace {

std::string shape_dir() { return std::string(TALVO_TEST_DIR) + "/shapes"; }

// Bits most significant first, as SWF data holds them.
struct bit_writer {
    std::string out;
    int acc = 0;
    int n = 0;
    bit_writer& ub(int bits, unsigned int v) {
        for (int i = bits - 1; i >= 0; i--) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++n == 8) {
                out += static_cast<char>(acc);
                acc = n = 0;
            }
        }
        return *this;
    }
    bit_writer& sb(int bits, int v) { return ub(bits, static_cast<unsigned int>(v) & ((1u << bits) - 1)); }
    std::string bytes() const { return n ? out + static_cast<char>(acc << (8 - n)) : out; }
};

std::vector<short> expand(const std::string& data, int samples, bool stereo) {
    tu_file file(tu_file::memory_buffer, static_cast<int>(data.size()), data.data());
    stream in(&file);
    std::vector<short> out(static_cast<size_t>(samples) * (stereo ? 2 : 1));
    adpcm_expand(out.data(), &in, samples, stereo);
    return out;
}

TEST(ContentAdpcm, ExpanderVectors) {
    // 4097 mono samples: a packet of 4096 (header + 4095 codes), then a header alone.
    bit_writer two;
    two.ub(2, 0).sb(16, 100).ub(6, 0);
    for (int i = 0; i < 4095; i++) two.ub(2, 0);
    two.sb(16, -7).ub(6, 5);
    const std::vector<short> a = expand(two.bytes(), 4097, false);
    EXPECT_EQ(100, a[0]);
    EXPECT_EQ(-7, a[4096]);
    // Code 0 of 2 bits adds (1 * 7) >> 1 = 3 at index 0 and stays at index 0.
    EXPECT_EQ(103, a[1]);
    EXPECT_EQ(106, a[2]);

    // A stereo packet of one sample is its two header samples.
    bit_writer st;
    st.ub(2, 2).sb(16, 1234).ub(6, 0).sb(16, -4321).ub(6, 0);
    EXPECT_EQ((std::vector<short>{1234, -4321}), expand(st.bytes(), 1, true));

    // 5 bits, code 0x1F at index 88 from 0: delta (31 * 32767) >> 4 = 63486,
    // clamped to -32768; the index stays 88 (88 + 16 limited).
    int sample = 0;
    int index = 88;
    adpcm_decode_code(0x1F, 5, &sample, &index);
    EXPECT_EQ(-32768, sample);
    EXPECT_EQ(88, index);
    // Index 0 is the floor: 2-bit code 2 (sign, magnitude 0) at index 0
    // subtracts 7 >> 1 = 3 and stays at 0.
    sample = 0;
    index = 0;
    adpcm_decode_code(2, 2, &sample, &index);
    EXPECT_EQ(-3, sample);
    EXPECT_EQ(0, index);

    // The delta is one multiplication: 4-bit code 7 at index 0 adds
    // (15 * 7) >> 3 = 13 (the bitwise sum of the reference decoder gives 11).
    bit_writer four;
    four.ub(2, 2).sb(16, 0).ub(6, 0).ub(4, 7);
    EXPECT_EQ(13, expand(four.bytes(), 2, false)[1]);
}

// A sound handler that records what the loaders hand it.
struct recording_sound_handler : sound_handler {
    struct sound {
        std::vector<unsigned char> data;
        int samples;
        int format;
        int rate;
        bool stereo;
    };
    std::vector<sound> sounds;
    std::vector<std::string> calls;
    int create_sound(void* data, int bytes, int samples, format_type format, int rate, bool stereo,
                     movie_definition_sub*) override {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        sounds.push_back({std::vector<unsigned char>(p, p + (p ? bytes : 0)), samples, format, rate, stereo});
        return static_cast<int>(sounds.size());
    }
    void append_sound(int handle, void* data, int bytes) override {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        sounds[handle - 1].data.insert(sounds[handle - 1].data.end(), p, p + bytes);
    }
    void play_sound(as_object*, int handle, int loops, int type, int start, int end) override {
        calls.push_back("play " + std::to_string(handle) + " " + std::to_string(loops) + " " + std::to_string(type) +
                        " " + std::to_string(start) + " " + std::to_string(end));
    }
    void stop_sound(int handle) override { calls.push_back("stop " + std::to_string(handle)); }
    void delete_sound(int handle) override { calls.push_back("delete " + std::to_string(handle)); }
    int get_data_size(int handle) override { return static_cast<int>(sounds[handle - 1].data.size()); }
};

class ContentSound : public ::testing::Test {
protected:
    void SetUp() override { set_sound_handler(&handler); }
    void TearDown() override { set_sound_handler(nullptr); }
    gc_ptr<movie_definition> load(const std::string& name, const std::string& folder = "/shapes/fixtures/") {
        return env.load_bytes(readertest::read_file(std::string(TALVO_TEST_DIR) + folder + name), name);
    }
    recording_sound_handler handler;
    readertest::reader_env env;
};

TEST_F(ContentSound, LoadersHandTheHandlerTheirSounds) {
    gc_ptr<movie_definition> movie = load("sound-tags.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_TRUE(def);
    // ADPCM expands to 16-bit samples (format 7); 16-bit uncompressed
    // becomes 7, 8-bit stays 3, format 0 passes unchanged; then the stream.
    ASSERT_EQ(5u, handler.sounds.size());
    const int formats[][4] = {{7, 4097, 11025, 0}, {7, 8, 22050, 0}, {3, 8, 44100, 1}, {0, 8, 5512, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(formats[i][0], handler.sounds[i].format) << i;
        EXPECT_EQ(formats[i][1], handler.sounds[i].samples) << i;
        EXPECT_EQ(formats[i][2], handler.sounds[i].rate) << i;
        EXPECT_EQ(formats[i][3] != 0, handler.sounds[i].stereo) << i;
    }
    EXPECT_EQ(4097u * 2, handler.sounds[0].data.size());
    EXPECT_EQ(16u, handler.sounds[1].data.size());
    for (int id = 1; id <= 4; id++) EXPECT_TRUE(def->get_sound_sample(id)) << id;
    EXPECT_FALSE(def->get_sound_sample(9));

    // Frame 0: two StartSounds (the undefined id made none), then the first block.
    const array<execute_tag*>* frame0 = def->get_playlist(0);
    ASSERT_TRUE(frame0);
    ASSERT_EQ(3, frame0->size());
    const start_sound_tag* play = dynamic_cast<const start_sound_tag*>((*frame0)[0]);
    const start_sound_tag* stop = dynamic_cast<const start_sound_tag*>((*frame0)[1]);
    ASSERT_TRUE(play && stop);
    EXPECT_FALSE(play->m_stop_playback);
    EXPECT_TRUE(stop->m_stop_playback);
    EXPECT_EQ(3, stop->m_loop_count);
    ASSERT_EQ(1, stop->m_envelopes.size());
    EXPECT_EQ(20, stop->m_envelopes[0].m_level0);
    (*frame0)[0]->execute(nullptr);
    (*frame0)[1]->execute(nullptr);
    EXPECT_EQ((std::vector<std::string>{"play 1 0 1 -1 -1", "stop 2"}), handler.calls);

    // Stream blocks in frames 0, 1, 2 form a segment that ends at 20 bytes;
    // the block in frame 4 (after a frame without one) starts a new one.
    auto block = [&](int frame) {
        const array<execute_tag*>* tags = def->get_playlist(frame);
        return tags && tags->size() ? dynamic_cast<stream_sound_tag*>((*tags)[tags->size() - 1]) : nullptr;
    };
    ASSERT_TRUE(block(0) && block(1) && block(2) && block(4));
    EXPECT_EQ(20, block(0)->m_segment_end);
    EXPECT_EQ(-1, block(1)->m_segment_end);
    EXPECT_EQ(8, block(1)->m_start);
    EXPECT_EQ(28, block(4)->m_segment_end);
    EXPECT_EQ(20, block(4)->m_start);
    EXPECT_EQ(28u, handler.sounds[4].data.size());
}

TEST_F(ContentSound, AgreesWithFfmpegsDecoder) {
    // Each DefineSound of the fixture is one packet of ffmpeg's encoder;
    // the .raw files are ffmpeg's decoding of the same packets. The two
    // decoders differ only where the single-multiplication delta and the
    // bitwise sum disagree; each packet restarts both from its header, so
    // the difference stays bounded. Tolerance: every sample within 64 of
    // ffmpeg's (0.2 % of full scale), rms within 32 (measured: mono max 31,
    // rms 11.2; stereo max 59, rms 22.4).
    for (const char* name : {"adpcm-ffmpeg-1", "adpcm-ffmpeg-2"}) {
        handler.sounds.clear();
        gc_ptr<movie_definition> movie = load(std::string(name) + ".swf", "/shapes/adpcm/");
        ASSERT_TRUE(movie.get()) << name;
        std::vector<short> ours;
        for (const auto& s : handler.sounds) {
            const short* p = reinterpret_cast<const short*>(s.data.data());
            ours.insert(ours.end(), p, p + s.data.size() / 2);
        }
        const std::string raw = readertest::read_file(shape_dir() + "/adpcm/" + name + ".raw");
        ASSERT_EQ(raw.size(), ours.size() * 2) << name;
        const short* ref = reinterpret_cast<const short*>(raw.data());
        int max_diff = 0;
        double sum_sq = 0;
        for (size_t i = 0; i < ours.size(); i++) {
            const int d = std::abs(ours[i] - ref[i]);
            max_diff = std::max(max_diff, d);
            sum_sq += static_cast<double>(d) * d;
        }
        const double rms = std::sqrt(sum_sq / static_cast<double>(ours.size()));
        RecordProperty(std::string(name) + "_max_diff", max_diff);
        std::printf("%s: %zu samples, max difference %d, rms %.2f\n", name, ours.size(), max_diff, rms);
        EXPECT_LE(max_diff, 64) << name;
        EXPECT_LE(rms, 32.0) << name;
    }
}

TEST_F(ContentSound, WithoutAHandlerNothingIsRegistered) {
    set_sound_handler(nullptr);
    gc_ptr<movie_definition> movie = load("sound-tags.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_TRUE(def);
    EXPECT_FALSE(def->get_sound_sample(1));
    EXPECT_EQ(0, def->get_playlist(0)->size());
    EXPECT_TRUE(handler.sounds.empty());
}

// Device glyphs

class ContentGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        provider = create_glyph_provider_freetype();
        ASSERT_TRUE(provider.get());
        set_render_handler(&render);
    }
    void TearDown() override {
        set_render_handler(nullptr);
        set_device_font_file("");
    }
    recording_render_handler render;
    gc_ptr<glyph_freetype_provider> provider;
};

TEST(ContentGlyphImage, PowerOfTwoSizes) {
    gc_ptr<glyph_freetype_provider> provider = create_glyph_provider_freetype();
    ASSERT_TRUE(provider.get());
    const int widths[][2] = {{0, 2}, {1, 4}, {2, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 32}};
    const int rows[][2] = {{0, 1}, {1, 2}, {12, 16}, {16, 32}};
    std::vector<unsigned char> ink(64 * 64, 0xAB);
    for (const auto& w : widths) {
        FT_Bitmap b;
        std::memset(&b, 0, sizeof b);
        b.width = static_cast<unsigned int>(w[0]);
        b.rows = 3;
        b.buffer = ink.data();
        image::alpha* im = provider->draw_bitmap(b);
        EXPECT_EQ(w[1], im->m_width) << w[0];
        delete im;
    }
    for (const auto& r : rows) {
        FT_Bitmap b;
        std::memset(&b, 0, sizeof b);
        b.width = 10;
        b.rows = static_cast<unsigned int>(r[0]);
        b.buffer = ink.data();
        image::alpha* im = provider->draw_bitmap(b);
        EXPECT_EQ(r[1], im->m_height) << r[0];
        if (r[0] == 12) {
            // The 10 x 12 glyph: 16 x 16, ink at the top left, zeros around.
            EXPECT_EQ(0xAB, image::scanline(im, 11)[9]);
            EXPECT_EQ(0, image::scanline(im, 11)[10]);
            EXPECT_EQ(0, image::scanline(im, 12)[0]);
        }
        delete im;
    }
}

TEST_F(ContentGlyphs, RendersAndCachesPerFaceCodeAndSize) {
    rect bounds;
    float advance = 0;
    bitmap_info* a20 = provider->get_char_image(nullptr, 'A', "Any", false, false, 20, &bounds, &advance);
    ASSERT_TRUE(a20);
    EXPECT_EQ(1, provider->get_render_count());
    // The image is a power of two wider than the ink; the bounds give the
    // ink's share of it and the bearings.
    const int tw = a20->get_width();
    EXPECT_EQ(0, tw & (tw - 1));
    EXPECT_GT(bounds.x_max, 0.0f);
    EXPECT_LE(bounds.x_max, 1.0f);
    EXPECT_FLOAT_EQ(std::round(bounds.x_max * tw), bounds.x_max * tw);
    EXPECT_GT(advance, 0.0f);
    // The same request again: no FreeType call.
    EXPECT_EQ(a20, provider->get_char_image(nullptr, 'A', "Any", false, false, 20, nullptr, nullptr));
    EXPECT_EQ(1, provider->get_render_count());
    // Another size renders again; another name or style opens another face.
    provider->get_char_image(nullptr, 'A', "Any", false, false, 40, nullptr, nullptr);
    provider->get_char_image(nullptr, 'A', "Other", false, false, 20, nullptr, nullptr);
    provider->get_char_image(nullptr, 'A', "Any", true, false, 20, nullptr, nullptr);
    EXPECT_EQ(4, provider->get_render_count());
    EXPECT_EQ(3, provider->get_face_count());
    provider->clear_provider();
    EXPECT_EQ(0, provider->get_face_count());
}

TEST_F(ContentGlyphs, InklessAndTinyGlyphsStaySound) {
    rect bounds;
    float advance = 0;
    ASSERT_TRUE(provider->get_char_image(nullptr, ' ', "Any", false, false, 20, &bounds, &advance));
    for (float v : {bounds.x_min, bounds.x_max, bounds.y_min, bounds.y_max}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(advance, 0.0f);
    EXPECT_FALSE(provider->get_char_image(nullptr, 'A', "Any", false, false, 0, &bounds, &advance));
}

TEST_F(ContentGlyphs, MissingFontFileIsLoggedAndRetried) {
    set_device_font_file("/nonexistent/font.ttf");
    std::vector<std::string> lines;
    static std::vector<std::string>* s_lines;
    s_lines = &lines;
    register_log_callback([](bool, const char* m) { s_lines->push_back(m); });
    EXPECT_FALSE(provider->get_char_image(nullptr, 'A', "Any", false, false, 20, nullptr, nullptr));
    EXPECT_FALSE(provider->get_char_image(nullptr, 'A', "Any", false, false, 20, nullptr, nullptr));
    register_log_callback(standard_logger);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find("some error opening font '/nonexistent/font.ttf'\xEF\xBC\x8C" "error("));
    EXPECT_EQ(0, provider->get_face_count());
}

TEST_F(ContentGlyphs, SettingsNameTheFontFile) {
    apply_glyph_settings([](const char* key) {
        return std::string(key) == "swfplayer.device_font" ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                                            : "";
    });
    EXPECT_EQ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", get_device_font_file());
    apply_glyph_settings([](const char*) { return std::string(); });
    EXPECT_EQ(std::string(kDefaultDeviceFont), get_device_font_file());
    // The shipped settings name a font that is installed and renders.
    sdk::Settings settings;
    settings.loadFile(std::string(TALVO_SOURCE_DIR) + "/hosts/springboard/TalvoSettings.conf");
    apply_glyph_settings([&](const char* key) { return settings.stringForKey(key); });
    EXPECT_EQ(std::string(kDefaultDeviceFont), get_device_font_file());
    EXPECT_TRUE(provider->get_char_image(nullptr, 0x4E2D, "Any", false, false, 16, nullptr, nullptr) ||
                provider->get_char_image(nullptr, 'g', "Any", false, false, 16, nullptr, nullptr));
}

// The glyph lookup of fonts

struct fixed_provider : glyph_provider {
    gc_ptr<bitmap_info> image = render::create_bitmap_info_empty();
    int last_size = -1;
    bitmap_info* get_char_image(character_def*, unsigned short code, const tu_string&, bool, bool, int size,
                                rect* bounds, float* advance) override {
        last_size = size;
        if (code != 'Z') return nullptr;
        bounds->x_max = 0.5f;
        *advance = 600;
        return image.get();
    }
};

TEST(ContentFonts, GlyphLookupPrefersDeviceImages) {
    readertest::reader_env env;
    gc_ptr<movie_definition> movie = env.load_bytes(
        readertest::read_file(shape_dir() + "/fixtures/font3-alignzones.swf"), "font3-alignzones.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_TRUE(def);
    font* f = def->get_font(1);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->is_define_font3());
    gc_ptr<fixed_provider> provider = TU_GC_NEW(fixed_provider, ());
    set_glyph_provider(provider.get());
    glyph g;
    // A code the font lacks but the provider renders: found, advance x 20 for DefineFont3.
    EXPECT_TRUE(f->get_glyph(&g, 'Z', 12));
    EXPECT_EQ(-1, g.m_glyph_index);
    EXPECT_EQ(12000.0f, g.m_glyph_advance);
    EXPECT_EQ(0.5f, g.m_bounds.x_max);
    // The provider declines: the outline and the table's advance.
    glyph v;
    EXPECT_TRUE(f->get_glyph(&v, 'V', 12));
    EXPECT_EQ(1, v.m_glyph_index);
    EXPECT_EQ(13000.0f, v.m_glyph_advance);
    EXPECT_TRUE(v.m_shape_glyph.get());
    // Text under a pixel asks for one pixel.
    f->get_glyph(&v, 'V', 0);
    EXPECT_EQ(1, provider->last_size);
    set_glyph_provider(nullptr);
    glyph none;
    EXPECT_FALSE(f->get_glyph(&none, 'Q', 12));
    EXPECT_EQ(512.0f, none.m_glyph_advance);
    EXPECT_EQ(0.0f, f->get_kerning_adjustment('Q', 'V'));
}

// Morph meshes

TEST(ContentMorph, MeshFollowsTheRatioNotTheScale) {
    readertest::reader_env env;
    gc_ptr<movie_definition> movie = env.load_bytes(
        readertest::read_file(shape_dir() + "/fixtures/morph-path-pairing.swf"), "morph-path-pairing.swf");
    movie_def_impl* def = cast_to<movie_def_impl>(movie.get());
    ASSERT_TRUE(def);
    morph2_character_def* morph = dynamic_cast<morph2_character_def*>(def->get_character_def(1));
    ASSERT_TRUE(morph);
    EXPECT_FALSE(morph->point_test_local(50, 50));  // nothing interpolated before the first display
    morph->display_at(matrix(), cxform(), 1.0f, 0.5f);
    const mesh_set* first = morph->get_mesh();
    ASSERT_TRUE(first);
    matrix twice;
    twice.m[0][0] = twice.m[1][1] = 2;
    morph->display_at(twice, cxform(), 1.0f, 0.5f);
    EXPECT_EQ(first, morph->get_mesh());
    // Edges 0 and 1 pair with end path 0, edges 2 and 3 with end path 1:
    // at 0.5 the square (0..100) meets the end's 0..300 half way.
    const path& p = morph->get_paths()[0];
    ASSERT_EQ(4, p.m_edges.size());
    EXPECT_EQ(200.0f, p.m_edges[0].m_ax);  // (100 + 300) / 2
    EXPECT_EQ(200.0f, p.m_edges[1].m_ay);
    EXPECT_EQ(200.0f, p.m_edges[2].m_ay);  // (100 + 300) / 2, from end path 1
    EXPECT_TRUE(morph->point_test_local(100, 100));
    morph->display_at(matrix(), cxform(), 1.0f, 0.7f);
    EXPECT_NE(first, morph->get_mesh());
    // A ratio out of range (a damaged placement) is taken at its end.
    morph->display_at(matrix(), cxform(), 1.0f, std::nanf(""));
    EXPECT_EQ(100.0f, morph->get_paths()[0].m_edges[0].m_ax);
}

}  // namespace
