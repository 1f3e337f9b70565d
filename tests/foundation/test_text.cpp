// Base64 decoding and the UTF-8 / 16-bit text helpers, checked against
// coreutils base64, glibc iconv and the Unicode character database.
#include "support/base64.h"
#include "support/ccUTF8.h"
#include "support/talvo2dVersion.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Compares the Base64 decoder and the UTF-8 and UTF-16 helpers with hand-picked edge cases, with
// independent tools and data on the machine, and with random input. The helpers return buffers
// allocated with new[], which the tests must delete[] themselves. Base64 cases mostly go through
// decode(), which turns the result into a string; the text cases call the functions directly. The
// iconv test goes both ways, feeding the UTF-16 result back to get the original UTF-8. The random
// test relies on exactly sized heap buffers, so that a read one step too far is noticed.
USING_NS_CC;

// Runs the decoder and takes over its buffer. A null buffer comes back as "<null>", which keeps a
// refused input apart from one that decodes to nothing.
static std::string decode(const std::string& text, int* n = nullptr) {
    unsigned char* out = nullptr;
    std::vector<unsigned char> in(text.begin(), text.end());
    int len = base64Decode(in.data(), static_cast<unsigned int>(in.size()), &out);
    if (n) *n = len;
    if (!out) return "<null>";
    std::string s(reinterpret_cast<char*>(out), static_cast<size_t>(len));
    delete[] out;
    return s;
}

TEST(Base64, EdgeCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"YWJj", "abc"},         {"YW\nJj", "abc"},    {"YQ=", "a"},        {"YWI=", "ab"},
        {"YWJjZ", "abc"},        {"YWJj\r\n", "abc"},  {"", ""},            {"====", ""},
        {"Y W J j", "abc"},      {"YWJj=ignored", "abc"},
    };
    // Characters outside the alphabet are skipped and the first '=' ends the input, so a single
    // '=' is enough after "YQ". In "YWJjZ" the last character carries only six bits, less than a
    // byte, and is dropped.
    for (const auto& c : cases) EXPECT_EQ(c.out, decode(c.in)) << c.in;
    int n = -1;
    // The same lone character that is dropped at the end of the input is an error when '=' follows
    // it: no buffer and a length of 0.
    EXPECT_EQ("<null>", decode("YWJjZ=", &n));  // one character before '='
    EXPECT_EQ(0, n);
    // The explicit length of 5 keeps the embedded zero, which a plain C string would end at.
    std::string withZero("YW\0Jj", 5);
    EXPECT_EQ("abc", decode(withZero));
}

TEST(Base64, InnerDecoderCountsErrors) {
    unsigned char in[] = "Q===";
    unsigned char out[8];
    // Starts at a value the decoder would not produce here, so the 0 below must have been written
    // even though an error was counted.
    unsigned int len = 99;
    EXPECT_EQ(1, _base64Decode(in, 4, out, &len));
    EXPECT_EQ(0u, len);
}

// A file that is missing or cannot be opened gives an empty string, which the caller uses to skip
// it.
static std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The command passes through a shell, so paths in it must be quoted by the caller. A failed start
// gives an empty string, and the exit status is not looked at.
static std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Real files of several sizes (so every padding case appears), encoded by
// coreutils with and without line wrapping.
TEST(Base64, AgreesWithCoreutils) {
    std::vector<std::string> files = {"/bin/true", "/etc/passwd", "/usr/share/unicode/PropList.txt",
                                      "/etc/hostname"};
    int checked = 0;
    for (const auto& f : files) {
        std::string original = readFile(f);
        if (original.empty()) continue;
        // Wrapping at 7 puts line breaks inside groups of four characters, so the decoder has to
        // carry its state across them.
        for (const char* wrap : {"-w 76", "-w 0", "-w 7"}) {
            std::string text = run(std::string("base64 ") + wrap + " " + talvotest::shellQuoted(f));
            ASSERT_FALSE(text.empty()) << f;
            EXPECT_TRUE(decode(text) == original) << f << " " << wrap;
            ++checked;
        }
        // Cut the original to each remainder modulo 3.
        for (size_t cut = 1; cut <= 3 && original.size() > cut; ++cut) {
            // Removing 1, 2 and 3 bytes gives three consecutive lengths, and so one of each
            // remainder. The loop condition keeps at least one byte.
            std::string part = original.substr(0, original.size() - cut);
            std::string tmp = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") +
                              "/b64part.bin";
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before base64 opens it.
            std::ofstream(tmp, std::ios::binary) << part;
            EXPECT_TRUE(decode(run("base64 " + talvotest::shellQuoted(tmp))) == part) << f << " cut " << cut;
        }
    }
    // Files may be absent, but at least two must have been read, with three wrappings each.
    EXPECT_GE(checked, 6);
}

