// What the reader asks of its caller's budgets (base/work_deadline.h) as
// it reads: a long single step is charged by the work it does, so that a
// bitmap of megabytes inflated from a few kilobytes, or one tag of a
// megabyte, asks as often as the same work in many small tags would; and a
// reading cut inside a bitmap is refused as out of its caller's budget, not
// as damaged. The question is the test's own, counting what it is asked.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "../swf_test_support.h"
#include "base/work_deadline.h"
#include "reader/swfplayer_impl.h"
#include "reader_test_support.h"

using namespace swfplayer;

namespace {

std::string u16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string u32(unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); }

std::string deflated(const std::string& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                        uLong(bytes.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// A tag in the long form, whatever its length.
std::string tag(unsigned code, const std::string& body) { return u16((code << 6) | 0x3F) + u32(unsigned(body.size())) + body; }

// A movie of one frame holding the tags; compressed, the body is deflated
// as a whole.
std::string movie(const std::string& tags, bool compressed = false) {
    // An empty frame rectangle (no bits), 10 frames a second, one frame.
    const std::string body = std::string(1, '\0') + u16(10 << 8) + u16(1) + tags + u16(1 << 6) + u16(0);
    const std::string head = std::string(compressed ? "CWS" : "FWS") + char(10) + u32(unsigned(8 + body.size()));
    return head + (compressed ? deflated(body) : body);
}

// A lossless bitmap (DefineBitsLossless2, 32-bit pixels) of side x side
// pixels of one colour: a few KiB that inflate to side x side x 4 bytes.
std::string bitmap(int id, int side) {
    std::string pixels;
    pixels.reserve(size_t(side) * side * 4);
    for (int i = 0; i < side * side; ++i) pixels += "\xff\x28\x5a\xc8";
    return tag(36, u16(id) + char(5) + u16(side) + u16(side) + deflated(pixels));
}

// The test's question: counts the asks and the pieces charged, and says
// yes once more than `until` pieces were (never, by default).
struct counted_question {
    static long long asks, pieces, until;
    static bool ask(int charged) {
        ++asks;
        pieces += charged;
        return pieces > until;
    }
    counted_question(long long yes_after = -1) {
        asks = 0;
        pieces = 0;
        until = yes_after < 0 ? (1LL << 62) : yes_after;
        set_work_deadline(ask);
    }
    ~counted_question() { set_work_deadline(nullptr); }
};
long long counted_question::asks = 0, counted_question::pieces = 0, counted_question::until = 0;

}  // namespace

// Each row reads a movie whose work lies in one step: the question is
// asked as that step goes, at least once for each few hundred kilobytes,
// and charged at least a piece for each kilobyte of it.
TEST(ReaderBudget, ALongStepIsChargedByTheWorkItDoes) {
    const std::string megabyte(1 << 20, 'm');
    const struct {
        const char* what;
        std::string bytes;
        long long work;  // bytes inflated or read in its one long step
    } rows[] = {
        {"a bitmap of 1024 x 1024 inflated from a few KiB", movie(bitmap(1, 1024)), 4LL << 20},
        {"one tag of a megabyte no loader takes", movie(tag(200, megabyte)), 1LL << 20},
        {"a compressed movie that inflates to a megabyte", movie(tag(200, megabyte), true), 2LL << 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        readertest::reader_env env;
        counted_question question;
        gc_ptr<movie_definition> read = env.load_bytes(row.bytes);
        EXPECT_NE(nullptr, read.get());
        std::printf("[reader budget] %s: %lld asks, %lld pieces\n", row.what, counted_question::asks,
                    counted_question::pieces);
        EXPECT_GE(counted_question::pieces, row.work / k_work_bytes_per_piece);
        EXPECT_GE(counted_question::asks, row.work / (1 << 20)) << "asked as the step went";
    }
}

// Reading cut inside a bitmap's inflation (the question says yes after a
// hundred kilobytes' worth of pieces) refuses the movie as out of its
// caller's time or memory, said where it stopped; nothing calls it
// damaged.
TEST(ReaderBudget, AReadingCutInsideABitmapIsRefusedAsOutOfItsCallersBudget) {
    readertest::reader_env env;
    swftest::log_capture log;
    counted_question question(100);
    gc_ptr<movie_definition> read = env.load_bytes(movie(bitmap(7, 1024)));
    EXPECT_EQ(nullptr, read.get());
    std::string text;
    for (const auto& l : log.lines()) text += l.text;
    EXPECT_NE(std::string::npos,
              text.find("swfplayer: reading the movie ran out of its caller's time or memory in bitmap 7 (tag 36)"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("damaged")) << text;
    EXPECT_LT(counted_question::pieces, 1024) << "the inflation went on after the question said yes";
}
