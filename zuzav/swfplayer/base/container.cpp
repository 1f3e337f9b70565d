/*
 * Implements the byte string's storage and editing, its UTF-8 helpers, and the hash functions the
 * tables use. Text of up to 23 bytes lives inside the object and longer text in a heap buffer;
 * resize does the moves between the two, keeping the terminator and the marker byte right. Methods
 * that add text call resize first and fetch the buffer afterwards, because it may have moved. The
 * UTF-8 methods walk from the start of the text and take a decoded 0 as its end. Copies, length
 * changes, equality tests and Bernstein hashes of long text report their size through note_work.
 */
#include "base/container.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

#include "base/utf8.h"

std::atomic<void (*)(int)> tu_string::s_large_work{nullptr};

tu_string::tu_string(const char* str) : tu_string() {
    if (str) *this = str;
}

// Takes exactly buflen bytes, so NUL bytes inside are kept and count in the length. The copy is
// skipped for 0 bytes, and resize supplies the terminator.
tu_string::tu_string(const char* buf, int buflen) : tu_string() {
    TU_ASSERT(buflen >= 0);
    resize(buflen);
    if (buflen > 0) std::memcpy(get_buffer(), buf, buflen);
}

tu_string::tu_string(int val) : tu_string() {
    char scratch[50];
    std::snprintf(scratch, sizeof(scratch), "%d", val);
    *this = scratch;
}

// Assignment reads the marker of the target, so the default constructor has to make a valid empty
// string first.
tu_string::tu_string(const tu_string& str) : tu_string() { *this = str; }

tu_string::~tu_string() {
    if (using_heap()) std::free(m_union.m_heap.m_buffer);
}

// Null leaves the present text as it is; it does not empty the string.
void tu_string::operator=(const char* str) {
    if (str == nullptr) return;
    const size_t n = std::strlen(str);
    TU_ASSERT(n < 0x7FFFFFFF);
    note_work(static_cast<int>(n));
    resize(static_cast<int>(n));
    std::memcpy(get_buffer(), str, n + 1);
}

void tu_string::operator=(const tu_string& str) {
    if (this == &str) return;
    // Both in the object (most names and short texts): the whole object
    // is the copy, without a call to resize or to the C library.
    if (!using_heap() && !str.using_heap()) {
        m_union = str.m_union;
        return;
    }
    const int n = str.length();
    note_work(n);
    resize(n);
    std::memcpy(get_buffer(), str.get_buffer(), n + 1);
    TU_ASSERT(get_buffer()[size()] == 0);
}

void tu_string::resize(int new_size) {
    TU_ASSERT(new_size >= 0);
    const int old_size = length();
    if (new_size == old_size) return;
    // Reports the whole new length, not the difference: one byte added to a text of 70000 bytes
    // reports 70001.
    note_work(new_size);

    if (!using_heap()) {
        if (new_size <= kLocalCapacity) {
            // A length of 5 stores 18 in the last byte. At length 23 the marker is 0, and the
            // terminator written next falls on that same byte.
            set_marker(kLocalCapacity - new_size);
            m_union.m_local.m_buffer[new_size] = 0;
            return;
        }
        // Moving to the heap: a buffer of exactly the new length, zeroed.
        TU_ASSERT(new_size < 0x7FFFFFFF);
        const int buffer_size = new_size + 1;
        char* buffer = static_cast<char*>(std::calloc(buffer_size, 1));
        if (!buffer) tu_out_of_memory("tu_string");
        // The text has to be copied out before the heap fields are set, because they share the
        // object's first bytes with it.
        std::memcpy(buffer, m_union.m_local.m_buffer, old_size);
        set_marker(-1);
        m_union.m_heap.m_size = new_size;
        m_union.m_heap.m_buffer_size = buffer_size;
        m_union.m_heap.m_buffer = buffer;
        return;
    }

    if (new_size <= kLocalCapacity) {
        TU_ASSERT(old_size >= new_size);
        // The pointer is saved first, since copying the text into the object overwrites the heap
        // fields that hold it.
        char* old_buffer = m_union.m_heap.m_buffer;
        set_marker(kLocalCapacity - new_size);
        std::memcpy(m_union.m_local.m_buffer, old_buffer, new_size);
        m_union.m_local.m_buffer[new_size] = 0;
        std::free(old_buffer);
        return;
    }

    // On the heap. Growth takes half again the needed size, so a text
    // built one byte at a time (a string read up to its NUL) costs linear
    // time; a buffer far larger than its text is given back.
    TU_ASSERT(new_size < 0x7FFFFFFF);
    const long long needed = static_cast<long long>(new_size) + 1;
    const int current = m_union.m_heap.m_buffer_size;
    long long wanted = current;
    if (needed > current) {
        // Going from 23 to 24 bytes made a buffer of 25; the next byte needs 26, which asks for 26
        // + 13 = 39.
        wanted = needed + needed / 2;
        if (wanted > 0x7FFFFFFF) wanted = 0x7FFFFFFF;
    } else if (needed < current / 4) {
        // Shrinks only below a quarter, so lengths that go up and down a little do not reallocate
        // each time. With a buffer of 1000, a length of 200 needs 201 and gives back the rest,
        // while a length of 300 keeps it all.
        wanted = needed;
    }
    if (wanted != current) {
        char* buffer = static_cast<char*>(std::realloc(m_union.m_heap.m_buffer, static_cast<size_t>(wanted)));
        if (!buffer) tu_out_of_memory("tu_string");
        m_union.m_heap.m_buffer = buffer;
        m_union.m_heap.m_buffer_size = static_cast<int>(wanted);
    }
    m_union.m_heap.m_size = new_size;
    m_union.m_heap.m_buffer[new_size] = 0;
    TU_ASSERT(marker() == static_cast<signed char>(~0));
}

