// The data-driven text cases: each folder under tests/swf/text/cases
// holds a text movie (movie.txt, written at build time by
// tools/swf-writer/textwriter.py: the timeline text with fonts, static
// texts and edit text fields), the transcript it must give
// (expected.txt: "[trace]", "[layout]" and "[render]" lines in order),
// optionally pieces of log lines that must appear (expected-log.txt) or
// must not (unexpected-log.txt), and settings (settings.txt):
//   frames N             frames to step (default 2)
//   mouse F X Y BUTTONS  before frame F, the pointer state (pixels)
//   key F CODE up|down   before frame F, a key
//   layout F PATH        after frame F, the layout of the field at PATH
//                        (names from the top movie, joined by '.'):
//                        its text, cursor, focus and text bounds, then
//                        one line per glyph record
//   render F             after frame F, the root is drawn into a
//                        recording renderer and its calls become
//                        "[render]" lines
//   draw F               after frame F, the root is drawn and nothing
//                        recorded (fields lay out for their scale)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime/runtime_test_support.h"
#include "runtime/swfplayer_edit_text.h"
#include "runtime/swfplayer_sprite.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

std::string case_source_dir() { return TEXT_CASE_SOURCE_DIR; }
std::string case_movie_dir() { return TEXT_CASE_BIN_DIR; }

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", v);
    return buf;
}

display_character* find_child(sprite_instance* clip, const std::string& name) {
    for (int i = 0; clip && i < clip->get_display_list().size(); i++) {
        display_character* ch = clip->get_character(i);
        if (ch && name == ch->get_name().c_str()) return ch;
    }
    return nullptr;
}

display_character* find_path(sprite_instance* top, const std::string& path) {
    display_character* at = top;
    std::stringstream parts(path);
    std::string part;
    while (at && std::getline(parts, part, '.')) at = find_child(cast_to<sprite_instance>(at), part);
    return at;
}

// Control characters of a field's text, written out.
std::string escaped(const tu_string& text) {
    std::string out;
    for (const char* p = text.c_str(); *p; p++) {
        if (*p == '\n') out += "\\n";
        else if (*p == '\r') out += "\\r";
        else if (static_cast<unsigned char>(*p) < 32) {
            char code[8];
            std::snprintf(code, sizeof(code), "\\x%02x", static_cast<unsigned char>(*p));
            out += code;
        }
        else out += *p;
    }
    return out;
}

// One field's layout: its state, then its glyph records.
void log_layout(const std::string& path, edit_text_character* field) {
    const rect& b = field->get_text_bounds();
    log_msg("[layout] %s text='%s' cursor=%d focus=%d bounds=%s,%s,%s,%s\n", path.c_str(), escaped(field->get_text()).c_str(),
            field->get_cursor(), field->has_focus() ? 1 : 0, number(b.x_min).c_str(), number(b.x_max).c_str(),
            number(b.y_min).c_str(), number(b.y_max).c_str());
    const array<text_glyph_record>& records = field->get_records();
    for (int i = 0; i < records.size(); i++) {
        const text_style& s = records[i].m_style;
        std::string glyphs;
        for (int j = 0; j < records[i].m_glyphs.size(); j++) {
            const glyph& g = records[i].m_glyphs[j];
            glyphs += " " + std::to_string(g.m_glyph_index) + ":" + number(g.m_glyph_advance);
        }
        log_msg("[layout] %s run x=%s y=%s h=%s color=%d,%d,%d,%d font=%s%s\n", path.c_str(),
                number(s.m_x_offset).c_str(), number(s.m_y_offset).c_str(), number(s.m_text_height).c_str(),
                s.m_color.r, s.m_color.g, s.m_color.b, s.m_color.a,
                s.m_font.get() ? s.m_font->get_name().c_str() : "-", glyphs.c_str());
    }
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(case_source_dir())) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct step_action {
    int frame;
    std::vector<std::string> words;
};

