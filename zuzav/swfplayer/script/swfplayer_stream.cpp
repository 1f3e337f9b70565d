/*
 * Decodes movie data from a tu_file in two modes that share one partly used byte. Bit fields
 * consume that byte from its top bit down, while whole-byte reads first call align, which throws
 * the leftover bits away. Tags nest through a stack of end positions: open_tag pushes where the
 * body ends, set_position will not seek past the innermost end, and close_tag pops it and jumps
 * there however much was read. Each open_tag therefore needs its own close_tag.
 */
#include "script/swfplayer_stream.h"

#include <cstring>

#include "base/swfplayer_log.h"
#include "base/tu_file.h"

namespace swfplayer {

stream::stream(tu_file* input) : m_input(input), m_current_byte(0), m_unused_bits(0) {}

stream::~stream() {}

unsigned int stream::read_uint(int bitcount) {
    // Counts come partly from file data; beyond 32 the field is read as
    // its low 32 bits' worth and the rest skipped, never shifted past 31.
    if (bitcount < 0) bitcount = 0;
    if (bitcount > 32) {
        log_error("stream: bit field of %d bits read as 32\n", bitcount);
        // Reads and drops the leading excess, so a 40-bit field loses its first 8 bits and returns
        // the last 32.
        read_uint(bitcount - 32);
        bitcount = 32;
    }
    unsigned int value = 0;
    int bits_needed = bitcount;
    while (bits_needed > 0) {
        if (m_unused_bits == 0) {
            m_current_byte = m_input->read8();
            m_unused_bits = 8;
        }
        // The field takes the whole rest of the byte: those bits move up to leave room for the
        // ones still to come.
        if (bits_needed >= m_unused_bits) {
            value |= static_cast<unsigned int>(m_current_byte) << (bits_needed - m_unused_bits);
            bits_needed -= m_unused_bits;
            m_current_byte = 0;
            m_unused_bits = 0;
        } else {
            // The field ends inside this byte. For 5 bits of 0xB6 the value is 0xB6 >> 3 = 22, and
            // the mask 7 keeps 6 as the 3 bits left. Without the mask, bits already used would
            // leak into the next field.
            value |= static_cast<unsigned int>(m_current_byte) >> (m_unused_bits - bits_needed);
            m_current_byte &= static_cast<unsigned char>((1 << (m_unused_bits - bits_needed)) - 1);
            m_unused_bits = static_cast<unsigned char>(m_unused_bits - bits_needed);
            bits_needed = 0;
        }
    }
    return value;
}

int stream::read_sint(int bitcount) {
    unsigned int value = read_uint(bitcount);
    // Extends the sign bit upward: the 5-bit value 22 has bit 4 set, so the bits from 5 up are
    // filled and the result is 22 - 32 = -10. Widths 0 and 32 are left out because the shifts
    // would be undefined there.
    if (bitcount > 0 && bitcount < 32 && (value & (1u << (bitcount - 1)))) value |= ~0u << bitcount;
    return static_cast<int>(value);
}

unsigned char stream::read_u8() {
    align();
    return m_input->read8();
}

signed char stream::read_s8() { return static_cast<signed char>(read_u8()); }

unsigned short stream::read_u16() {
    align();
    return m_input->read_le16();
}

short stream::read_s16() { return static_cast<short>(read_u16()); }

unsigned int stream::read_u32() {
    align();
    return m_input->read_le32();
}

int stream::read_s32() { return static_cast<int>(read_u32()); }

// Signed 16.16 fixed point: the raw value 0x00018000 is 98304, and 98304 / 65536 = 1.5.
float stream::read_fixed() { return static_cast<float>(read_s32()) / 65536.0f; }

float stream::read_float16() {
    const unsigned int u = read_u16();
    const unsigned int sign = (u >> 15) & 1;
    const unsigned int exponent = (u >> 10) & 0x1F;
    const unsigned int mantissa = u & 0x3FF;
    unsigned int bits = sign << 31;
    // Rebias of the exponent for a 32-bit float, 127 - 16 = 111: the input 0x4000 has exponent 16,
    // which becomes 127 and yields 1.0. Exponent 0 skips this, so zero stays zero.
    if (exponent != 0) bits |= (exponent + 111) << 23;
    bits |= mantissa << 13;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float stream::read_float() {
    const unsigned int bits = read_u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double stream::read_double() {
    align();
    const unsigned long long bits = m_input->read_le64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int stream::read_byte(void* buffer, int count) {
    align();
    return m_input->read_bytes(buffer, count);
}

// Seven bits per byte, lowest group first, with the top bit meaning that another byte follows.
// After each shift that flag sits at bit 7, 14, 21 or 28, which is what the masks test and then
// clear. The bytes 0xAC 0x02 give 0x2C | (2 << 7) = 300. A fifth byte is the last one read, and
// only its low 4 bits fit.
unsigned int stream::read_vu32() {
    unsigned int result = read_u8();
    if (!(result & 0x80)) return result;
    result = (result & 0x7F) | (static_cast<unsigned int>(read_u8()) << 7);
    if (!(result & 0x4000)) return result;
    result = (result & 0x3FFF) | (static_cast<unsigned int>(read_u8()) << 14);
    if (!(result & 0x200000)) return result;
    result = (result & 0x1FFFFF) | (static_cast<unsigned int>(read_u8()) << 21);
    if (!(result & 0x10000000)) return result;
    result = (result & 0x0FFFFFFF) | (static_cast<unsigned int>(read_u8()) << 28);
    return result;
}

int stream::read_variable_count() {
    int count = read_u8();
    // 0xFF is an escape, not a count: the real count follows in 16 bits.
    if (count == 0xFF) count = read_u16();
    return count;
}

void stream::read_string(tu_string* out) {
    align();
    *out = "";
    // The end of the data ends the string too (a damaged file need not
    // hold its terminator).
    for (;;) {
        if (m_input->get_eof()) break;
        const char c = static_cast<char>(m_input->read8());
        if (c == 0) break;
        *out += c;
    }
}

void stream::read_string_with_length(tu_string* out) { read_string_with_length(read_u8(), out); }

void stream::read_string_with_length(int count, tu_string* out) {
    align();
    *out = "";
    // A count of zero or less yields an empty string, and the end of the data cuts a longer one
    // short.
    for (int i = 0; i < count && !m_input->get_eof(); i++) *out += static_cast<char>(m_input->read8());
}

int stream::get_position() const { return m_input->get_position(); }

// Clamps to the end of the innermost open tag. Without an open tag no limit applies here, and
// leftover bits are dropped because they belong to the old place.
void stream::set_position(int pos) {
    align();
    if (m_tag_stack.size() > 0 && pos > m_tag_stack.back()) {
        log_error("stream: position %d beyond the tag's end %d refused\n", pos, m_tag_stack.back());
        pos = m_tag_stack.back();
    }
    m_input->set_position(pos);
}

int stream::get_tag_end_position() const {
    TU_ASSERT(m_tag_stack.size() > 0);
    return m_tag_stack.back();
}

// The header holds the type in its upper 10 bits and the length in the lower 6: 0x0243 is type 9,
// length 3. Length 0x3F means that a 32-bit length follows.
int stream::open_tag() {
    align();
    const int tag_header = read_u16();
    const int tag_type = tag_header >> 6;
    int tag_length = tag_header & 0x3F;
    if (tag_length == 0x3F) tag_length = read_s32();
    if (get_verbose_parse()) log_msg("---------------tag type = %d, tag length = %d\n", tag_type, tag_length);
    // Measured after the header, so the end counts from the body. The sum is made in 64 bits and
    // capped, since a huge length would overflow an int; a negative length counts as 0.
    long long end = static_cast<long long>(get_position()) + (tag_length < 0 ? 0 : tag_length);
    if (end > 0x7FFFFFFF) end = 0x7FFFFFFF;
    m_tag_stack.push_back(static_cast<int>(end));
    return tag_type;
}

void stream::close_tag() {
    TU_ASSERT(m_tag_stack.size() > 0);
    const int end_pos = m_tag_stack.back();
    m_tag_stack.pop_back();
    if (end_pos != get_position() && get_verbose_parse()) {
        log_msg("tag is not correctly read, tag length is not respected\n");
    }
    // Goes to the file directly: set_position would now measure against the enclosing tag, as this
    // one is already popped.
    m_input->set_position(end_pos);
    m_unused_bits = 0;
}

}  // namespace swfplayer
