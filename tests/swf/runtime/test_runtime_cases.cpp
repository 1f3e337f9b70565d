// The data-driven runtime cases: each folder under tests/swf/runtime/cases
// holds a timeline movie (movie.txt, made into a SWF at build time by
// tools/swf-writer/timeline.py), the transcript it must give over its
// stepped frames (expected.txt: the "[trace]", "[host]", "[render]" and "[sound]"
// lines in order), optionally pieces of log lines that must appear
// (expected-log.txt) and a few lines of settings (settings.txt):
//   frames N             frames to step (default 3)
//   tree                 after each frame, "[host] N: " and the display tree
//   mouse F X Y BUTTONS  before frame F, the pointer state (pixels)
//   key F CODE up|down   before frame F, a key
//   cancel F             before frame F, the touch is cancelled
//   render F             after frame F, the root is drawn into a recording
//                        renderer and its calls become "[render]" lines
//   roots DIR...         the folders loaded files may come from (relative
//                        to the folder of the assembled movies; "src:DIR"
//                        relative to tests/swf/runtime)
//   verbose-action       the interpreter's verbose log
//   fscommand            the host hears fscommands ("[host] fscommand C A")
//   box ID X0 Y0 X1 Y1   a stand-in shape under that id: a rectangle in
//                        pixels that answers hit tests and draws one strip
//   coordinates          "[render]" strips and lines carry their points
//   renderer             the recording renderer is installed for the whole
//                        run (bitmaps made while loading are its own)
//   sound                a recording sound handler is installed for the
//                        whole run; its calls become "[sound]" lines
//   sound-position F P   before frame F, the handler reports playback
//                        position P for every sound

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/swfplayer_log.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime/swfplayer_loading.h"
#include "runtime_test_support.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

using swftest::text_lines;

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(runtimetest::case_source_dir())) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void host_fscommand(character*, const char* command, const char* arg) {
    log_msg("[host] fscommand %s %s\n", command, arg);
}

struct input_step {
    int frame;
    std::vector<std::string> words;
};

class runtime_case : public ::testing::TestWithParam<std::string> {};

TEST_P(runtime_case, TranscriptMatches) {
    const std::string name = GetParam();
    const std::string dir = runtimetest::case_source_dir() + "/" + name;
    const std::string movie = runtimetest::case_movie_dir() + "/" + name + ".swf";
    ASSERT_TRUE(fs::exists(movie)) << "the case was not built";

    int frames = 3;
    bool tree = false;
    std::vector<input_step> inputs;
    std::vector<int> render_frames;
    array<tu_string> roots;
    struct box {
        int id;
        float x0, y0, x1, y1;
    };
    std::vector<box> boxes;
    bool coordinates = false;
    bool renderer = false;
    bool sound = false;
    swftest::log_capture log;
    for (const std::string& line : text_lines(runtimetest::read_file(dir + "/settings.txt"))) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "frames") {
            words >> frames;
        } else if (key == "box") {
            box b;
            words >> b.id >> b.x0 >> b.y0 >> b.x1 >> b.y1;
            boxes.push_back(b);
        } else if (key == "tree") {
            tree = true;
        } else if (key == "render") {
            int f = 0;
            words >> f;
            render_frames.push_back(f);
        } else if (key == "roots") {
            std::string r;
            while (words >> r) {
                const std::string base = r.rfind("src:", 0) == 0 ? runtimetest::case_source_dir() + "/.."
                                                                 : runtimetest::case_movie_dir();
                roots.push_back((base + "/" + (r.rfind("src:", 0) == 0 ? r.substr(4) : r)).c_str());
            }
        } else if (key == "verbose-action") {
            set_verbose_action(true);
        } else if (key == "fscommand") {
            register_fscommand_callback(host_fscommand);
        } else if (key == "coordinates") {
            coordinates = true;
        } else if (key == "renderer") {
            renderer = true;
        } else if (key == "sound") {
            sound = true;
        } else if (key == "mouse" || key == "key" || key == "cancel" || key == "sound-position") {
            input_step step;
            words >> step.frame;
            step.words.push_back(key);
            std::string w;
            while (words >> w) step.words.push_back(w);
            inputs.push_back(step);
        } else {
            FAIL() << "unknown setting: " << line;
        }
    }
    set_load_roots(roots);
    recording_render_handler recorder;
    recorder.m_with_coordinates = coordinates;
    runtimetest::recording_sound_handler sounds;
    if (renderer) set_render_handler(&recorder);
    if (sound) set_sound_handler(&sounds);
    {
        runtimetest::movie_host host;
        ASSERT_TRUE(host.load(movie, [&](movie_def_impl* def) {
            for (const box& b : boxes) {
                gc_ptr<runtimetest::box_def> d =
                    TU_GC_NEW(runtimetest::box_def, (host.get_player(), b.id, b.x0, b.y0, b.x1, b.y1));
                def->add_character(b.id, d.get());
            }
        })) << "the movie was refused";
        for (int f = 1; f <= frames; f++) {
            for (const input_step& in : inputs) {
                if (in.frame != f) continue;
                movie_root* r = host.get_root();
                if (in.words[0] == "mouse") {
                    r->notify_mouse_state(std::stoi(in.words[1]), std::stoi(in.words[2]), std::stoi(in.words[3]));
                } else if (in.words[0] == "key") {
                    r->notify_key_event(std::stoi(in.words[1]), in.words[2] == "down");
                } else if (in.words[0] == "sound-position") {
                    sounds.m_position = std::stoi(in.words[1]);
                } else {
                    r->ccTouchCancelled();
                }
            }
            host.step();
            if (tree) log_msg("[host] %d: %s\n", f, host.describe_tree().c_str());
            if (std::find(render_frames.begin(), render_frames.end(), f) != render_frames.end()) {
                recorder.m_calls.clear();
                set_render_handler(&recorder);
                host.get_root()->display(nullptr);
                if (!renderer) set_render_handler(nullptr);
                for (const std::string& call : recorder.m_calls) log_msg("[render] %s\n", call.c_str());
            }
        }
    }
    set_render_handler(nullptr);
    set_sound_handler(nullptr);
    set_verbose_action(false);
    register_fscommand_callback(nullptr);
    set_load_roots(array<tu_string>());

    std::vector<std::string> outputs;
    std::string all_log;
    for (const swftest::log_line& l : log.lines()) {
        std::string text = l.text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.rfind("[trace] ", 0) == 0 || text.rfind("[host] ", 0) == 0 || text.rfind("[render] ", 0) == 0 ||
            text.rfind("[sound] ", 0) == 0) {
            outputs.push_back(text);
        } else {
            all_log += text + "\n";
        }
    }
    EXPECT_EQ(text_lines(runtimetest::read_file(dir + "/expected.txt")), outputs) << "other log lines:\n" << all_log;
    for (const std::string& piece : text_lines(runtimetest::read_file(dir + "/expected-log.txt"))) {
        EXPECT_NE(all_log.find(piece), std::string::npos) << "missing log text: " << piece << "\nlog:\n" << all_log;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, runtime_case, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return swftest::case_test_name(info.param);
                         });

}  // namespace
