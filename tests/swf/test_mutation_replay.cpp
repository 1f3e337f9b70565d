// Replays a few thousand mutated inputs, derived from valid fixtures,
// through the stream, the inflater and the JPEG decoder. Each input must
// be read to a result (possibly a refusal) without a crash, an exit or an
// escaping exception; the sanitizers check every byte touched.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/container.h"
#include "base/image.h"
#include "base/jpeg.h"
#include "base/membuf.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/zlib_adapter.h"
#include "swf_test_support.h"

namespace {

// Feeds damaged copies of a few valid fixtures to three replay functions, each of which drives one
// reader over an in-memory file and frees what it made. The fixture class swaps the log callback
// for count_errors, so that refusals add up in this shared counter, and puts the standard logger
// back afterwards. Both tests take their fixtures in turn by index, mutate one per round and
// replay it. At the end they demand more than 100 logged errors, so a run in which the damage went
// unnoticed fails too.
std::atomic<int> g_errors_logged{0};
void count_errors(bool error, const char*) {
    if (error) g_errors_logged++;
}

tu_file* memory_of(const std::string& bytes) {
    return new tu_file(tu_file::memory_buffer, static_cast<int>(bytes.size()), bytes.data());
}

void replay_stream(const std::string& input) {
    tu_file* f = memory_of(input);
    char line[64];
    tu_string s;
    // Eight rounds at most: the seek that ends a round goes to an offset taken from the data and
    // may land on bytes already read, so without the bound an input could loop for ever.
    for (int i = 0; i < 8 && !f->get_eof(); i++) {
        f->read_le32();
        f->read_le16();
        f->read_string(line, sizeof(line));
        f->read_cstring(&s, 100);
        // The mask keeps the offset within 0 to 65535, so the cast cannot give a negative number;
        // the offset may still lie past the end of the input.
        f->set_position(static_cast<int>(f->read_le32() & 0xFFFF));
    }
    f->set_position(0);
    tu_file out(tu_file::memory_buffer);
    // Asks for ten bytes more than the input holds, so the copy has to cope with a source that
    // runs out.
    out.copy_bytes(f, static_cast<int>(input.size()) + 10);
    f->set_position(0);
    membuf all;
    f->copy_to(&all);
    delete f;
}

void replay_inflater(const std::string& input) {
    tu_file* src = memory_of(input);
    tu_file* inf = zlib_adapter::make_inflater(src);
    membuf out;
    inf->copy_to(&out);
    // Seeks back into output that was already delivered, to 10000 if all 20000 bytes of the
    // pattern came out.
    inf->set_position(out.size() / 2);
    char buf[256];
    inf->read_bytes(buf, sizeof(buf));
    inf->go_to_end();
    // The inflater was built over src, so it goes first, while src still exists.
    delete inf;
    delete src;
}

void replay_jpeg(const std::string& input, const std::string& tables) {
    {
        tu_file* f = memory_of(input);
        // A refused input may give null, and deleting null does nothing.
        delete image::read_jpeg(f);
        delete f;
    }
    {
        tu_file* f = memory_of(input);
        delete image::read_swf_jpeg3(f);
        delete f;
    }
    {
        // The movie's tables, then this image against them, twice.
        const std::string joined = tables + input + input;
        tu_file* f = memory_of(joined);
        jpeg::input* j_in = jpeg::input::create_swf_jpeg2_header_only(f);
        if (j_in) {
            for (int k = 0; k < 2; k++) {
                // With 300 bytes of tables and 500 of input, the two images start at 300 and 800.
                f->set_position(static_cast<int>(tables.size() + k * input.size()));
                // Bytes buffered before the seek belong to the old position and would otherwise be
                // decoded as the start of this image.
                j_in->discard_partial_buffer();
                delete image::read_swf_jpeg2_with_tables(j_in);
            }
            delete j_in;
        }
        delete f;
    }
}

class MutationReplay : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors_logged = 0;
        swfplayer::register_log_callback(count_errors);
    }
    void TearDown() override { swfplayer::register_log_callback(swfplayer::standard_logger); }
};

TEST_F(MutationReplay, StreamsAndInflater) {
    const std::string plain = swftest::pattern_bytes(20000, 9);
    const std::vector<std::string> packed = {
        swftest::zlib_compress(plain, 1), swftest::zlib_compress(plain, 9),
        swftest::zlib_compress(std::string(50000, 'z'), 9), swftest::zlib_compress("tiny", 6)};
    swftest::mutator m(1);
    int runs = 0;
    for (int i = 0; i < 1500; i++) {
        // Four fixtures over 1500 rounds: each is mutated 375 times.
        const std::string input = m.mutate(packed[i % packed.size()]);
        EXPECT_NO_THROW(replay_inflater(input));
        EXPECT_NO_THROW(replay_stream(input));
        runs++;
    }
    EXPECT_EQ(1500, runs);
    EXPECT_GT(g_errors_logged.load(), 100);  // corrupt data was reported, not hidden
}

TEST_F(MutationReplay, JpegDecoder) {
    std::string tables, abbreviated;
    swftest::make_abbreviated_jpeg(24, 16, &tables, &abbreviated);
    const std::vector<std::string> fixtures = {
        swftest::make_jpeg(24, 16, 75, 1),
        swftest::make_jpeg(9, 7, 50, 2),
        std::string("\xFF\xD9\xFF\xD8", 4) + swftest::make_jpeg(16, 16, 90, 3),
        abbreviated,
    };
    swftest::mutator m(2);
    for (int i = 0; i < 1500; i++) {
        const std::string input = m.mutate(fixtures[i % fixtures.size()]);
        // The tables go in undamaged; only the image data is mutated.
        EXPECT_NO_THROW(replay_jpeg(input, tables));
    }
    EXPECT_GT(g_errors_logged.load(), 100);
}

}  // namespace
