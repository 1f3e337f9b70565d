#ifndef TALVO2D_SUPPORT_CCUTF8_H
#define TALVO2D_SUPPORT_CCUTF8_H

#include "platform/CCPlatformMacros.h"

#include <vector>

NS_CC_BEGIN

// Moving between UTF-8 and the 16-bit unit arrays the bitmap-font label
// lays out. A 16-bit text ends with a 0 unit; a character outside the
// basic plane keeps only its low 16 bits. Every walker stops at the
// terminator, even inside a multi-byte sequence.

int cc_wcslen(const unsigned short* str);

// Characters of a text: all of them for a negative limit, otherwise those
// that end within the first len bytes.
long cc_utf8_strlen(const char* p, int max);

// Made with new[]; the caller frees it with delete[]. An invalid sequence
// gives the unit 0xFFFF.
unsigned short* cc_utf8_to_utf16(const char* str_old, int length = -1, int* rUtf16Size = nullptr);

// Made with new[]; null for null text or an invalid surrogate sequence.
char* cc_utf16_to_utf8(const unsigned short* str, long len, long* items_read, long* items_written);

// UTF-8 length (1 to 3) of a 16-bit value; writes the bytes when outbuf
// is not null (no terminator).
int cc_unichar_to_utf8(unsigned short c, char* outbuf);

// One character's value, -1 for an invalid sequence (internal).
int cc_utf8_get_char(const char* p);

std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short* str);

bool isspace_unicode(unsigned short ch);
void cc_utf8_trim_ws(std::vector<unsigned short>* str);
void cc_utf8_trim_from(std::vector<unsigned short>* str, int index);
int cc_utf8_find_last_not_char(std::vector<unsigned short> str, unsigned short c);

NS_CC_END

#endif