TEST(Base64, LargeLengthsAreSizedInIntegers) {
    // 4 000 001 characters: single precision could not hold the size.
    std::string text(4000001, 'A');
    int n = 0;
    std::string out = decode(text, &n);
    // 4000001 characters are 1000000 full groups of four, 3 bytes each, plus one character too few
    // to make a byte.
    EXPECT_EQ(3000000, n);
}

TEST(Utf8, VersionText) { EXPECT_STREQ("2.1.4", talvo2dVersion()); }

TEST(Utf8, StrlenLimits) {
    const char* s = "ab\xE4\xB8\xAD";  // two one-byte, one three-byte character
    EXPECT_EQ(3, cc_utf8_strlen(s, -1));
    // The limit counts bytes, not characters, and -1 means up to the terminator. A limit of 4 cuts
    // the three-byte character, which is then not counted; 5 takes it in whole, and 10 still stops
    // at the terminator.
    EXPECT_EQ(2, cc_utf8_strlen(s, 2));
    EXPECT_EQ(2, cc_utf8_strlen(s, 4));
    EXPECT_EQ(3, cc_utf8_strlen(s, 5));
    EXPECT_EQ(3, cc_utf8_strlen(s, 10));
    EXPECT_EQ(0, cc_utf8_strlen(s, 0));
    EXPECT_EQ(0, cc_utf8_strlen("", 5));
    EXPECT_EQ(0, cc_utf8_strlen(nullptr, 5));
}

TEST(Utf8, WalkersStopAtTheTerminator) {
    // A four-byte lead byte right before the end: the walk must not step
    // over the terminator (ASan would see the read past the buffer).
    char* s = new char[3];
    s[0] = 'a';
    s[1] = static_cast<char>(0xF0);
    s[2] = '\0';
    EXPECT_EQ(2, cc_utf8_strlen(s, -1));
    int n = 0;
    unsigned short* u = cc_utf8_to_utf16(s, -1, &n);
    ASSERT_EQ(2, n);
    EXPECT_EQ('a', u[0]);
    // A lead byte without its continuation bytes becomes the single unit 0xFFFF. The count of 2
    // leaves out the closing zero, which is checked separately.
    EXPECT_EQ(0xFFFF, u[1]);
    EXPECT_EQ(0, u[2]);
    delete[] u;
    delete[] s;
}

TEST(Utf8, StrayContinuationByte) {
    int n = 0;
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    unsigned short* u = cc_utf8_to_utf16("\x80" "b\xC3\xA9", -1, &n);
    ASSERT_EQ(3, n);
    EXPECT_EQ(0xFFFF, u[0]);
    EXPECT_EQ('b', u[1]);
    EXPECT_EQ(0xE9, u[2]);
    delete[] u;
}

TEST(Utf8, UnicharToUtf8) {
    char buf[4];
    EXPECT_EQ(1, cc_unichar_to_utf8(0x41, buf));
    EXPECT_EQ('A', buf[0]);
    EXPECT_EQ(2, cc_unichar_to_utf8(0xE9, buf));
    EXPECT_EQ(0, std::memcmp(buf, "\xC3\xA9", 2));
    // A null buffer asks only for the length, which lets a caller measure before writing.
    EXPECT_EQ(3, cc_unichar_to_utf8(0x4E2D, nullptr));
}

TEST(Utf8, Utf16ToUtf8Surrogates) {
    const unsigned short lonely[] = {0x41, 0xDC00, 0};
    EXPECT_EQ(nullptr, cc_utf16_to_utf8(lonely, -1, nullptr, nullptr));
    const unsigned short badPair[] = {0xD800, 0x41, 0};
    EXPECT_EQ(nullptr, cc_utf16_to_utf8(badPair, -1, nullptr, nullptr));
    const unsigned short partial[] = {0x41, 0xD800, 0};
    // A high surrogate at the very end is an error when the caller passes no read pointer. With
    // one, as below, the part before it is returned: read is 2 because the pending surrogate is
    // counted, while written is 1 for the "A".
    EXPECT_EQ(nullptr, cc_utf16_to_utf8(partial, -1, nullptr, nullptr));
    long read = 0, written = 0;
    char* s = cc_utf16_to_utf8(partial, -1, &read, &written);
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("A", s);
    EXPECT_EQ(2, read);
    EXPECT_EQ(1, written);
    delete[] s;
    const unsigned short limited[] = {0x41, 0x42, 0x43, 0};
    s = cc_utf16_to_utf8(limited, 2, &read, &written);
    EXPECT_STREQ("AB", s);
    delete[] s;
    EXPECT_EQ(nullptr, cc_utf16_to_utf8(nullptr, -1, nullptr, nullptr));
}