void tu_string::operator+=(char ch) {
    const int old_length = length();
    resize(old_length + 1);
    // Overwrites the old terminator; resize has already written the new one behind it. A NUL given
    // here still adds one to the length.
    get_buffer()[old_length] = ch;
}

// The bytes are read after the resize, so str must not point into this string's own buffer. Null
// adds nothing.
void tu_string::operator+=(const char* str) {
    if (str == nullptr) return;
    const size_t added = std::strlen(str);
    const int old_length = length();
    TU_ASSERT(old_length >= 0);
    TU_ASSERT(added < static_cast<size_t>(0x7FFFFFFF - old_length));
    resize(old_length + static_cast<int>(added));
    std::memcpy(get_buffer() + old_length, str, added + 1);
}

void tu_string::operator+=(const tu_string& str) {
    const int added = str.length();
    const int old_length = length();
    TU_ASSERT(old_length >= 0);
    TU_ASSERT(added < 0x7FFFFFFF - old_length);
    resize(old_length + added);
    // Read after the resize: appending a string to itself doubles it.
    std::memcpy(get_buffer() + old_length, str.get_buffer(), added);
}

tu_string tu_string::operator+(const tu_string& str) const {
    tu_string result(*this);
    result += str;
    return result;
}

void tu_string::insert(int index, char ch) {
    TU_ASSERT(index >= 0 && index <= size());
    const int old_length = length();
    resize(old_length + 1);
    char* buf = get_buffer();
    // The count takes in the old terminator, which becomes the new one. Inserting b at 1 in "ac"
    // moves two bytes, the c and the NUL; an index equal to the old length appends.
    std::memmove(buf + index + 1, buf + index, old_length - index + 1);
    buf[index] = ch;
}

void tu_string::erase(int index, int count) {
    TU_ASSERT(index >= 0 && count >= 0);
    TU_ASSERT(index + count <= length());
    char* buf = get_buffer();
    // The tail moves down before the length shrinks, as resize would cut it off. Erasing 3 bytes
    // at 1 from "hello" moves the single "o" and leaves "ho".
    std::memmove(buf + index, buf + index + count, length() - index - count);
    resize(length() - count);
}

void tu_string::append_wide_char(unsigned short ch) { append_wide_char(static_cast<unsigned int>(ch)); }

void tu_string::append_wide_char(unsigned int ch) {
    char scratch[8];
    int index = 0;
    utf8::encode_unicode_character(scratch, &index, ch);
    scratch[index] = 0;
    *this += scratch;
}

// Compares by length and bytes, so text after an embedded NUL counts here, while the comparison
// with a C string stops at the first NUL.
bool tu_string::operator==(const tu_string& str) const {
    if (length() != str.length()) return false;
    note_work(length());
    return std::memcmp(get_buffer(), str.get_buffer(), length()) == 0;
}

bool tu_string::operator==(const char* str) const { return std::strcmp(c_str(), str) == 0; }

// Orders by unsigned byte value; when one text is the beginning of the other, the shorter sorts
// first, as "ab" before "abc".
bool tu_string::operator<(const tu_string& str) const {
    const int a = length();
    const int b = str.length();
    const int common = a < b ? a : b;
    const int cmp = std::memcmp(get_buffer(), str.get_buffer(), common);
    if (cmp != 0) return cmp < 0;
    return a < b;
}

int tu_string::stricmp(const char* a, const char* b) { return strcasecmp(a, b); }

int tu_string::utf8_char_count(const char* buf, int buflen) {
    const char* p = buf;
    int count = 0;
    while (p - buf < buflen) {
        if (utf8::decode_next_unicode_character(&p) == 0) break;
        count++;
    }
    return count;
}

// Decodes from the first character on each call, so the cost rises with the index. An index below
// 0 or past the end gives 0.
unsigned int tu_string::utf8_char_at(int index) const {
    const char* p = c_str();
    unsigned int c = 0;
    for (int i = 0; i <= index; i++) {
        c = utf8::decode_next_unicode_character(&p);
        if (c == 0) return 0;
    }
    return c;
}

