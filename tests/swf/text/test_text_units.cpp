// Text behaviours best shown in code: the key-to-character tables, the
// process-wide limit of the missing-glyph message, and device glyphs
// for static text (the size asked for, the texts too small for one, the
// fresh request after a reload).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/shapes/swfplayer_freetype.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime/runtime_test_support.h"
#include "runtime/swfplayer_edit_text.h"
#include "runtime/swfplayer_sprite.h"
#include "swf_test_support.h"

using namespace swfplayer;

namespace {

TEST(text_keys, KeyCodesTypeTheirCharacters) {
    initialize_key_to_ascii();
    const struct {
        int code;
        bool shifted;
        int expected;
    } cases[] = {
        {32, false, ' '},  {32, true, ' '},   {48, false, '0'},  {48, true, ')'},  {50, true, '@'},
        {57, true, '('},   {65, false, 'a'},  {65, true, 'A'},   {90, true, 'Z'},  {96, false, '0'},
        {105, true, '9'},  {106, false, '*'}, {107, true, '+'},  {109, false, '-'}, {110, false, '.'},
        {111, false, '/'}, {186, false, ';'}, {186, true, ':'},  {187, true, '+'}, {188, true, '<'},
        {189, true, '_'},  {190, true, '>'},  {191, true, '?'},  {192, false, '`'}, {192, true, '~'},
        {219, true, '{'},  {220, false, '\\'}, {221, true, '}'}, {222, false, '\''}, {222, true, '"'},
        // Keys that type nothing: ENTER, the keypad's 108, BACKSPACE, and
        // codes outside the tables.
        {13, false, 0},    {108, false, 0},   {8, false, 0},     {223, false, 0},  {255, true, 0},
        {-1, false, 0},    {1000, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, key_to_ascii(c.code, c.shifted)) << "key " << c.code << (c.shifted ? " shifted" : "");
    }
}

int count_logged(const swftest::log_capture& log, const std::string& piece) {
    int n = 0;
    for (const swftest::log_line& l : log.lines()) n += l.text.find(piece) != std::string::npos ? 1 : 0;
    return n;
}

TEST(text_layout, MissingGlyphMessageLoggedTenTimesPerProcess) {
    // The only test of this program whose text lacks glyphs.
    swftest::log_capture log;
    runtimetest::movie_host host;
    ASSERT_TRUE(host.load(std::string(TEXT_CASE_BIN_DIR) + "/align.swf"));
    sprite_instance* top = host.get_root()->get_root_sprite();
    gc_ptr<edit_text_character_def> def = TU_GC_NEW(edit_text_character_def, (host.get_player(), 100, 20));
    gc_ptr<edit_text_character> field = TU_GC_NEW(edit_text_character, (host.get_player(), top, def.get(), 0));
    field->set_text("abcdefghijklmnop");
    EXPECT_EQ(10, count_logged(log, "missing glyph"));
    field->set_text("qrstuvwxyz");
    EXPECT_EQ(10, count_logged(log, "missing glyph"));
    EXPECT_EQ(10, field->get_records()[0].m_glyphs.size());
}

// A device-glyph source that renders nothing but remembers what it was
// asked for and answers a 16 x 16 image.
class sized_bitmap : public bitmap_info {
public:
    int get_width() const override { return 16; }
    int get_height() const override { return 16; }
};

class asking_provider : public glyph_provider {
public:
    bitmap_info* get_char_image(character_def*, unsigned short code, const tu_string&, bool, bool, int fontsize,
                                rect* bounds, float*) override {
        m_asked.push_back(std::to_string(code) + "@" + std::to_string(fontsize));
        bounds->x_min = 0;
        bounds->y_min = 0;
        bounds->x_max = 0.5f;
        bounds->y_max = 0.5f;
        return TU_GC_NEW(sized_bitmap, ());
    }
    std::vector<std::string> m_asked;
};

int count_calls(const recording_render_handler& r, const std::string& prefix) {
    int n = 0;
    for (const std::string& call : r.m_calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST(text_static, DeviceGlyphsAtTheTextsPixelSize) {
    swftest::log_capture quiet;
    gc_ptr<asking_provider> provider = TU_GC_NEW(asking_provider, ());
    set_glyph_provider(provider.get());
    recording_render_handler recorder;
    {
        runtimetest::movie_host host;
        // The static-text case: a run of five glyphs at 240 twips (12
        // pixels), one at 480 (24), at 1024 one glyph past the font and
        // one it has (51), and one at 19 twips: under a pixel, it has no
        // device image and its outline draws.
        ASSERT_TRUE(host.load(std::string(TEXT_CASE_BIN_DIR) + "/static-text.swf"));
        set_render_handler(&recorder);
        host.get_root()->display(nullptr);
        const std::vector<std::string> first = {"97@12", "98@12", "97@12", "98@12", "97@12", "97@24", "98@51"};
        EXPECT_EQ(first, provider->m_asked);
        EXPECT_EQ(7, count_calls(recorder, "draw_bitmap 16x16"));
        EXPECT_EQ(1, count_calls(recorder, "draw_mesh_strip"));
        // Drawing again asks nothing more; a reload asks again.
        provider->m_asked.clear();
        host.get_root()->display(nullptr);
        EXPECT_TRUE(provider->m_asked.empty());
        host.get_player()->notify_reload_observers();
        host.get_root()->display(nullptr);
        EXPECT_EQ(first, provider->m_asked);
        set_render_handler(nullptr);
    }
    set_glyph_provider(nullptr);
}

}  // namespace
