#ifndef ZUZAV_BASE_UTF8_H
#define ZUZAV_BASE_UTF8_H

// The UTF-8 codec under the player's strings: the original 31-bit form
// of up to six bytes. Malformed input decodes to U+FFFD and is never an
// error.

namespace utf8 {

// Decodes the character at *utf8_buffer, moves the read position past
// what it consumed and returns the code point; 0 at the end of the text
// (the position then stays on the NUL).
unsigned int decode_next_unicode_character(const char** utf8_buffer);

// Writes the UTF-8 form of ucs_character at buffer + *index and adds its
// byte count to *index. No terminator; callers give at least 6 free
// bytes. Code points from 0x80000000 up write nothing.
void encode_unicode_character(char* buffer, int* index, unsigned int ucs_character);

}  // namespace utf8

#endif
