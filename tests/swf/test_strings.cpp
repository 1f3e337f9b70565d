// Strings, the UTF-8 codec and the numeric helpers.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "base/container.h"
#include "base/utf8.h"
#include "base/utility.h"
#include "swf_test_support.h"

using swftest::bytes_of;
using swftest::hex;

namespace {

// Checks the UTF-8 codec, the byte string with its in-object and heap storage, its variant that
// ignores ASCII case, and the rounding and clamping helpers. Much of it is driven by tables, where
// a row gives an input and the exact result, and encoded text is compared as hex so that a failure
// shows the bytes. Decoding and encoding do not mirror each other: the decoder turns a surrogate
// into U+FFFD, while the encoder writes one out as three bytes. Death tests at the end cover
// arguments that stop the program.
struct decode_case {
    const char* name;
    std::string input;
    std::vector<unsigned int> code_points;  // decoded until the end (0)
    int consumed_by_first;                  // bytes the first decode consumes
};

TEST(Utf8Decode, EdgeCases) {
    // U+FFFD stands for a refused sequence. The overlong NUL must give it too, since 0 means the
    // end of the text. The literal "\xE4\xB8" "A" is split because a hex escape takes in every hex
    // digit that follows, and 'A' is one.
    const decode_case cases[] = {
        {"overlong two-byte NUL", "\xC0\x80", {0xFFFD}, 2},
        {"surrogate", "\xED\xA0\x80", {0xFFFD}, 3},
        {"U+FFFE", "\xEF\xBF\xBE", {0xFFFD}, 3},
        {"bad continuation starts the next character", "\xE4\xB8" "A", {0xFFFD, 0x41}, 2},
        {"cut by the terminator", "\xE4\xB8", {}, 2},
        {"lone continuation byte", "\x80", {0xFFFD}, 1},
        {"beyond U+10FFFF passes", "\xF4\x90\x80\x80", {0x110000}, 4},
        {"six-byte maximum", "\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}, 6},
        {"0xFE byte", "\xFE", {0xFFFD}, 1},
        {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {0x61, 0xE9, 0x4E2D, 0x1F600}, 1},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* p = c.input.c_str();
        std::vector<unsigned int> got;
        bool first = true;
        for (;;) {
            const char* before = p;
            unsigned int cp = utf8::decode_next_unicode_character(&p);
            if (first) {
                // The decoder moves the pointer itself, so the difference is what one call
                // consumed. For the cut sequence that is 2 although the result is 0: the pointer
                // stops on the terminator and does not pass it.
                EXPECT_EQ(c.consumed_by_first, p - before);
            }
            first = false;
            if (cp == 0) break;
            got.push_back(cp);
        }
        EXPECT_EQ(c.code_points, got);
        // The end is sticky.
        EXPECT_EQ(0u, utf8::decode_next_unicode_character(&p));
    }
}

TEST(Utf8Encode, ByRange) {
    const struct {
        unsigned int cp;
        const char* bytes;
    } cases[] = {
        {0x41, "41"},
        {0x7FF, "DF BF"},
        {0xD800, "ED A0 80"},
        {0xFFFF, "EF BF BF"},
        {0x1F600, "F0 9F 98 80"},
        {0x3FFFFFF, "FB BF BF BF BF"},
        {0x7FFFFFFF, "FD BF BF BF BF BF"},
        {0x80000000u, ""},
    };
    for (const auto& c : cases) {
        // The longest form takes six bytes. The encoder advances the index and the text is built
        // from that count, so a value over 31 bits, which writes nothing, gives an empty string.
        char buf[8] = {};
        int index = 0;
        utf8::encode_unicode_character(buf, &index, c.cp);
        EXPECT_EQ(c.bytes, hex(std::string(buf, index))) << std::hex << c.cp;
    }
}

TEST(TuString, InObjectAndHeapForms) {
    tu_string s;
    EXPECT_EQ(0, s.length());
    EXPECT_STREQ("", s.c_str());
    // The sizes cross the limit of 23 bytes in both directions, so the text has to move to the
    // heap and back into the object.
    for (int n : {22, 23, 24, 23, 5, 30, 23}) {
        s.resize(n);
        for (int i = 0; i < n; i++) s[i] = static_cast<char>('a' + i % 26);
        SCOPED_TRACE(n);
        EXPECT_EQ(n, s.length());
        // Read after the loop has overwritten all n characters, so the terminator must lie outside
        // them.
        EXPECT_EQ(0, s.c_str()[n]);
        EXPECT_EQ(n > 23, s.using_heap());
    }
    tu_string t("abcdefghijklmnopqrstuvw");  // 23 bytes: the marker byte is the terminator
    EXPECT_FALSE(t.using_heap());
    t += 'x';
    EXPECT_TRUE(t.using_heap());
    // 24 characters and the terminator make 25.
    EXPECT_EQ(25, t.heap_capacity());
    EXPECT_EQ("abcdefghijklmnopqrstuvwx", bytes_of(t));
    t.erase(0, 1);
    EXPECT_FALSE(t.using_heap());
    EXPECT_EQ("bcdefghijklmnopqrstuvwx", bytes_of(t));
}

TEST(TuString, GrowsGeometricallyByteByByte) {
    tu_string s;
    int reallocations = 0;
    int capacity = 0;
    for (int i = 0; i < 100000; i++) {
        s += static_cast<char>('a' + i % 26);
        if (s.heap_capacity() != capacity) {
            capacity = s.heap_capacity();
            reallocations++;
        }
    }
    EXPECT_EQ(100000, s.length());
    // Growing by half from 25 bytes passes 100000 in about 21 steps, whereas a fixed step of 16
    // bytes would need thousands.
    EXPECT_LT(reallocations, 40);
}

TEST(TuString, ConstructionAndAssignment) {
    EXPECT_EQ(0, tu_string(static_cast<const char*>(nullptr)).length());
    tu_string s("keep");
    // Assigning null keeps the old text, while constructing from null above gives an empty string.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ("keep", bytes_of(s));
    // The digits cannot come from negating the value, as -INT_MIN does not fit in an int.
    EXPECT_EQ("-2147483648", bytes_of(tu_string(INT_MIN)));
    EXPECT_EQ("0", bytes_of(tu_string(0)));
    // The explicit length keeps the zero byte inside the text, and comparing two strings looks
    // past it.
    tu_string with_nul("a\0b", 3);
    EXPECT_EQ(3, with_nul.length());
    tu_string copy(with_nul);
    EXPECT_TRUE(copy == with_nul);
    EXPECT_TRUE(with_nul == "a");  // C-string comparison stops at the NUL
    s = s;
    EXPECT_EQ("keep", bytes_of(s));
}

TEST(TuString, AppendingToItselfDoubles) {
    tu_string s("01234567890123456789");
    // The text being appended lives in the storage that has to grow from 20 to 40 characters, so
    // it must not be read from a released or overwritten buffer. The short case below does the
    // same without leaving the object.
    s += s;
    EXPECT_TRUE(s.using_heap());
    EXPECT_EQ("0123456789012345678901234567890123456789", bytes_of(s));
    tu_string small("ab");
    small += small;
    EXPECT_EQ("abab", bytes_of(small));
}

TEST(TuString, InsertAndErase) {
    tu_string s("ace");
    s.insert(1, 'b');
    s.insert(3, 'd');
    // Index 5 equals the length, which is allowed and appends.
    s.insert(5, 'f');
    EXPECT_EQ("abcdef", bytes_of(s));
    // The arguments are an index and a count, so this removes "bcde".
    s.erase(1, 4);
    EXPECT_EQ("af", bytes_of(s));
    EXPECT_EQ("ab", bytes_of(tu_string("a") + tu_string("b")));
}

TEST(TuString, Ordering) {
    EXPECT_FALSE(tu_string("abc") < tu_string("abc"));
    EXPECT_TRUE(tu_string("ab") < tu_string("abc"));
    EXPECT_FALSE(tu_string("abc") < tu_string("ab"));
    // Bytes compare as unsigned: as a signed char, 0xE9 would be -23 and sort before 'z'.
    EXPECT_TRUE(tu_string("z") < tu_string("\xE9"));
    EXPECT_TRUE(tu_string("abc") > tu_string("ab"));
    EXPECT_TRUE(tu_string("B") < tu_string("a"));  // case matters
}

TEST(TuStringi, FoldsAsciiCaseOnly) {
    EXPECT_TRUE(tu_stringi("Hello") == tu_stringi("hELLO"));
    // By raw bytes 'a' (0x61) is greater than 'B' (0x42); only the folded order makes this false.
    EXPECT_FALSE(tu_stringi("a") > tu_stringi("B"));
    EXPECT_TRUE(tu_stringi("b") > tu_stringi("A"));
    EXPECT_FALSE(tu_stringi("\xC3\xA9") == tu_stringi("\xC3\x89"));
    tu_string with_nul("ab\0cd", 5);
    tu_stringi copy(with_nul.to_tu_stringi());
    EXPECT_EQ(2, copy.length());  // copies through the C string
    tu_stringi a("x"), b("y");
    tu_swap(&a, &b);
    EXPECT_STREQ("y", a.c_str());
    EXPECT_STREQ("x", b.c_str());
}

TEST(TuString, Utf8Operations) {
    const tu_string s("\x61\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // Four characters of one, two, three and four bytes. Indexes below count characters, not
    // bytes, and an index past the last one reads as 0.
    EXPECT_EQ(4, s.utf8_length());
    EXPECT_EQ(0x4E2Du, s.utf8_char_at(2));
    EXPECT_EQ(0u, s.utf8_char_at(4));
    const struct {
        int start, end;
        const char* bytes;
    } subs[] = {
        {1, 3, "C3 A9 E4 B8 AD"},
        {2, 2, ""},
        {0, 5, "61 C3 A9 E4 B8 AD F0 9F 98 80"},
        {0, 4, "61 C3 A9 E4 B8 AD F0 9F 98 80"},
        {-3, 1, "61"},
        {3, 1, ""},        // start after end: empty, no stop
        {2, 100, "E4 B8 AD F0 9F 98 80"},
        {6, 9, ""},        // wholly past the end
    };
    // The range excludes its end. A negative start counts as 0 and an end past the text is pulled
    // back, so -3 to 1 gives just the first character.
    for (const auto& c : subs) {
        EXPECT_EQ(c.bytes, hex(bytes_of(s.utf8_substring(c.start, c.end)))) << c.start << ".." << c.end;
    }
    // A cut sequence adds nothing to the count.
    EXPECT_EQ(1, tu_string::utf8_char_count("a\xE4\xB8", 3));
    // A character starting before the limit counts whole.
    EXPECT_EQ(2, tu_string::utf8_char_count("a\xE4\xB8\xAD", 2));
}

TEST(TuString, CaseMapping) {
    const tu_string s("\x73\x74\x72\x61\xC3\x9F\x65\x20\xC3\xA4");
    // The sharp s (C3 9F) stays as it is, while the a with dots (C3 A4) gets its capital.
    EXPECT_EQ("53 54 52 41 C3 9F 45 20 C3 A4", hex(bytes_of(s.utf8_to_upper())));
    EXPECT_EQ("abc", bytes_of(tu_string("AbC").utf8_to_lower()));
    // Bytes that do not decode come out as U+FFFD, so the result can be longer than the input: two
    // bytes become four.
    EXPECT_EQ("EF BF BD 41", hex(bytes_of(tu_string("\x80" "a").utf8_to_upper())));
}

TEST(TuString, WideConversionAndAppend) {
    const unsigned short pair[] = {0xD83D, 0xDE00, 0};
    tu_string out("previous text");
    tu_string::encode_utf8_from_wchar(&out, pair);
    // The two 16-bit units are not joined into one character; each becomes three bytes of its own.
    // The old text in the output is replaced.
    EXPECT_EQ("ED A0 BD ED B8 80", hex(bytes_of(out)));
    const unsigned int wide[] = {0x41, 0x80000000u, 0x1F600, 0};
    tu_string::encode_utf8_from_wchar(&out, wide);
    // The value that cannot be encoded is skipped and the conversion goes on to the zero.
    EXPECT_EQ("41 F0 9F 98 80", hex(bytes_of(out)));
    tu_string s;
    s.append_wide_char(static_cast<unsigned int>(0));
    s.append_wide_char(0x80000000u);
    EXPECT_EQ(0, s.length());
    s.append_wide_char(static_cast<unsigned short>(0xE9));
    EXPECT_EQ("C3 A9", hex(bytes_of(s)));
}

TEST(TuString, PrintfCutsAt499) {
    std::string long_text(600, 'x');
    EXPECT_EQ(499, string_printf("%s", long_text.c_str()).length());
    EXPECT_EQ("7-ab", bytes_of(string_printf("%d-%s", 7, "ab")));
}

TEST(NumericHelpers, TableSizingAndClamps) {
    // Bits needed for the numbers 0 to n - 1: for n = 4, log2(3) + 1 is 2.58 and chops to 2; for n
    // = 5, log2(4) + 1 is 3. In the last row the float logarithm of 2097151 rounds up to 21, which
    // gives 22.
    const struct {
        int n, bits;
    } sizing[] = {{2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {1025, 11}, {(1 << 21) - 1, 21}, {1 << 21, 22}};
    for (const auto& c : sizing) {
        EXPECT_EQ(c.bits, fchop(swfplayer::log2(static_cast<float>(c.n - 1)) + 1)) << c.n;
    }
    // This is the table size n = 1: the logarithm is minus infinity, and the chop turns it into
    // INT_MIN.
    EXPECT_EQ(INT_MIN, fchop(swfplayer::log2(0.0f) + 1));
    EXPECT_EQ(2, fchop(2.9f));
    EXPECT_EQ(-2, fchop(-2.9f));
    // A plain cast of NaN or infinity to int is undefined in C++, so fchop has to settle these
    // results itself.
    EXPECT_EQ(0, fchop(NAN));
    EXPECT_EQ(INT_MAX, fchop(INFINITY));
    EXPECT_EQ(INT_MIN, fchop(-INFINITY));
    EXPECT_EQ(10.0f, swfplayer::log2(1024.0f));
    EXPECT_TRUE(std::isnan(swfplayer::log2(-1.0f)));

    EXPECT_EQ(1.0f, fclamp(5, 0, 1));
    EXPECT_EQ(0.0f, fclamp(-5, 0, 1));
    EXPECT_EQ(0.5f, fclamp(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(1.0f, fclamp(NAN, 0, 1));
    // With a NaN on either side, fmin gives its second argument and fmax its first, so the order
    // of the arguments matters to callers.
    EXPECT_TRUE(std::isnan(swfplayer::fmin(1, NAN)));
    EXPECT_EQ(1.0f, swfplayer::fmin(NAN, 1));
    EXPECT_TRUE(std::isnan(swfplayer::fmax(NAN, 1)));
    EXPECT_EQ(1.0f, swfplayer::fmax(1, NAN));
    EXPECT_EQ(3, iclamp(7, 0, 3));
    EXPECT_EQ(0, iclamp(-7, 0, 3));
    EXPECT_EQ(2, iclamp(2, 0, 3));
}

TEST(NumericHelpersDeathTest, MisuseStopsTheProgram) {
    EXPECT_DEATH(iclamp(1, 3, 0), "min <= max");
    EXPECT_DEATH(fclamp(1, 3, 0), "xmin <= xmax");
    tu_string s("abc");
    // Index 3 is still allowed, as it reads the terminator; 4 is the first one refused.
    EXPECT_DEATH((void)s[4], "index >= 0 && index <= size");
    // 2 + 2 goes past the length of 3. The plus sign is escaped because the text is matched as a
    // regular expression.
    EXPECT_DEATH(s.erase(2, 2), "index \\+ count <= length");
}

}  // namespace
