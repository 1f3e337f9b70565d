/*
 * Converts between UTF-8 bytes and code points, one character at a time. Decoding takes the length
 * from the lead byte, gathers six bits from each byte after it, then rejects values that had a
 * shorter form; encoding picks the length from the value's range. The decoder returns 0 only on
 * reaching a NUL, so a loop can run until it sees 0.
 */
#include "base/utf8.h"

namespace utf8 {

namespace {
const unsigned int kInvalid = 0xFFFD;
}

unsigned int decode_next_unicode_character(const char** utf8_buffer) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*utf8_buffer);
    const unsigned int first = *p;
    if (first == 0) return 0;
    ++p;
    *utf8_buffer = reinterpret_cast<const char*>(p);
    if (first < 0x80) return first;

    int continuation;
    unsigned int value;
    // The smallest value that needs this length; anything lower was written with too many bytes.
    unsigned int least;
    if ((first & 0xE0) == 0xC0) {
        continuation = 1;
        value = first & 0x1F;
        least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        continuation = 2;
        value = first & 0x0F;
        least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        continuation = 3;
        value = first & 0x07;
        least = 0x10000;
    } else if ((first & 0xFC) == 0xF8) {
        continuation = 4;
        value = first & 0x03;
        least = 0x200000;
    } else if ((first & 0xFE) == 0xFC) {
        continuation = 5;
        value = first & 0x01;
        least = 0x4000000;
    } else {
        return kInvalid;  // a stray continuation byte, 0xFE or 0xFF
    }

    for (int i = 0; i < continuation; ++i) {
        const unsigned int byte = *p;
        if (byte == 0) return 0;  // cut off by the end of the text
        // Not a continuation byte: leave it to start the next character.
        if ((byte & 0xC0) != 0x80) return kInvalid;
        ++p;
        *utf8_buffer = reinterpret_cast<const char*>(p);
        value = (value << 6) | (byte & 0x3F);
    }

    // The bytes C0 80 give value 0, below the least of 0x80, so they decode to U+FFFD and cannot
    // pass for the end of the text.
    if (value < least) return kInvalid;  // overlong form
    // Surrogate halves need three bytes: ED A0 80 gathers to 0xD800 and is refused here.
    if (continuation == 2 && ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)) {
        return kInvalid;
    }
    return value;
}

void encode_unicode_character(char* buffer, int* index, unsigned int c) {
    char* out = buffer + *index;
    int n;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        n = 2;
    } else if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        n = 3;
    } else if (c < 0x200000) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        n = 4;
    } else if (c < 0x4000000) {
        out[0] = static_cast<char>(0xF8 | (c >> 24));
        n = 5;
    } else if (c < 0x80000000u) {
        out[0] = static_cast<char>(0xFC | (c >> 30));
        n = 6;
    } else {
        return;
    }
    for (int i = 1; i < n; ++i) {
        // Six bits per byte, highest first: 0x20AC has n = 3, so after the lead byte E2 the shifts
        // are 6 and 0, giving 82 and AC.
        out[i] = static_cast<char>(0x80 | ((c >> (6 * (n - 1 - i))) & 0x3F));
    }
    *index += n;
}

}  // namespace utf8