tu_string tu_string::utf8_substring(int start, int end) const {
    if (start >= end || end <= 0) return tu_string();
    const char* p = c_str();
    // A start below 0 counts as 0; one past the text never matches.
    const char* start_ptr = start <= 0 ? p : nullptr;
    const char* end_ptr = p;
    for (int k = 0;; k++) {
        // Noted before decoding, so a start right at the end of the text matches the terminator
        // and gives an empty string. For "héllo" from 1 to 3, the start is byte 1 and the end byte
        // 4: the three bytes of "él".
        if (k == start) start_ptr = p;
        const unsigned int c = utf8::decode_next_unicode_character(&p);
        if (k + 1 == end || c == 0) {
            // The decoder stays on the terminator at the end, so an end
            // past the last character ends there.
            end_ptr = p;
            break;
        }
    }
    if (start_ptr == nullptr) return tu_string();
    return tu_string(start_ptr, static_cast<int>(end_ptr - start_ptr));
}

namespace {

tu_string map_case(const char* text, int (*map)(int)) {
    tu_string result;
    const char* p = text;
    for (;;) {
        unsigned int c = utf8::decode_next_unicode_character(&p);
        if (c == 0) break;
        // The C locale maps only ASCII letters; wider code points stay.
        if (c < 0x80) c = static_cast<unsigned int>(map(static_cast<int>(c)));
        result.append_wide_char(c);
    }
    return result;
}

template <class T>
void encode_utf8_from_wchar_generic(tu_string* result, const T* wstr) {
    // First pass: the byte count, terminator included.
    int bytes_needed = 0;
    // The first pass encodes into scratch only to count. The units 0x41, 0xE9 and 0 take 1 + 2 + 1
    // = 4 bytes, so the string is resized to 3 and the second pass writes its own terminator into
    // the fourth.
    char scratch[8];
    for (const T* p = wstr;; p++) {
        int offset = 0;
        utf8::encode_unicode_character(scratch, &offset, static_cast<unsigned int>(*p));
        TU_ASSERT(offset <= 6);
        bytes_needed += offset;
        if (*p == 0) break;
    }
    result->resize(bytes_needed - 1);
    int offset = 0;
    char* out = result->get_buffer();
    for (const T* p = wstr;; p++) {
        TU_ASSERT(offset < bytes_needed);
        utf8::encode_unicode_character(out, &offset, static_cast<unsigned int>(*p));
        TU_ASSERT(offset <= bytes_needed);
        if (*p == 0) break;
    }
    TU_ASSERT(offset == bytes_needed);
    TU_ASSERT((*result)[offset - 1] == 0);
    TU_ASSERT(result->length() == (int) strlen(result->c_str()));
}

}  // namespace

tu_string tu_string::utf8_to_upper() const { return map_case(c_str(), &toupper); }
tu_string tu_string::utf8_to_lower() const { return map_case(c_str(), &tolower); }

void tu_string::encode_utf8_from_wchar(tu_string* result, const unsigned int* wstr) {
    encode_utf8_from_wchar_generic(result, wstr);
}

void tu_string::encode_utf8_from_wchar(tu_string* result, const unsigned short* wstr) {
    encode_utf8_from_wchar_generic(result, wstr);
}

tu_string string_printf(const char* fmt, ...) {
    char buffer[500];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, ap);
    va_end(ap);
    return tu_string(buffer);
}

// Each step is h * 33 xor the byte, in 32 bits. The one byte "a" (97) with seed 5381 gives 177573
// xor 97 = 177604.
size_t bernstein_hash(const void* data_in, int size, unsigned int seed) {
    tu_string::note_work(size);
    const unsigned char* data = static_cast<const unsigned char*>(data_in);
    unsigned int h = seed;
    while (size > 0) {
        size--;
        h = ((h << 5) + h) ^ static_cast<unsigned int>(data[size]);
    }
    return h;
}

// Folds each byte with tolower, so that keys which tu_stringi finds equal through stricmp also get
// equal hashes; a table would miss them otherwise.
size_t bernstein_hash_case_insensitive(const void* data_in, int size, unsigned int seed) {
    tu_string::note_work(size);
    const unsigned char* data = static_cast<const unsigned char*>(data_in);
    unsigned int h = seed;
    while (size > 0) {
        size--;
        h = ((h << 5) + h) ^ static_cast<unsigned int>(tolower(data[size]));
    }
    return h;
}

size_t sdbm_hash(const void* data_in, int size, unsigned int seed) {
    const unsigned char* data = static_cast<const unsigned char*>(data_in);
    unsigned int h = seed;
    while (size > 0) {
        size--;
        // The shifts make h * 65599 (65536 + 64 - 1) before the byte is added.
        h = (h << 16) + (h << 6) - h + static_cast<unsigned int>(data[size]);
    }
    return h;
}
