/*
 * Converts zero-terminated text between UTF-8 and arrays of 16-bit units, and trims or searches
 * such arrays. One helper finds character boundaries from the lead byte, and both the count and
 * the decoding loop use it, so the count sizes the new array and the loop fills exactly that many
 * units. The way back walks the units twice: first to check surrogates and add up bytes, then to
 * write. The functions share no state, and the arrays the two conversions return belong to the
 * caller.
 */
#include "support/ccUTF8.h"

#include "platform/CCCommon.h"

#include <cstddef>
#include <new>

NS_CC_BEGIN

namespace {

// Length of a character from its lead byte. A stray continuation byte
// counts as a character of its own.
int leadLength(unsigned char c) {
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    if (c < 0xFE) return 6;
    // 0xFE and 0xFF lead no sequence, so they step by one byte like a stray continuation byte.
    return 1;
}

// The start of the next character, never beyond the terminator: a
// sequence cut short by the 0 byte ends there.
const char* nextChar(const char* p) {
    int len = leadLength(static_cast<unsigned char>(*p));
    for (int i = 1; i < len; ++i)
        if (p[i] == '\0') return p + i;
    return p + len;
}

}  // namespace

// Counts units, not characters, so a surrogate pair counts as two. Null counts as empty text.
int cc_wcslen(const unsigned short* str) {
    if (!str) return 0;
    int i = 0;
    while (str[i] != 0) ++i;
    return i;
}

// For the bytes 61 C3 A9 a limit of 2 gives 1, because the second character would end at byte 3; a
// limit of 3 gives 2. Null text gives 0.
long cc_utf8_strlen(const char* p, int max) {
    if (!p) return 0;
    long count = 0;
    if (max < 0) {
        while (*p) {
            p = nextChar(p);
            ++count;
        }
        return count;
    }
    if (max == 0 || *p == '\0') return 0;
    const char* start = p;
    while (p - start < max && *p) {
        const char* next = nextChar(p);
        if (next - start > max) break;  // cut off by the limit: not counted
        ++count;
        p = next;
    }
    return count;
}

// The mask strips the length bits from the lead byte, and each continuation byte then adds six
// bits. E2 82 AC gives 2, then 0x82, then 0x20AC.
int cc_utf8_get_char(const char* p) {
    unsigned char c = static_cast<unsigned char>(*p);
    int len;
    int mask;
    if (c < 0x80) { len = 1; mask = 0x7F; }
    else if ((c & 0xE0) == 0xC0) { len = 2; mask = 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; mask = 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; mask = 0x07; }
    else if ((c & 0xFC) == 0xF8) { len = 5; mask = 0x03; }
    else if ((c & 0xFE) == 0xFC) { len = 6; mask = 0x01; }
    else return -1;
    // Unsigned so that six-byte forms shift without overflow; the caller
    // keeps the low 16 bits anyway.
    unsigned int result = c & static_cast<unsigned int>(mask);
    for (int i = 1; i < len; ++i) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80) return -1;  // also stops at the terminator
        result = (result << 6) | (b & 0x3F);
    }
    return static_cast<int>(result & 0x7FFFFFFF);
}

// A null text leaves rUtf16Size untouched. Otherwise the size is stored before the allocation, so
// it is set even when null comes back for lack of memory. The stored size leaves out the closing 0
// unit.
unsigned short* cc_utf8_to_utf16(const char* str_old, int length, int* rUtf16Size) {
    if (!str_old) return nullptr;
    long len = cc_utf8_strlen(str_old, length);
    if (rUtf16Size) *rUtf16Size = static_cast<int>(len);
    unsigned short* str_new = new (std::nothrow) unsigned short[static_cast<size_t>(len) + 1];
    if (!str_new) return nullptr;
    const char* p = str_old;
    for (long i = 0; i < len; ++i) {
        int ch = cc_utf8_get_char(p);
        str_new[i] = ch < 0 ? 0xFFFF : static_cast<unsigned short>(ch & 0xFFFF);
        // Must step the way cc_utf8_strlen counted, even after an invalid sequence. Any other step
        // would make the loop run past the terminator or stop early.
        p = nextChar(p);
    }
    str_new[len] = 0;
    return str_new;
}

int cc_unichar_to_utf8(unsigned short c, char* outbuf) {
    int len;
    unsigned int first;
    if (c < 0x80) { first = 0; len = 1; }
    else if (c < 0x800) { first = 0xC0; len = 2; }
    else { first = 0xE0; len = 3; }
    if (outbuf) {
        unsigned int v = c;
        // Fills from the last byte back, six bits at a time; what is left goes into the lead byte.
        // 0x20AC writes AC, then 82, then 2 | 0xE0 = E2.
        for (int i = len - 1; i > 0; --i) {
            outbuf[i] = static_cast<char>((v & 0x3F) | 0x80);
            v >>= 6;
        }
        outbuf[0] = static_cast<char>(v | first);
    }
    return len;
}