TEST(Utf8, TrimAndSearch) {
    // 0x3000 is the ideographic space, so trimming must know more than ASCII blanks. Only the end
    // is trimmed: the leading space further down stays.
    std::vector<unsigned short> v = {'a', 'b', ' ', 0x3000};
    cc_utf8_trim_ws(&v);
    EXPECT_EQ((std::vector<unsigned short>{'a', 'b'}), v);
    std::vector<unsigned short> blank = {' '};
    cc_utf8_trim_ws(&blank);
    EXPECT_TRUE(blank.empty());
    std::vector<unsigned short> empty;
    cc_utf8_trim_ws(&empty);
    std::vector<unsigned short> inner = {' ', 'a'};
    cc_utf8_trim_ws(&inner);
    EXPECT_EQ(2u, inner.size());
    // The result is the index of the last element that differs: 1 for the 'b' before the two 'c's,
    // and -1 when there is none, as in an empty vector.
    EXPECT_EQ(1, cc_utf8_find_last_not_char({'a', 'b', 'c', 'c'}, 'c'));
    EXPECT_EQ(-1, cc_utf8_find_last_not_char({'c', 'c'}, 'c'));
    EXPECT_EQ(-1, cc_utf8_find_last_not_char({}, 'c'));
    std::vector<unsigned short> t = {1, 2, 3};
    // Indexes outside 0 to 2 leave the three elements alone; index 1 then removes from there to
    // the end and keeps one.
    cc_utf8_trim_from(&t, -1);
    cc_utf8_trim_from(&t, 3);
    EXPECT_EQ(3u, t.size());
    cc_utf8_trim_from(&t, 1);
    EXPECT_EQ(1u, t.size());
    const unsigned short str[] = {5, 6, 0};
    EXPECT_EQ(2, cc_wcslen(str));
    EXPECT_EQ((std::vector<unsigned short>{5, 6}), cc_utf16_vec_from_utf16_str(str));
}

// Code points listed in the Unicode character database (ranges given by
// First/Last pairs), limited to the basic plane without surrogates.
static std::vector<unsigned> bmpCodePoints() {
    std::ifstream f("/usr/share/unicode/UnicodeData.txt");
    std::vector<unsigned> out;
    std::string line;
    unsigned rangeStart = 0;
    while (std::getline(f, line)) {
        unsigned cp = static_cast<unsigned>(std::stoul(line.substr(0, line.find(';')), nullptr, 16));
        // The database is sorted by code point, so nothing of the basic plane follows the first
        // larger value.
        if (cp > 0xFFFF) break;
        bool first = line.find(", First>") != std::string::npos;
        bool last = line.find(", Last>") != std::string::npos;
        // A First line only records where the range begins; the Last line that follows adds the
        // whole range, both ends included. Zero is left out when adding because it would end the C
        // string the test passes on.
        if (first) {
            rangeStart = cp;
            continue;
        }
        unsigned from = last ? rangeStart : cp;
        for (unsigned c = from; c <= cp; ++c)
            if (c != 0 && (c < 0xD800 || c > 0xDFFF)) out.push_back(c);
    }
    return out;
}

static std::string iconvConvert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), cd);
    // A UTF-16 unit takes 2 bytes and becomes at most 3 in UTF-8, so twice the input size is
    // enough for the conversion made here.
    std::string out(in.size() * 2 + 16, '\0');
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outp = &out[0];
    size_t outLeft = out.size();
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    EXPECT_NE(static_cast<size_t>(-1), r);
    iconv_close(cd);
    // iconv lowers outLeft by what it writes, so the difference is the number of bytes produced.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Utf8, AgreesWithIconvOnUnicodeData) {
    std::vector<unsigned> cps = bmpCodePoints();
    // Also catches a missing or misread database, which would leave the comparisons below with
    // little or nothing to check.
    ASSERT_GT(cps.size(), 50000u);
    // The units, little-endian, as iconv writes them.
    std::string utf16;
    for (unsigned c : cps) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    std::string utf8 = iconvConvert("UTF-8", "UTF-16LE", utf16);

    int n = 0;
    unsigned short* mine = cc_utf8_to_utf16(utf8.c_str(), -1, &n);
    ASSERT_EQ(static_cast<int>(cps.size()), n);
    for (size_t i = 0; i < cps.size(); ++i) ASSERT_EQ(cps[i], mine[i]) << "at " << i;
    EXPECT_EQ(0, mine[n]);

    long read = 0, written = 0;
    char* back = cc_utf16_to_utf8(mine, -1, &read, &written);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(static_cast<long>(utf8.size()), written);
    EXPECT_TRUE(utf8 == std::string(back, static_cast<size_t>(written)));
    delete[] back;
    delete[] mine;
}