class text_case : public ::testing::TestWithParam<std::string> {};

TEST_P(text_case, TranscriptMatches) {
    const std::string name = GetParam();
    const std::string dir = case_source_dir() + "/" + name;
    const std::string movie = case_movie_dir() + "/" + name + ".swf";
    ASSERT_TRUE(fs::exists(movie)) << "the case was not built";

    int frames = 2;
    std::vector<step_action> before;
    std::vector<step_action> after;
    for (const std::string& line : swftest::text_lines(runtimetest::read_file(dir + "/settings.txt"))) {
        std::istringstream words(line);
        step_action a;
        std::string key;
        words >> key;
        if (key == "frames") {
            words >> frames;
            continue;
        }
        a.words.push_back(key);
        words >> a.frame;
        std::string w;
        while (words >> w) a.words.push_back(w);
        if (key == "mouse" || key == "key") before.push_back(a);
        else if (key == "layout" || key == "render" || key == "draw") after.push_back(a);
        else FAIL() << "unknown setting: " << line;
    }

    swftest::log_capture log;
    recording_render_handler recorder;
    {
        runtimetest::movie_host host;
        ASSERT_TRUE(host.load(movie)) << "the movie was refused";
        for (int f = 1; f <= frames; f++) {
            for (const step_action& a : before) {
                if (a.frame != f) continue;
                if (a.words[0] == "mouse") {
                    host.get_root()->notify_mouse_state(std::stoi(a.words[1]), std::stoi(a.words[2]),
                                                        std::stoi(a.words[3]));
                } else {
                    host.get_root()->notify_key_event(std::stoi(a.words[1]), a.words[2] == "down");
                }
            }
            host.step();
            for (const step_action& a : after) {
                if (a.frame != f) continue;
                if (a.words[0] == "layout") {
                    edit_text_character* field =
                        cast_to<edit_text_character>(find_path(host.get_root()->get_root_sprite(), a.words[1]));
                    if (field == nullptr) log_msg("[layout] %s: no text field\n", a.words[1].c_str());
                    else log_layout(a.words[1], field);
                } else if (a.words[0] == "draw") {
                    set_render_handler(&recorder);
                    host.get_root()->display(nullptr);
                    set_render_handler(nullptr);
                } else {
                    recorder.m_calls.clear();
                    set_render_handler(&recorder);
                    host.get_root()->display(nullptr);
                    set_render_handler(nullptr);
                    for (const std::string& call : recorder.m_calls) log_msg("[render] %s\n", call.c_str());
                }
            }
        }
    }

    std::vector<std::string> outputs;
    std::string other;
    for (const swftest::log_line& l : log.lines()) {
        std::string text = l.text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const bool transcript =
            text.rfind("[trace] ", 0) == 0 || text.rfind("[layout] ", 0) == 0 || text.rfind("[render] ", 0) == 0;
        if (transcript) outputs.push_back(text);
        else other += text + "\n";
    }
    const std::vector<std::string> expected = swftest::text_lines(runtimetest::read_file(dir + "/expected.txt"));
    EXPECT_EQ(expected, outputs) << "other log lines:\n" << other;
    if (expected != outputs) {
        // The transcript as it came, beside the built movie, to compare.
        std::ofstream actual(case_movie_dir() + "/" + name + ".actual.txt");
        for (const std::string& line : outputs) actual << line << "\n";
    }
    for (const std::string& piece : swftest::text_lines(runtimetest::read_file(dir + "/expected-log.txt"))) {
        EXPECT_NE(other.find(piece), std::string::npos) << "missing log text: " << piece << "\nlog:\n" << other;
    }
    for (const std::string& piece : swftest::text_lines(runtimetest::read_file(dir + "/unexpected-log.txt"))) {
        EXPECT_EQ(other.find(piece), std::string::npos) << "log text that must not appear: " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, text_case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return swftest::case_test_name(info.param);
                         });

}  // namespace
