// Damaged text records: in every text case movie, the bodies of the
// DefineText, DefineText2 and DefineEditText tags are mutated many times
// (flipped, replaced, cut, inserted and duplicated bytes; the tag length
// follows the body, so the rest of the movie stays readable). Each movie
// is loaded, played for a few frames with typing into its fields, and
// drawn into a recording renderer. Nothing may crash or trip the
// sanitizers; a movie the reader refuses is simply skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/swfplayer_render.h"
#include "reader/swfplayer_render_recording.h"
#include "runtime/runtime_test_support.h"
#include "swf_test_support.h"

namespace fs = std::filesystem;
using namespace swfplayer;

namespace {

struct tag_span {
    int code;
    size_t head;    // offset of the tag header
    size_t body;    // offset of the body
    size_t length;  // body length
};

unsigned read16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// The tags of an uncompressed movie, in file order.
std::vector<tag_span> tags_of(const std::string& swf) {
    std::vector<tag_span> out;
    if (swf.size() < 9 || swf.compare(0, 3, "FWS") != 0) return out;
    const int nbits = static_cast<unsigned char>(swf[8]) >> 3;
    size_t at = 8 + (5 + 4 * nbits + 7) / 8 + 4;
    while (at + 2 <= swf.size()) {
        const size_t start = at;
        const unsigned head = read16(swf, at);
        at += 2;
        size_t length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > swf.size()) break;
            length = read16(swf, at) | (static_cast<size_t>(read16(swf, at + 2)) << 16);
            at += 4;
        }
        if (at + length > swf.size()) break;
        out.push_back({static_cast<int>(head >> 6), start, at, length});
        at += length;
        if ((head >> 6) == 0) break;
    }
    return out;
}

std::string long_tag(int code, const std::string& body) {
    std::string out;
    const unsigned head = (static_cast<unsigned>(code) << 6) | 0x3F;
    out += static_cast<char>(head & 0xFF);
    out += static_cast<char>(head >> 8);
    for (int i = 0; i < 4; i++) out += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    return out + body;
}

// The movie with the body of its text tag number `which` mutated.
std::string mutate_text_tag(const std::string& swf, const std::vector<tag_span>& tags, size_t which,
                            swftest::mutator& mutate) {
    const tag_span& t = tags[which];
    std::string out = swf.substr(0, t.head);
    out += long_tag(t.code, mutate.mutate(swf.substr(t.body, t.length)));
    out += swf.substr(t.body + t.length);
    // The header's file length follows.
    const size_t size = out.size();
    for (int i = 0; i < 4; i++) out[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return out;
}

TEST(text_mutation, DamagedTextRecordsPlayWithoutHarm) {
    std::vector<std::string> movies;
    for (const auto& entry : fs::directory_iterator(TEXT_CASE_BIN_DIR)) {
        if (entry.path().extension() == ".swf") movies.push_back(entry.path().string());
    }
    std::sort(movies.begin(), movies.end());
    ASSERT_FALSE(movies.empty()) << "no case movies were built";
    swftest::log_capture quiet;
    recording_render_handler recorder;
    int played = 0;
    int mutated = 0;
    for (size_t m = 0; m < movies.size(); m++) {
        const std::string original = runtimetest::read_file(movies[m]);
        const std::vector<tag_span> all = tags_of(original);
        std::vector<size_t> text_tags;
        for (size_t i = 0; i < all.size(); i++) {
            if (all[i].code == 11 || all[i].code == 33 || all[i].code == 37) text_tags.push_back(i);
        }
        swftest::mutator mutate(static_cast<unsigned>(m + 1));
        for (int round = 0; round < 60 && !text_tags.empty(); round++) {
            const std::string bytes =
                mutate_text_tag(original, all, text_tags[mutate.next() % text_tags.size()], mutate);
            mutated++;
            runtimetest::movie_host host;
            if (!host.load_bytes(bytes)) continue;
            played++;
            for (int f = 1; f <= 4; f++) {
                host.get_root()->notify_mouse_state(60, 30, f == 2 ? 1 : 0);
                host.get_root()->notify_key_event(f == 3 ? 8 : 65 + f, true);
                host.get_root()->notify_key_event(9, true);
                host.step();
                recorder.m_calls.clear();
                set_render_handler(&recorder);
                host.get_root()->display(nullptr);
                set_render_handler(nullptr);
            }
            quiet.clear();
        }
    }
    // Not targets: text tags must have been found, and not every damaged
    // movie refused, or nothing ran.
    EXPECT_GT(mutated, 0);
    EXPECT_GT(played, 0);
}

}  // namespace