TEST(Utf8, WhiteSpaceMatchesTheUnicodeProperty) {
    std::ifstream f("/usr/share/unicode/PropList.txt");
    ASSERT_TRUE(f.good());
    std::set<unsigned> white;
    std::string line;
    while (std::getline(f, line)) {
        if (line.find("; White_Space") == std::string::npos || line[0] == '#') continue;
        // Cuts the line at its first blank, leaving either one code point or a range: "0009..000D"
        // gives a = 9 and b = 13.
        std::string range = line.substr(0, line.find(' '));
        size_t dots = range.find("..");
        unsigned a = static_cast<unsigned>(std::stoul(range.substr(0, dots), nullptr, 16));
        unsigned b = dots == std::string::npos ? a : static_cast<unsigned>(std::stoul(range.substr(dots + 2), nullptr, 16));
        for (unsigned c = a; c <= b; ++c) white.insert(c);
    }
    ASSERT_GT(white.size(), 20u);
    // The counter is wider than 16 bits on purpose: an unsigned short would wrap after 0xFFFF and
    // the loop would not end.
    for (unsigned u = 0; u <= 0xFFFF; ++u)
        ASSERT_EQ(white.count(u) > 0, isspace_unicode(static_cast<unsigned short>(u))) << std::hex << u;
}

// Random bytes through every walker: under ASan any read past the
// terminator or the given length fails the test. Lengths and counts are
// checked against what the functions promise.
TEST(Utf8, RandomBytesStayInsideTheirBuffers) {
    // A fixed seed repeats the same input in every run, so a failure can be reproduced.
    std::mt19937 rng(12);
    for (int round = 0; round < 3000; ++round) {
        size_t n = rng() % 12;
        char* s = new char[n + 1];
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(rng() % 255 + 1);  // no zero inside
        s[n] = '\0';
        long all = cc_utf8_strlen(s, -1);
        // A counted character uses at least one byte, so the count cannot exceed n, and any
        // non-empty input counts as at least one. A shorter limit may lose characters but not add
        // any.
        EXPECT_LE(all, static_cast<long>(n));
        EXPECT_EQ(n > 0, all > 0);
        for (int limit = 0; limit <= static_cast<int>(n); ++limit) EXPECT_LE(cc_utf8_strlen(s, limit), all);
        EXPECT_EQ(all, cc_utf8_strlen(s, static_cast<int>(n)));
        int count = -1;
        unsigned short* u = cc_utf8_to_utf16(s, -1, &count);
        // Malformed UTF-8 does not make this conversion fail; the number of units agrees with what
        // cc_utf8_strlen counted.
        ASSERT_NE(nullptr, u);
        EXPECT_EQ(all, count);
        EXPECT_EQ(0, u[count]);
        delete[] u;
        delete[] s;

        size_t m = rng() % 8;
        unsigned short* w = new unsigned short[m + 1];
        for (size_t i = 0; i < m; ++i) w[i] = static_cast<unsigned short>(rng() % 0xFFFF + 1);
        w[m] = 0;
        long read = 0, written = 0;
        char* back = cc_utf16_to_utf8(w, -1, &read, &written);
        // The random units include unpaired surrogates, so null is a valid answer here and only a
        // returned string is checked.
        if (back) {
            EXPECT_EQ(static_cast<long>(std::strlen(back)), written);
            delete[] back;
        }
        delete[] w;

        size_t b = rng() % 16;
        std::vector<unsigned char> in(b);
        for (auto& c : in) c = static_cast<unsigned char>(rng());
        unsigned char* out = nullptr;
        int len = base64Decode(in.empty() ? nullptr : in.data(), static_cast<unsigned int>(b), &out);
        // Four characters give at most three bytes; 15 characters allow 11. The cast turns a
        // negative length into a huge number, which fails the check too.
        EXPECT_LE(static_cast<unsigned>(len), b * 3 / 4);
        delete[] out;
    }
}
