#ifndef ZUZAV_BASE_TU_FILE_H
#define ZUZAV_BASE_TU_FILE_H

// tu_file: the player's byte stream. A data pointer, seven operations and
// an error code; the operations decide what the stream reads from: a
// stdio FILE, a memory buffer, or functions a caller hands in (the
// inflating stream is one such). On top: typed little-endian reads and
// writes, a line reader, formatted output and bulk copies.
//
// Failures of input are results: an open that fails leaves get_error()
// 1, short reads show in the counts, a typed read past the end gives 0.
// A stream is used by one thread at a time and is never copied.

#include <cstdio>

#include "base/membuf.h"

class tu_string;

class tu_file {
public:
    typedef int (*read_func)(void* dst, int bytes, void* appdata);
    typedef int (*write_func)(const void* src, int bytes, void* appdata);
    typedef int (*seek_func)(int pos, void* appdata);
    typedef int (*seek_to_end_func)(void* appdata);
    typedef int (*tell_func)(const void* appdata);
    typedef bool (*get_eof_func)(void* appdata);
    typedef int (*close_func)(void* appdata);

    enum { TU_FILE_NO_ERROR = 0, TU_FILE_OPEN_ERROR = 1, TU_FILE_SEEK_ERROR = 4, TU_FILE_CLOSE_ERROR = 5 };
    enum memory_buffer_enum { memory_buffer };

    tu_file(void* appdata, read_func rf, write_func wf, seek_func sf, seek_to_end_func ef, tell_func tf,
            get_eof_func gef, close_func cf = nullptr);
    // A stream its opener chose (the player opens no file by name); a
    // null one is a file that could not be opened.
    tu_file(FILE* fp, bool autoclose);
    explicit tu_file(memory_buffer_enum m);
    tu_file(memory_buffer_enum m, int size, const void* data);
    ~tu_file();
    tu_file(const tu_file&) = delete;
    tu_file& operator=(const tu_file&) = delete;

    int read_bytes(void* dst, int num);
    int write_bytes(const void* src, int num);
    int get_position() const;
    void set_position(int pos);
    void go_to_end();
    bool get_eof();
    int get_error() const { return m_error; }
    void close();

    unsigned char read8();
    unsigned char read_byte() { return read8(); }
    unsigned short read16();
    unsigned short read_le16();
    unsigned int read32();
    unsigned int read_le32();
    unsigned long long read64();
    unsigned long long read_le64();
    float read_float32();

    void write8(unsigned char v);
    void write_byte(unsigned char v) { write8(v); }
    void write16(unsigned short v);
    void write_le16(unsigned short v);
    void write32(unsigned int v);
    void write_le32(unsigned int v);
    void write_float32(float v);

    void write_string(const char* str);
    // Reads one line: up to a newline, a zero byte or the end of data,
    // dropping a carriage return before the stop. Returns the string's
    // length + 1, or max_length when the line was cut; 0 (nothing stored)
    // when max_length is below 1.
    int read_string(char* dst, int max_length);
    // Reads a zero-terminated string into *out. Stops at max_length
    // bytes (a refusal: logged, false) or at the end of data (false).
    bool read_cstring(tu_string* out, int max_length);
    int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Bulk copies end at the end of data, at an error, and also when a
    // step delivers nothing (a truncated inflating stream never reports
    // its end).
    void copy_from(tu_file* src);
    void copy_to(membuf* dst);
    int copy_bytes(tu_file* src, int byte_count);

private:
    void install_std_backend(FILE* fp, bool autoclose);
    void install_memory_backend(void* buf);
    void forget_backend();

    void* m_data;
    read_func m_read;
    write_func m_write;
    seek_func m_seek;
    seek_to_end_func m_seek_to_end;
    tell_func m_tell;
    get_eof_func m_get_eof;
    close_func m_close;
    int m_error;
};

namespace swfplayer {

// The host's file opener: given a name, a new stream the caller owns and
// deletes; a file that cannot be opened comes back as a stream whose
// get_error() is nonzero. Null until a host registers one.
typedef tu_file* (*file_opener_callback)(const char* name);
extern file_opener_callback s_opener_function;
void register_file_opener_callback(file_opener_callback opener);

}  // namespace swfplayer

#endif
