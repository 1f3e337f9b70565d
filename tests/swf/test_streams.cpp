// Memory buffers, streams over files and memory, and the inflating stream.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/base_limits.h"
#include "base/container.h"
#include "base/membuf.h"
#include "base/tu_file.h"
#include "base/zlib_adapter.h"
#include "swf_test_support.h"

using swftest::contents;
using swftest::hex;

namespace {

// Checks byte buffers, then streams over files, memory and plain callbacks, and last a stream that
// inflates zlib data read from another stream. The tests put known bytes behind a stream, move
// them through the call under test and compare the bytes, the returned count and often the
// position, since reads and writes on one stream share it. Inflaters come as raw pointers that the
// test deletes, while the source stays a local that outlives them. Tests that lower the
// process-wide limits save them first and put them back, because later tests read the same values.
// Temporary names carry the process id so that parallel runs do not collide.
std::string temp_path(const char* name) {
    const char* dir = std::getenv("TALVO_TEST_TMP");
    return std::string(dir ? dir : "/tmp") + "/swf_" + std::to_string(getpid()) + "_" + name;
}

TEST(Membuf, BlocksOf4096) {
    membuf m;
    EXPECT_EQ(0, m.size());
    EXPECT_EQ(0, m.capacity());
    // Sizing an untouched buffer to zero allocates nothing, so the data pointer stays null.
    m.resize(0);
    EXPECT_EQ(nullptr, m.data());
    // One buffer goes through all the steps, so the order matters: 4097 bytes need a second block,
    // and going back to 0 still keeps one block, unlike the fresh buffer above with capacity 0.
    const struct {
        int size, capacity;
    } steps[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {0, 4096}};
    for (const auto& s : steps) {
        m.resize(s.size);
        EXPECT_EQ(s.capacity, m.capacity()) << s.size;
    }
    EXPECT_EQ(3, membuf(tu_string("abc")).size());
}

TEST(Membuf, ReadOnlyViewsAndComparison) {
    const char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    membuf view(membuf::READ_ONLY, bytes, 10);
    EXPECT_EQ(10, view.size());
    EXPECT_EQ(0, view.capacity());
    // Equal pointers show that the view uses the caller's array itself, so the array must outlive
    // the view.
    EXPECT_EQ(static_cast<const void*>(bytes), static_cast<const membuf&>(view).data());
    // Copying or assigning a view gives a writable buffer with bytes of its own, which is why the
    // addresses differ while the contents compare equal.
    membuf copy(view);
    EXPECT_FALSE(copy.is_read_only());
    EXPECT_NE(static_cast<const void*>(bytes), static_cast<const membuf&>(copy).data());
    EXPECT_TRUE(copy == view);
    membuf assigned;
    assigned = view;
    EXPECT_FALSE(assigned.is_read_only());
    assigned.append(static_cast<unsigned char>(11));
    // Here the lengths differ, 11 against 10. The next case keeps the length and changes only the
    // last byte.
    EXPECT_TRUE(assigned != view);
    membuf other(bytes, 10);
    other[9] = 0;
    EXPECT_TRUE(other != view);
}

TEST(MembufDeathTest, ReadOnlyRefusesWrites) {
    const char bytes[2] = {1, 2};
    membuf view(membuf::READ_ONLY, bytes, 2);
    // The second argument is matched against what the dying child process prints, so rewording the
    // assertion in membuf breaks these checks.
    EXPECT_DEATH(view.resize(3), "!m_read_only");
    EXPECT_DEATH(view.append(static_cast<unsigned char>(1)), "m_read_only == false");
}

TEST(TuFile, MissingFileAndLines) {
    // The null FILE pointer from the failed fopen goes straight into the stream, which must report
    // it as an error code.
    tu_file missing(std::fopen(temp_path("does-not-exist").c_str(), "rb"), true);
    EXPECT_EQ(tu_file::TU_FILE_OPEN_ERROR, missing.get_error());

    const std::string path = temp_path("lines.txt");
    {
        tu_file out(std::fopen(path.c_str(), "wb"), true);
        ASSERT_EQ(0, out.get_error());
        out.write_string("ab\r\ncd");
    }
    tu_file in(std::fopen(path.c_str(), "rb"), true);
    char line[100];
    // The count includes the terminator, so "ab" gives 3. The CR LF pair is consumed as one line
    // end, and the next read starts at 'c'.
    EXPECT_EQ(3, in.read_string(line, 100));
    EXPECT_STREQ("ab", line);
    EXPECT_EQ(3, in.read_string(line, 100));
    EXPECT_STREQ("cd", line);
    EXPECT_TRUE(in.get_eof());
    in.close();
    in.close();
    std::remove(path.c_str());
}

TEST(TuFile, ReadStringCutsAndStops) {
    tu_file m(tu_file::memory_buffer, 6, "abcdef");
    char line[8];
    // A limit of 3 leaves room for two characters and the terminator. The 'c' that did not fit is
    // consumed and lost, so the next byte is 'd'.
    EXPECT_EQ(3, m.read_string(line, 3));
    EXPECT_STREQ("ab", line);
    EXPECT_EQ('d', m.read8());
    tu_file z(tu_file::memory_buffer, 5, "ab\0cd");
    // A zero byte ends a string just as a line end does. The second read ends at the end of the
    // stream and still counts 3, so the count does not tell which of them stopped it.
    EXPECT_EQ(3, z.read_string(line, 8));
    EXPECT_STREQ("ab", line);
    EXPECT_EQ(3, z.read_string(line, 8));
    EXPECT_STREQ("cd", line);
    EXPECT_EQ(0, z.read_string(line, 0));
}

TEST(TuFile, ReadCStringHasALengthCap) {
    swftest::log_capture log;
    tu_file m(tu_file::memory_buffer, 12, "name\0toolong");
    tu_string s;
    EXPECT_TRUE(m.read_cstring(&s, 10));
    EXPECT_STREQ("name", s.c_str());
    EXPECT_FALSE(m.read_cstring(&s, 5));  // refused at the cap
    EXPECT_TRUE(log.contains("runs past 5 bytes"));
    // The cap of 10 is not reached here; the read fails because the stream ends before a
    // terminator.
    tu_file unterminated(tu_file::memory_buffer, 3, "abc");
    EXPECT_FALSE(unterminated.read_cstring(&s, 10));
}

TEST(TuFile, FixedMemoryStream) {
    tu_file m(tu_file::memory_buffer, 4, "wxyz");
    char buf[10];
    EXPECT_EQ(4, m.read_bytes(buf, 10));
    EXPECT_TRUE(m.get_eof());
    m.set_position(3);
    // With one byte left, a two-byte write is refused whole instead of being cut to fit, so the
    // one-byte write after it still finds its place.
    EXPECT_EQ(0, m.write_bytes("12", 2));
    EXPECT_EQ(1, m.write_bytes("1", 1));
    EXPECT_EQ("wxy1", contents(&m));
    m.set_position(100);
    EXPECT_EQ(4, m.get_position());
    m.set_position(-5);  // refused: the position stays
    EXPECT_EQ(4, m.get_position());
}

TEST(TuFile, GrowableMemoryStreamAndTypedValues) {
    tu_file m(tu_file::memory_buffer);
    EXPECT_EQ(5, m.write_bytes("hello", 5));
    EXPECT_EQ(5, m.get_position());
    m.set_position(0);
    char buf[5];
    EXPECT_EQ(5, m.read_bytes(buf, 5));
    EXPECT_EQ(0, std::memcmp(buf, "hello", 5));

    tu_file t(tu_file::memory_buffer);
    t.write_le32(1);
    t.write_float32(1.0f);
    t.write_le16(0x1234);
    t.write8(0xAB);
    // Values lie low byte first: the integer at offset 0, the float 1.0 (0x3F800000) at 4, the
    // 16-bit value at 8 and the single byte at 10.
    EXPECT_EQ("01 00 00 00 00 00 80 3F 34 12 AB", hex(contents(&t)));
    t.set_position(4);
    EXPECT_EQ(1.0f, t.read_float32());
    EXPECT_EQ(0x1234, t.read_le16());
    EXPECT_EQ(0xAB, t.read8());
    EXPECT_EQ(0u, t.read_le32());  // past the end: zero
    t.set_position(0);
    // The eight bytes join the first two values: the integer 1 is the low half and the bits of the
    // float are the high half.
    EXPECT_EQ(0x3F80000000000001ULL, t.read_le64());
}

TEST(TuFile, PrintfKeeps999) {
    tu_file m(tu_file::memory_buffer);
    const std::string long_text(1500, 'p');
    // The return value is the number of bytes written, unlike the standard printf family, which
    // would report the 1500 wanted.
    EXPECT_EQ(999, m.printf("%s", long_text.c_str()));
    EXPECT_EQ(999, m.get_position());
}

TEST(TuFile, BulkCopies) {
    const std::string five_k = swftest::pattern_bytes(5000, 1);
    tu_file src(tu_file::memory_buffer, 5000, five_k.data());
    tu_file dst(tu_file::memory_buffer);
    EXPECT_EQ(5000, dst.copy_bytes(&src, 10000));

    const std::string twenty_k = swftest::pattern_bytes(20000, 2);
    tu_file big(tu_file::memory_buffer, 20000, twenty_k.data());
    tu_file dst2(tu_file::memory_buffer);
    EXPECT_EQ(10000, dst2.copy_bytes(&big, 10000));
    // The source must stop exactly where the copy did, or its next reader would miss bytes.
    EXPECT_EQ(10000, big.get_position());

    tu_file again(tu_file::memory_buffer, 5000, five_k.data());
    membuf out;
    again.copy_to(&out);
    EXPECT_EQ(5000, out.size());

    tu_file from(tu_file::memory_buffer, 5000, five_k.data());
    tu_file to(tu_file::memory_buffer);
    to.copy_from(&from);
    EXPECT_EQ(five_k, contents(&to));
}

// A stream that stalls: it never reports its end and delivers nothing.
int stall_read(void*, int, void*) { return 0; }
int stall_write(const void*, int, void*) { return 0; }
int stall_seek(int, void*) { return 0; }
int stall_seek_end(void*) { return 0; }
int stall_tell(const void*) { return 0; }
bool stall_eof(void*) { return false; }

TEST(TuFile, CopiesStopOnAStalledStream) {
    tu_file stalled(nullptr, stall_read, stall_write, stall_seek, stall_seek_end, stall_tell, stall_eof);
    membuf out;
    // A loop that waits only for the end flag would spin forever here, so the copies have to stop
    // at a read of zero bytes. If that breaks, the test hangs instead of failing.
    stalled.copy_to(&out);
    EXPECT_EQ(0, out.size());
    tu_file to(tu_file::memory_buffer);
    to.copy_from(&stalled);
    EXPECT_EQ(0, to.get_position());
    EXPECT_EQ(0, to.copy_bytes(&stalled, 100));
}

TEST(Inflater, ReadsSeeksAndLeavesTheSourceAfterTheData) {
    const std::string plain = swftest::pattern_bytes(50000, 3);
    const std::string packed = swftest::zlib_compress(plain);
    const std::string trailer = "TRAILER";
    const std::string all = "HEAD" + packed + trailer;
    tu_file src(tu_file::memory_buffer, static_cast<int>(all.size()), all.data());
    // The packed data starts behind "HEAD", yet positions in the inflater count inflated bytes
    // from 0.
    src.set_position(4);
    tu_file* inf = zlib_adapter::make_inflater(&src);
    std::string got(1000, '\0');
    EXPECT_EQ(1000, inf->read_bytes(&got[0], 1000));
    EXPECT_EQ(1000, inf->get_position());
    EXPECT_EQ(plain.substr(0, 1000), got);

    inf->set_position(10);  // backward: inflates again from the start
    EXPECT_EQ(10, inf->get_position());
    EXPECT_EQ(1000, inf->read_bytes(&got[0], 1000));
    EXPECT_EQ(plain.substr(10, 1000), got);

    // Deflate data has no random access, so moving on from 1010 means inflating everything up to
    // 45000.
    inf->set_position(45000);
    EXPECT_EQ(45000, inf->get_position());
    inf->set_position(999999);  // stops at the end
    EXPECT_EQ(50000, inf->get_position());
    EXPECT_EQ(0, inf->read_bytes(&got[0], 10));
    EXPECT_TRUE(inf->get_eof());
    delete inf;
    // Checked only after the delete: however far the inflater read ahead, the source must then
    // stand right behind the packed data, so that the trailer can be read.
    EXPECT_EQ(static_cast<int>(4 + packed.size()), src.get_position());
    EXPECT_EQ('T', src.read8());
}

TEST(Inflater, TruncatedAndCorruptData) {
    swftest::log_capture log;
    const std::string plain = swftest::pattern_bytes(30000, 4);
    const std::string packed = swftest::zlib_compress(plain);

    const std::string cut = packed.substr(0, packed.size() / 2);
    tu_file src(tu_file::memory_buffer, static_cast<int>(cut.size()), cut.data());
    tu_file* inf = zlib_adapter::make_inflater(&src);
    membuf out;
    inf->copy_to(&out);  // stops although the end is never reported
    EXPECT_GT(out.size(), 0);
    EXPECT_LT(out.size(), 30000);
    EXPECT_EQ(0, std::memcmp(out.data(), plain.data(), out.size()));
    // Neither the end flag nor the error code tells of the cut; a caller can notice it only by the
    // missing bytes.
    EXPECT_FALSE(inf->get_eof());
    EXPECT_EQ(0, inf->get_error());
    delete inf;

    std::string bad = packed;
    bad[bad.size() / 2] ^= 0x55;
    bad[bad.size() / 2 + 1] ^= 0xAA;
    tu_file src2(tu_file::memory_buffer, static_cast<int>(bad.size()), bad.data());
    tu_file* inf2 = zlib_adapter::make_inflater(&src2);
    log.clear();
    // One byte more than the data: the read must reach the checksum.
    std::string all(30001, '\0');
    const int first = inf2->read_bytes(&all[0], 30001);
    // Damage may show as an invalid code midway or only at the checksum behind the data, so the
    // count has just an upper bound.
    EXPECT_LE(first, 30000);
    EXPECT_EQ(0, inf2->read_bytes(&all[0], 100));
    inf2->set_position(0);  // a failed stream does not start again
    EXPECT_EQ(0, inf2->read_bytes(&all[0], 100));
    EXPECT_EQ(0, inf2->get_error());
    EXPECT_TRUE(log.contains("zlib_adapter: inflate failed"));
    delete inf2;

    const std::string not_zlib = "plain text, not a zlib stream at all";
    tu_file src3(tu_file::memory_buffer, static_cast<int>(not_zlib.size()), not_zlib.data());
    tu_file* inf3 = zlib_adapter::make_inflater(&src3);
    // The first two bytes of a zlib stream, read as a big-endian number, must divide by 31. Here
    // 'p' and 'l' give 0x706C, or 28780, which leaves 12, so no data comes out.
    EXPECT_EQ(0, inf3->read_bytes(&all[0], 100));
    delete inf3;
}

TEST(Inflater, StopsAtTheSizeLimit) {
    swftest::log_capture log;
    const swfplayer::base_limits saved = swfplayer::get_base_limits();
    swfplayer::base_limits small = saved;
    small.inflate_size_limit = 10000;
    swfplayer::set_base_limits(small);

    const std::string zeros(1 << 20, '\0');  // a megabyte of zeros packs into about a kilobyte
    const std::string packed = swftest::zlib_compress(zeros, 9);
    tu_file src(tu_file::memory_buffer, static_cast<int>(packed.size()), packed.data());
    tu_file* inf = zlib_adapter::make_inflater(&src);
    membuf out;
    inf->copy_to(&out);
    // Output is cut at the limit, not refused: the first 10000 bytes are delivered and the log
    // names the limit.
    EXPECT_EQ(10000, out.size());
    EXPECT_TRUE(log.contains("past 10000 bytes"));
    delete inf;
    // The checks above are EXPECTs, which carry on after a failure. An ASSERT would leave the test
    // early and skip this restore.
    swfplayer::set_base_limits(saved);
}

TEST(Inflater, LimitsComeFromTheSettings) {
    swftest::log_capture log;
    const swfplayer::base_limits saved = swfplayer::get_base_limits();
    // The lambda stands in for the host's settings, giving a text for each key. "4096" parses as a
    // byte count, while "lots" does not, so that limit gets its default and a log line.
    swfplayer::apply_base_settings([](const char* key) -> std::string {
        if (std::strcmp(key, swfplayer::k_inflate_size_limit_key) == 0) return "4096";
        if (std::strcmp(key, swfplayer::k_image_byte_limit_key) == 0) return "lots";
        return "";
    });
    EXPECT_EQ(4096, swfplayer::get_base_limits().inflate_size_limit);
    EXPECT_EQ(swfplayer::default_base_limits().image_byte_limit, swfplayer::get_base_limits().image_byte_limit);
    EXPECT_TRUE(log.contains("swfplayer.image_byte_limit is not a positive byte count"));
    swfplayer::set_base_limits(saved);
}

TEST(Inflater, ZeroByteReadDeliversNothingAndKeepsGoing) {
    const std::string packed = swftest::zlib_compress("abc");
    tu_file src(tu_file::memory_buffer, static_cast<int>(packed.size()), packed.data());
    tu_file* inf = zlib_adapter::make_inflater(&src);
    // The zeroed fourth byte ends the three inflated ones, which the string comparison below
    // needs.
    char buf[4] = {};
    // An empty read must not be taken for the end of the data or a failure; the read after it
    // still gets all three bytes.
    EXPECT_EQ(0, inf->read_bytes(buf, 0));
    EXPECT_EQ(3, inf->read_bytes(buf, 4));
    EXPECT_STREQ("abc", buf);
    delete inf;
}

}  // namespace
