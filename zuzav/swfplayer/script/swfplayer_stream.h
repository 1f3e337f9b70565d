#ifndef ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_STREAM_H
#define ZUZAV_SWFPLAYER_SCRIPT_SWFPLAYER_STREAM_H

// The reader every part of the player takes a movie's fields through:
// bit fields (most significant bit first), little-endian integers,
// fixed and floating point numbers, strings, variable-length integers
// and the nesting of tags. It keeps no buffer: each value is one read of
// the underlying tu_file.

#include "base/container.h"

class tu_file;

namespace swfplayer {

class stream {
public:
    explicit stream(tu_file* input);
    ~stream();

    unsigned int read_uint(int bitcount);
    int read_sint(int bitcount);
    bool read_bool() { return read_uint(1) != 0; }
    void align() {
        m_unused_bits = 0;
        m_current_byte = 0;
    }

    unsigned char read_u8();
    signed char read_s8();
    unsigned short read_u16();
    short read_s16();
    unsigned int read_u32();
    int read_s32();
    float read_fixed();
    float read_float16();
    float read_float();
    double read_double();
    int read_byte(void* buffer, int count);
    unsigned int read_vu32();
    unsigned int read_vu30() { return read_vu32(); }
    int read_vs32() { return static_cast<int>(read_vu32()); }
    int read_variable_count();

    void read_string(tu_string* out);
    void read_string_with_length(tu_string* out);
    void read_string_with_length(int count, tu_string* out);

    int get_position() const;
    void set_position(int pos);
    int get_tag_end_position() const;
    bool has_open_tag() const { return m_tag_stack.size() > 0; }
    int open_tag();
    void close_tag();
    tu_file* get_underlying_stream() { return m_input; }

private:
    tu_file* m_input;
    unsigned char m_current_byte;
    unsigned char m_unused_bits;
    array<int> m_tag_stack;
};

}  // namespace swfplayer

#endif