// A negative len reads up to the 0 unit; otherwise reading stops at len or at a 0 unit, whichever
// comes first. items_written leaves out the terminator.
char* cc_utf16_to_utf8(const unsigned short* str, long len, long* items_read, long* items_written) {
    if (!str) return nullptr;
    long n_bytes = 0;
    unsigned int high = 0;
    const unsigned short* in = str;
    while ((len < 0 || in - str < len) && *in) {
        unsigned int c = *in;
        if (c >= 0xDC00 && c < 0xE000) {  // low surrogate
            if (!high) {
                CCLogError("Invalid sequence in conversion input");
                return nullptr;
            }
            // D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600. Its low 16 bits, 0xF600,
            // are what gets measured here and written below, as three bytes.
            unsigned int wc = (high - 0xD800) * 0x400 + (c - 0xDC00) + 0x10000;
            n_bytes += cc_unichar_to_utf8(static_cast<unsigned short>(wc & 0xFFFF), nullptr);
            high = 0;
        } else {
            // A high surrogate must be followed directly by its low one, so any other unit here
            // breaks the pair.
            if (high) {
                CCLogError("Invalid sequence in conversion input");
                return nullptr;
            }
            if (c >= 0xD800 && c < 0xDC00) high = c;
            else n_bytes += cc_unichar_to_utf8(static_cast<unsigned short>(c), nullptr);
        }
        ++in;
    }
    // Passing items_read is how a caller accepts input that ends in the middle of a pair; without
    // it such input is an error.
    if (high && !items_read) {
        CCLogError("Partial character sequence at end of input");
        return nullptr;
    }
    long examined = in - str;
    if (high) --examined;  // the held high surrogate is left out

    char* result = new (std::nothrow) char[static_cast<size_t>(n_bytes) + 1];
    if (!result) return nullptr;
    char* out = result;
    high = 0;
    // No checks are needed here, since the first pass has proved the pairing. Both passes must
    // measure a unit alike, or the writes would overrun the n_bytes + 1 buffer.
    for (const unsigned short* p = str; p < str + examined; ++p) {
        unsigned int c = *p;
        if (c >= 0xD800 && c < 0xDC00) {
            high = c;
            continue;
        }
        unsigned int wc = c;
        if (c >= 0xDC00 && c < 0xE000) {
            wc = (high - 0xD800) * 0x400 + (c - 0xDC00) + 0x10000;
            high = 0;
        }
        out += cc_unichar_to_utf8(static_cast<unsigned short>(wc & 0xFFFF), out);
    }
    *out = '\0';
    if (items_written) *items_written = out - result;
    if (items_read) *items_read = in - str;
    return result;
}

// The closing 0 unit is not copied, and null gives an empty vector.
std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short* str) {
    std::vector<unsigned short> str_new;
    if (!str) return str_new;
    int len = cc_wcslen(str);
    for (int i = 0; i < len; ++i) str_new.push_back(str[i]);
    return str_new;
}

bool isspace_unicode(unsigned short ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

// Keeps the units before index. An index outside the array changes nothing.
void cc_utf8_trim_from(std::vector<unsigned short>* str, int index) {
    int size = static_cast<int>(str->size());
    if (index >= size || index < 0) return;
    str->erase(str->begin() + index, str->end());
}

// Moves last_index back to the first unit of the trailing run and cuts there. "a b" with two
// spaces after it has the run at 3 and 4, so three units stay; a text of spaces alone becomes
// empty.
void cc_utf8_trim_ws(std::vector<unsigned short>* str) {
    int len = static_cast<int>(str->size());
    if (len <= 0) return;
    int last_index = len - 1;
    if (!isspace_unicode((*str)[last_index])) return;
    for (int i = last_index - 1; i >= 0; --i) {
        if (isspace_unicode((*str)[i])) last_index = i;
        else break;
    }
    cc_utf8_trim_from(str, last_index);
}

// Answers an index, or -1 when the text is empty or holds nothing but c.
int cc_utf8_find_last_not_char(std::vector<unsigned short> str, unsigned short c) {
    int len = static_cast<int>(str.size());
    for (int i = len - 1; i >= 0; --i)
        if (str[i] != c) return i;
    return -1;
}

NS_CC_END
