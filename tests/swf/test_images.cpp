// Image buffers, TGA writing, and JPEG decoding and encoding.

#include <gtest/gtest.h>
#include <cstdio>

#include <cstring>
#include <string>

#include "base/base_limits.h"
#include "base/image.h"
#include "base/jpeg.h"
#include "base/membuf.h"
#include "base/tu_file.h"
#include "swf_test_support.h"

using swftest::contents;
using swftest::hex;

namespace {

// The length is passed explicitly because the data is binary and may hold zero bytes. The caller
// deletes the stream; in the opener test below it goes to the library instead.
tu_file* memory_of(const std::string& bytes) {
    return new tu_file(tu_file::memory_buffer, static_cast<int>(bytes.size()), bytes.data());
}

TEST(Image, PitchesAndTheAllocationLog) {
    swftest::log_capture log;
    const struct {
        int kind, w, h, pitch;
    } cases[] = {{3, 1, 1, 4}, {3, 5, 2, 16}, {3, 4, 1, 12}, {4, 5, 2, 20}, {1, 5, 2, 5}};
    for (const auto& c : cases) {
        log.clear();
        // The casts give the branches of the conditional one common type, since the three create
        // functions return different image classes.
        image::image_base* im = c.kind == 3   ? static_cast<image::image_base*>(image::create_rgb(c.w, c.h))
                                : c.kind == 4 ? static_cast<image::image_base*>(image::create_rgba(c.w, c.h))
                                              : static_cast<image::image_base*>(image::create_alpha(c.w, c.h));
        ASSERT_NE(nullptr, im);
        EXPECT_EQ(c.pitch, im->m_pitch);
        ASSERT_EQ(1u, log.lines().size());
        // The logged size is pitch times height, padding included: the 5 x 2 RGB image logs 32,
        // not 30. The same text is expected for all three kinds of image.
        EXPECT_EQ("rgb::rgb[" + std::to_string(c.pitch * c.h) + "]", log.lines()[0].text);
        delete im;
    }
}

TEST(Image, SizesAreCheckedBeforeAllocation) {
    swftest::log_capture log;
    EXPECT_EQ(nullptr, image::create_rgb(0, 10));
    EXPECT_EQ(nullptr, image::create_rgba(10, -1));
    EXPECT_EQ(nullptr, image::create_alpha(0, 0));
    // 65535 x 65535 x 4 overflows 32 bits; counted in 64 it is far over the cap.
    EXPECT_EQ(nullptr, image::create_rgba(65535, 65535));
    // Here one row alone, about 6.4 billion bytes, already passes 32 bits, so the check has to use
    // wide arithmetic before the height comes in.
    EXPECT_EQ(nullptr, image::create_rgb(0x7FFFFFFF, 2));
    EXPECT_TRUE(log.contains("over the limit"));
    EXPECT_TRUE(log.contains("has no pixels"));
}

TEST(Image, P2) {
    // The result is the smallest power of two that is not below the argument, and never less than
    // 1: 5 gives 8, 8 stays 8, and zero or a negative number gives 1.
    const int cases[][2] = {{0, 1}, {1, 1}, {-7, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {1025, 2048}};
    for (const auto& c : cases) EXPECT_EQ(c[1], p2(c[0])) << c[0];
}

TEST(Image, PreAlpha) {
    image::rgba* im = image::create_rgba(4, 1);
    im->set_pixel(0, 0, 255, 128, 200, 128);
    im->set_pixel(1, 0, 10, 20, 30, 255);
    im->set_pixel(2, 0, 10, 20, 30, 0);
    im->set_pixel(3, 0, 200, 200, 200, 200);
    im->preAlpha();
    // Each colour becomes colour * alpha / 255, rounded down: 200 * 200 / 255 = 156.9 is stored as
    // 156. Alpha 255 leaves the colour alone, alpha 0 clears it, and alpha itself never changes.
    const unsigned char expected[] = {128, 64, 100, 128, 10, 20, 30, 255, 0, 0, 0, 0, 156, 156, 156, 200};
    EXPECT_EQ(0, std::memcmp(expected, im->m_data, sizeof(expected)));
    delete im;
}

TEST(Image, AlphaEqualityAndHash) {
    image::alpha* a = image::create_alpha(2, 3);
    image::alpha* b = image::create_alpha(2, 3);
    // This image holds the same six bytes in another shape, so equality has to compare width and
    // height and not just the data.
    image::alpha* c = image::create_alpha(3, 2);
    std::memset(a->m_data, 7, 6);
    std::memset(b->m_data, 7, 6);
    std::memset(c->m_data, 7, 6);
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->compute_hash(), b->compute_hash());
    EXPECT_FALSE(*a == *c);
    b->set_pixel(1, 2, 8);
    EXPECT_FALSE(*a == *b);
    delete a;
    delete b;
    delete c;
}

TEST(Image, MipLevels) {
    image::rgb* im = image::create_rgb(4, 4);
    std::memset(im->m_data, 2, im->m_pitch * 4);
    image::scanline(im, 0)[0] = 1;  // block values 1, 2, 2, 2
    image::make_next_miplevel(im);
    EXPECT_EQ(2, im->m_width);
    EXPECT_EQ(2, im->m_height);
    EXPECT_EQ(8, im->m_pitch);
    // The average is rounded down: (1 + 2 + 2 + 2) / 4 = 1.75 gives 1. The halved row needs 6
    // bytes and is padded to 8.
    EXPECT_EQ(1, im->m_data[0]);
    EXPECT_EQ(2, im->m_data[1]);
    delete im;

    image::rgb* odd = image::create_rgb(3, 4);
    for (int i = 0; i < odd->m_pitch * 4; i++) odd->m_data[i] = static_cast<unsigned char>(i);
    image::make_next_miplevel(odd);
    EXPECT_EQ(1, odd->m_width);
    EXPECT_EQ(2, odd->m_height);
    EXPECT_EQ(4, odd->m_pitch);
    // With an odd width only the dimensions and the pitch change, and the bytes stay as they were.
    // Averaging would have turned byte 0 into (0 + 3 + 12 + 15) / 4 = 7.
    for (int i = 0; i < 12; i++) EXPECT_EQ(i, odd->m_data[i]);
    delete odd;

    image::rgba* one = image::create_rgba(1, 1);
    one->set_pixel(0, 0, 1, 2, 3, 4);
    // A side of 1 stays 1 instead of halving to 0.
    image::make_next_miplevel(one);
    EXPECT_EQ(1, one->m_width);
    EXPECT_EQ(4, one->m_data[3]);
    delete one;
}

TEST(Image, WriteTga) {
    image::rgba* im = image::create_rgba(1, 2);
    im->set_pixel(0, 0, 1, 2, 3, 4);
    im->set_pixel(0, 1, 5, 6, 7, 8);
    tu_file out(tu_file::memory_buffer);
    image::write_tga(&out, im);
    // After the 18-byte header the rows follow from the last to the first, each pixel as blue,
    // green, red, alpha. So pixel (0, 1) with 5, 6, 7, 8 comes first, as 07 06 05 08.
    EXPECT_EQ(
        "00 00 02 00 00 00 00 00 00 00 00 00 01 00 02 00 20 00 "
        "07 06 05 08 03 02 01 04",
        hex(contents(&out)));
    delete im;
}

TEST(Image, EtcOwnsItsAlphaPlane) {
    image::etc* e = image::create_etc(8, 8);
    EXPECT_EQ(nullptr, e->m_data);
    unsigned char blocks[16] = {1, 2, 3};
    e->set_pixel(blocks, 16, 8, 8);
    EXPECT_EQ(16, e->m_data_size);
    // Assigning the plane hands it over to the image, so it must not be deleted separately.
    e->m_alpha = image::create_alpha(8, 8);
    delete e;  // frees the plane too (the leak checker would tell)
    // An image that never received any blocks still has null data and must be deletable too.
    delete image::create_etc(4, 4);
}

TEST(Jpeg, RoundTripFillsRowsAndKeepsPadding) {
    const std::string data = swftest::make_jpeg(5, 3);
    tu_file* in = memory_of(data);
    // The padding byte of each 16-byte row is never written by the reader.
    image::rgb* im = image::read_jpeg(in);
    ASSERT_NE(nullptr, im);
    EXPECT_EQ(5, im->m_width);
    EXPECT_EQ(3, im->m_height);
    EXPECT_EQ(16, im->m_pitch);
    delete im;
    delete in;

    const std::string big = swftest::make_jpeg(64, 48, 95);
    tu_file* in2 = memory_of(big);
    image::rgb* im2 = image::read_jpeg(in2);
    ASSERT_NE(nullptr, im2);
    // The gradient survives the round trip within JPEG's error.
    EXPECT_NEAR(0, image::scanline(im2, 0)[0], 12);
    // This is the green byte of the last pixel in the last row: column 63 at three bytes each,
    // plus 1. Quality 95 keeps the loss small enough for the margin of 12.
    EXPECT_NEAR(255, image::scanline(im2, 47)[3 * 63 + 1], 12);
    delete im2;
    delete in2;
}

TEST(Jpeg, SwfPrefixIsSkipped) {
    // The prefix is an end-of-image marker followed by a start-of-image marker, put before a
    // complete JPEG that has its own start marker. A reader that took the first marker at its word
    // would stop there.
    const std::string data = std::string("\xFF\xD9\xFF\xD8", 4) + swftest::make_jpeg(16, 8);
    tu_file* in = memory_of(data);
    image::rgb* im = image::read_swf_jpeg2(in);
    ASSERT_NE(nullptr, im);
    EXPECT_EQ(16, im->m_width);
    delete im;
    delete in;

    tu_file* in3 = memory_of(data);
    image::rgba* im3 = image::read_swf_jpeg3(in3);
    ASSERT_NE(nullptr, im3);
    for (int y = 0; y < im3->m_height; y++) {
        // JPEG data has no alpha channel, so the reader has to fill in 255, fully opaque, for each
        // pixel.
        for (int x = 0; x < im3->m_width; x++) EXPECT_EQ(255, image::scanline(im3, y)[4 * x + 3]);
    }
    delete im3;
    delete in3;
}

TEST(Jpeg, TablesOnlyThenSeveralImages) {
    std::string tables, first;
    swftest::make_abbreviated_jpeg(24, 16, &tables, &first);
    std::string unused_tables, second;
    swftest::make_abbreviated_jpeg(8, 8, &unused_tables, &second);
    ASSERT_EQ(tables, unused_tables);  // same quality: same tables

    // Tables, then the two images, in one stream, the way the movie reader
    // meets them: it moves the stream to each image's tag and drops what
    // the decoder still buffers.
    const std::string together = tables + first + second;
    tu_file* all = memory_of(together);
    jpeg::input* j_in = jpeg::input::create_swf_jpeg2_header_only(all);
    ASSERT_NE(nullptr, j_in);
    all->set_position(static_cast<int>(tables.size()));
    j_in->discard_partial_buffer();
    // Both images go through the same jpeg::input, because they carry no tables of their own and
    // depend on those it read from the header.
    image::rgb* a = image::read_swf_jpeg2_with_tables(j_in);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(24, a->m_width);
    all->set_position(static_cast<int>(tables.size() + first.size()));
    j_in->discard_partial_buffer();
    image::rgb* b = image::read_swf_jpeg2_with_tables(j_in);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(8, b->m_width);
    j_in->finish_image();
    // Finishing again with no image open must do no harm.
    j_in->finish_image();
    delete a;
    delete b;
    // The input goes before the stream it reads from.
    delete j_in;
    delete all;
}

TEST(JpegDeathTest, WidthBeforeAnImageStops) {
    std::string tables, first;
    swftest::make_abbreviated_jpeg(8, 8, &tables, &first);
    tu_file* in = memory_of(tables);
    jpeg::input* j_in = jpeg::input::create_swf_jpeg2_header_only(in);
    ASSERT_NE(nullptr, j_in);
    // Only tables have been read, so no image has been started and there is no width to ask for.
    // The failure happens in a child process, so the two deletes below still run here.
    EXPECT_DEATH((void)j_in->get_width(), "m_compressor_opened");
    delete j_in;
    delete in;
}

TEST(Jpeg, BadDataIsRefusedWithALogLine) {
    swftest::log_capture log;
    const struct {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty", "", "empty jpeg source stream."},
        {"not a JPEG", "GIF89a and then some bytes", "Not a JPEG file"},
        {"prefix only", std::string("\xFF\xD9\xFF\xD8", 4), "jpeg:"},
        {"header cut", swftest::make_jpeg(32, 32).substr(0, 40), "jpeg:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        tu_file* in = memory_of(c.bytes);
        EXPECT_EQ(nullptr, image::read_jpeg(in));
        delete in;
        in = memory_of(c.bytes);
        // The first reader has moved through its stream, so the second gets a fresh one over the
        // same bytes.
        EXPECT_EQ(nullptr, image::read_swf_jpeg3(in));
        delete in;
        EXPECT_TRUE(log.contains(c.logged));
    }
}

// Every scan of a progressive image is a pass over the whole picture: an
// image of more scans than any encoder writes is refused before they are
// all read; one of a usual number decodes.
TEST(Jpeg, ProgressiveImageOfTooManyScansIsRefused) {
    swftest::log_capture log;
    for (bool refined : {false, true}) {
        SCOPED_TRACE(refined ? "127 scans" : "64 scans");
        log.clear();
        const std::string data = swftest::make_progressive_jpeg(48, 32, refined);
        tu_file* in = memory_of(data);
        image::rgb* im = image::read_jpeg(in);
        delete in;
        // Only the refined picture, with its 127 scans, passes the limit of 100 named in the log
        // line; the one with 64 scans must decode. In the refused case im is null, and deleting it
        // does nothing.
        EXPECT_EQ(refined, im == nullptr);
        EXPECT_EQ(refined, log.contains("jpeg: a progressive image of more than 100 scans; refused"));
        delete im;
        in = memory_of(data);
        image::rgba* im3 = image::read_swf_jpeg3(in);
        delete in;
        EXPECT_EQ(refined, im3 == nullptr);
        delete im3;
    }
}

TEST(Jpeg, CutImageDataStillYieldsEveryRow) {
    swftest::log_capture log;
    // Cut well inside the entropy-coded data, past the header and tables.
    const std::string data = swftest::make_jpeg(128, 128);
    const std::string cut = data.substr(0, data.size() * 85 / 100);
    tu_file* in = memory_of(cut);
    image::rgb* im = image::read_jpeg(in);
    // The JPEG library treats missing image data as a warning, not an error, and fills in the
    // rest, so the image keeps its full height and only the log tells of the cut.
    ASSERT_NE(nullptr, im);
    EXPECT_EQ(128, im->m_height);
    EXPECT_TRUE(log.contains("premature end of data segment"));
    delete im;
    delete in;
}

TEST(Jpeg, OversizedHeaderIsRefusedBeforeDecoding) {
    swftest::log_capture log;
    const std::string data = swftest::make_jpeg(32, 32);
    const swfplayer::base_limits saved = swfplayer::get_base_limits();
    swfplayer::base_limits small = saved;
    // A 32 x 32 RGB image needs 96 * 32 = 3072 bytes, so the size in the header alone is enough to
    // refuse it.
    small.image_byte_limit = 1000;
    swfplayer::set_base_limits(small);
    tu_file* in = memory_of(data);
    EXPECT_EQ(nullptr, image::read_jpeg(in));
    EXPECT_TRUE(log.contains("over the limit"));
    delete in;
    // The limits are shared by the whole program. The checks above are EXPECTs, which do not leave
    // the test early, so this line is reached even when one of them fails.
    swfplayer::set_base_limits(saved);
}

// A destination that takes a few bytes and then refuses.
int short_write(const void*, int bytes, void* appdata) {
    int* budget = static_cast<int*>(appdata);
    // The return value is how many bytes were taken, and a count below the request signals the
    // failure. With 60 left, a write of 80 takes 60 and later writes take none.
    const int n = bytes < *budget ? bytes : *budget;
    *budget -= n;
    return n;
}
// The encoder only writes, so the remaining callbacks are fillers that the tu_file constructor
// needs.
int no_read(void*, int, void*) { return 0; }
int no_seek(int, void*) { return 0; }
int no_seek_end(void*) { return 0; }
int no_tell(const void*) { return 0; }
bool no_eof(void*) { return true; }

TEST(Jpeg, FailingDestinationIsReported) {
    swftest::log_capture log;
    image::rgb* im = image::create_rgb(8, 8);
    std::memset(im->m_data, 90, im->m_pitch * 8);
    int budget = 100;
    tu_file out(&budget, no_read, short_write, no_seek, no_seek_end, no_tell, no_eof);
    EXPECT_FALSE(image::write_jpeg(&out, im, 80));
    // The small image fits the encoder's buffer, so nothing is written until the final flush, and
    // the failure shows up there.
    EXPECT_TRUE(log.contains("jpeg::rw_dest::term_destination couldn't write data."));

    // A large image fills the buffer: the failure comes from the middle.
    image::rgb* big = image::create_rgb(256, 256);
    for (int i = 0; i < big->m_pitch * 256; i++) big->m_data[i] = static_cast<unsigned char>(i * 37);
    // The stream keeps a pointer to this variable, so resetting it refills the same destination.
    budget = 100;
    log.clear();
    EXPECT_FALSE(image::write_jpeg(&out, big, 95));
    EXPECT_TRUE(log.contains("jpeg::rw_dest couldn't write data."));
    delete im;
    delete big;
}

TEST(Jpeg, ReadImageThroughTheOpener) {
    // A lambda without captures can become a plain callback pointer but cannot reach local
    // variables, so the data and the counter are static.
    static std::string s_data;
    s_data = swftest::make_jpeg(6, 6);
    static int s_opened = 0;
    swfplayer::register_file_opener_callback([](const char* name) -> tu_file* {
        s_opened++;
        if (std::strcmp(name, "pic.jpg") == 0) return memory_of(s_data);
        return new tu_file(std::fopen("/nonexistent/for/sure", "rb"), true);
    });
    swftest::log_capture log;
    image::rgb* im = image::read_image("pic.jpg");
    ASSERT_NE(nullptr, im);
    EXPECT_TRUE(log.contains("[load jpg]"));
    delete im;
    EXPECT_EQ(nullptr, image::read_image("missing.jpg"));  // the stream is released (leak checker)
    EXPECT_EQ(nullptr, image::read_jpeg("missing.jpg"));
    // The opener ran once for pic.jpg and twice for missing.jpg, so a failed open is not
    // remembered between calls.
    EXPECT_EQ(3, s_opened);
    swfplayer::register_file_opener_callback(nullptr);
    // Without an opener even the name that worked before yields no image.
    EXPECT_EQ(nullptr, image::read_jpeg("pic.jpg"));
}

}  // namespace
