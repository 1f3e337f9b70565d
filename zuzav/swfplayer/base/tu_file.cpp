/*
 * Carries each stream operation through a small table of function pointers, filled with the stdio
 * functions, the memory functions or a caller's own. The constructors choose the table, and the
 * byte-level calls hand m_data to the chosen function. Typed reads and writes, strings and bulk
 * copies sit on top of read_bytes and write_bytes, so they need no knowledge of the back end.
 * close() passes the data to the back end's close function and then empties the table, after which
 * byte operations have no function to call.
 */
#include "base/tu_file.h"

#include <cstdarg>
#include <cstring>

#include "base/container.h"
#include "base/swfplayer_log.h"

namespace {

// --- stdio back end ---

int std_read_func(void* dst, int bytes, void* appdata) {
    TU_ASSERT(appdata);
    TU_ASSERT(dst);
    // fread takes an unsigned count, so a negative one would turn into a huge request; it is
    // answered with 0 here.
    if (bytes <= 0) return 0;
    return static_cast<int>(std::fread(dst, 1, bytes, static_cast<FILE*>(appdata)));
}

int std_write_func(const void* src, int bytes, void* appdata) {
    TU_ASSERT(appdata);
    TU_ASSERT(src);
    if (bytes <= 0) return 0;
    return static_cast<int>(std::fwrite(src, 1, bytes, static_cast<FILE*>(appdata)));
}

int std_seek_func(int pos, void* appdata) {
    TU_ASSERT(appdata);
    FILE* fp = static_cast<FILE*>(appdata);
    if (pos < 0) return tu_file::TU_FILE_SEEK_ERROR;
    // clearerr drops the error flag as well as the end-of-file flag; fseek by itself clears only
    // the latter.
    clearerr(fp);
    return std::fseek(fp, pos, SEEK_SET) == -1 ? tu_file::TU_FILE_SEEK_ERROR : 0;
}

int std_seek_to_end_func(void* appdata) {
    TU_ASSERT(appdata);
    return std::fseek(static_cast<FILE*>(appdata), 0, SEEK_END) == -1 ? tu_file::TU_FILE_SEEK_ERROR : 0;
}

int std_tell_func(const void* appdata) {
    TU_ASSERT(appdata);
    const long pos = std::ftell(static_cast<FILE*>(const_cast<void*>(appdata)));
    // Positions are ints; a file past 2 GiB reports -1 like a failure.
    return pos > 0x7FFFFFFF ? -1 : static_cast<int>(pos);
}

// feof turns true only after a read has tried to go past the end, so it can still be false when
// exactly the last byte has been read. The memory back end reports the end at once. Loops over
// get_eof() must therefore also stop on a read that delivers nothing.
bool std_get_eof_func(void* appdata) {
    TU_ASSERT(appdata);
    return std::feof(static_cast<FILE*>(appdata)) != 0;
}

int std_close_func(void* appdata) {
    TU_ASSERT(appdata);
    return std::fclose(static_cast<FILE*>(appdata)) == EOF ? tu_file::TU_FILE_CLOSE_ERROR : 0;
}

// --- memory back end ---

struct filebuf {
    // The state behind one memory stream. The position stays within 0 to m_.size(), and the size
    // itself is legal: it means the end of data. m_read_only is separate from the flag inside
    // membuf and is tested in resize(), so a stream built over given data cannot change its
    // length.
    membuf m_;
    int m_position;
    bool m_read_only;

    filebuf() : m_position(0), m_read_only(false) {}
    filebuf(int size, const void* data) : m_(data, size), m_position(0), m_read_only(true) {}

    bool is_valid() const { return m_position >= 0 && m_position <= m_.size(); }

    bool resize(int new_size) {
        if (m_read_only) return false;
        m_.resize(new_size);
        // Shrinking below the position would break is_valid(), so the position is pulled back to
        // the new end.
        if (m_position > m_.size()) m_position = m_.size();
        return true;
    }

    unsigned char* get_cursor() { return static_cast<unsigned char*>(m_.data()) + m_position; }
};

int mem_read_func(void* dst, int bytes, void* appdata) {
    TU_ASSERT(appdata);
    TU_ASSERT(dst);
    filebuf* buf = static_cast<filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    if (bytes <= 0) return 0;
    // A read near the end is cut short, not refused: with 10 bytes and the position at 8, a
    // request for 5 copies 2 and returns 2, and the next one returns 0.
    const int left = buf->m_.size() - buf->m_position;
    const int n = bytes < left ? bytes : left;
    if (n > 0) {
        std::memcpy(dst, static_cast<const unsigned char*>(buf->m_.data()) + buf->m_position, n);
        buf->m_position += n;
    }
    return n;
}

int mem_write_func(const void* src, int bytes, void* appdata) {
    TU_ASSERT(appdata);
    TU_ASSERT(src);
    filebuf* buf = static_cast<filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    if (bytes <= 0) return 0;
    // Tested by subtraction because position + bytes could overflow an int: at position 0x7FFFFFF0
    // there is room for 15 more, so a write of 16 returns 0.
    if (bytes > 0x7FFFFFFF - buf->m_position) return 0;
    const int end = buf->m_position + bytes;
    if (end > buf->m_.size()) {
        if (!buf->resize(end)) return 0;
    }
    // The cursor is taken after the resize because growing may move the storage.
    std::memcpy(buf->get_cursor(), src, bytes);
    buf->m_position += bytes;
    return bytes;
}

int mem_seek_func(int pos, void* appdata) {
    TU_ASSERT(appdata);
    filebuf* buf = static_cast<filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    // A negative position can come from a reader's arithmetic over a
    // corrupt length: refuse it and stay put.
    if (pos < 0) return tu_file::TU_FILE_SEEK_ERROR;
    if (pos <= buf->m_.size()) {
        buf->m_position = pos;
        return 0;
    }
    // Past the end the position is clamped: seeking to 20 in a 12-byte buffer leaves it at 12 and
    // still returns the error.
    buf->m_position = buf->m_.size();
    return tu_file::TU_FILE_SEEK_ERROR;
}

int mem_seek_to_end_func(void* appdata) {
    TU_ASSERT(appdata);
    filebuf* buf = static_cast<filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    buf->m_position = buf->m_.size();
    return 0;
}

int mem_tell_func(const void* appdata) {
    TU_ASSERT(appdata);
    const filebuf* buf = static_cast<const filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    return buf->m_position;
}

bool mem_get_eof_func(void* appdata) {
    TU_ASSERT(appdata);
    filebuf* buf = static_cast<filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    return buf->m_position >= buf->m_.size();
}

int mem_close_func(void* appdata) {
    TU_ASSERT(appdata);
    filebuf* buf = static_cast<filebuf*>(appdata);
    TU_ASSERT(buf->is_valid());
    // The stream owns its filebuf, so closing ends the buffer's life; tu_file::close() clears
    // m_data right afterwards.
    delete buf;
    return 0;
}

}  // namespace

// The functions receive appdata unchanged. cf may be null and is therefore left out of the
// assertion; closing then touches nothing and appdata stays the caller's to release.
tu_file::tu_file(void* appdata, read_func rf, write_func wf, seek_func sf, seek_to_end_func ef, tell_func tf,
                 get_eof_func gef, close_func cf)
    : m_data(appdata), m_read(rf), m_write(wf), m_seek(sf), m_seek_to_end(ef), m_tell(tf), m_get_eof(gef),
      m_close(cf), m_error(TU_FILE_NO_ERROR) {
    TU_ASSERT(rf && wf && sf && ef && tf && gef);
}

// The error starts as an open failure and is cleared only once a back end is installed. The table
// is emptied first because the destructor runs close() even after a null fp, and close() tests
// m_close.
tu_file::tu_file(FILE* fp, bool autoclose) : m_error(TU_FILE_OPEN_ERROR) {
    forget_backend();
    if (fp == nullptr) return;
    install_std_backend(fp, autoclose);
    m_error = TU_FILE_NO_ERROR;
}

void tu_file::install_std_backend(FILE* fp, bool autoclose) {
    m_data = fp;
    m_read = std_read_func;
    m_write = std_write_func;
    m_seek = std_seek_func;
    m_seek_to_end = std_seek_to_end_func;
    m_tell = std_tell_func;
    m_get_eof = std_get_eof_func;
    // Without autoclose the FILE outlives the stream and its owner must close it.
    m_close = autoclose ? std_close_func : nullptr;
}

tu_file::tu_file(memory_buffer_enum) : m_error(TU_FILE_NO_ERROR) { install_memory_backend(new filebuf); }

tu_file::tu_file(memory_buffer_enum, int size, const void* data) : m_error(TU_FILE_NO_ERROR) {
    install_memory_backend(new filebuf(size, data));
}

// Takes a void pointer because filebuf is local to this .cpp and the header cannot name it. buf
// must be a filebuf made with new, since mem_close_func deletes it.
void tu_file::install_memory_backend(void* buf) {
    m_data = buf;
    m_read = mem_read_func;
    m_write = mem_write_func;
    m_seek = mem_seek_func;
    m_seek_to_end = mem_seek_to_end_func;
    m_tell = mem_tell_func;
    m_get_eof = mem_get_eof_func;
    m_close = mem_close_func;
}

tu_file::~tu_file() { close(); }

void tu_file::forget_backend() {
    m_data = nullptr;
    m_read = nullptr;
    m_write = nullptr;
    m_seek = nullptr;
    m_seek_to_end = nullptr;
    m_tell = nullptr;
    m_get_eof = nullptr;
    m_close = nullptr;
}

// Emptying the table makes a second close() do nothing, such as the destructor's after an explicit
// one.
void tu_file::close() {
    if (m_close) m_close(m_data);
    forget_backend();
}

int tu_file::read_bytes(void* dst, int num) {
    TU_ASSERT(m_read);
    return m_read(dst, num, m_data);
}

int tu_file::write_bytes(const void* src, int num) {
    TU_ASSERT(m_write);
    return m_write(src, num, m_data);
}

int tu_file::get_position() const {
    TU_ASSERT(m_tell);
    return m_tell(m_data);
}

// The back end's result is not passed on; a caller that must know where the stream ended up has to
// ask get_position().
void tu_file::set_position(int pos) {
    TU_ASSERT(m_seek);
    m_seek(pos, m_data);
}

void tu_file::go_to_end() {
    TU_ASSERT(m_seek_to_end);
    m_seek_to_end(m_data);
}

bool tu_file::get_eof() {
    TU_ASSERT(m_get_eof);
    return m_get_eof(m_data);
}

// Typed reads assemble the bytes themselves: a short read leaves the
// missing bytes 0 instead of whatever the stack held.
unsigned char tu_file::read8() {
    unsigned char b = 0;
    read_bytes(&b, 1);
    return b;
}

unsigned short tu_file::read_le16() {
    // Low byte first: the bytes 0x34 0x12 give 0x1234, and if only 0x34 is left the result is
    // 0x0034.
    unsigned char b[2] = {0, 0};
    read_bytes(b, 2);
    return static_cast<unsigned short>(b[0] | (b[1] << 8));
}

unsigned int tu_file::read_le32() {
    unsigned char b[4] = {0, 0, 0, 0};
    read_bytes(b, 4);
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<unsigned int>(b[0]) | (static_cast<unsigned int>(b[1]) << 8) |
           (static_cast<unsigned int>(b[2]) << 16) | (static_cast<unsigned int>(b[3]) << 24);
}

unsigned long long tu_file::read_le64() {
    unsigned char b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    read_bytes(b, 8);
    unsigned long long v = 0;
    // Runs from the last byte to the first so that b[7] ends up on top: the bytes 1, 2 and six
    // zeros give 0x0201.
    for (int i = 7; i >= 0; i--) v = (v << 8) | b[i];
    return v;
}

// The hosts are little-endian: host order is the little-endian order.
unsigned short tu_file::read16() { return read_le16(); }
unsigned int tu_file::read32() { return read_le32(); }
unsigned long long tu_file::read64() { return read_le64(); }

float tu_file::read_float32() {
    const unsigned int bits = read_le32();
    float f;
    // The four bytes are the float's bit pattern, not an integer to convert; memcpy moves them
    // without breaking the aliasing rules.
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

void tu_file::write8(unsigned char v) { write_bytes(&v, 1); }

void tu_file::write_le16(unsigned short v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    write_bytes(b, 2);
}

void tu_file::write_le32(unsigned int v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    write_bytes(b, 4);
}

void tu_file::write16(unsigned short v) { write_le16(v); }
void tu_file::write32(unsigned int v) { write_le32(v); }

void tu_file::write_float32(float v) {
    unsigned int bits;
    std::memcpy(&bits, &v, sizeof(bits));
    write_le32(bits);
}

// The closing zero is not written, so text meant for read_cstring() needs a write8(0) after it.
// str must not be null.
void tu_file::write_string(const char* str) {
    for (; *str; str++) write8(static_cast<unsigned char>(*str));
}

int tu_file::read_string(char* dst, int max_length) {
    if (max_length < 1) return 0;
    int i = 0;
    while (i < max_length) {
        char c = 0;
        const int got = read_bytes(&c, 1);
        if (got <= 0 || c == '\n' || c == 0) {
            // For "ab\r\n" the newline arrives with i at 3; the carriage return is taken back, the
            // zero goes to dst[2] and the result is 3.
            if (i > 0 && dst[i - 1] == '\r') i--;
            dst[i] = 0;
            return i + 1;
        }
        dst[i++] = c;
    }
    dst[max_length - 1] = 0;
    return max_length;
}

bool tu_file::read_cstring(tu_string* out, int max_length) {
    TU_ASSERT(out);
    out->resize(0);
    for (;;) {
        char c = 0;
        if (read_bytes(&c, 1) <= 0) return false;
        if (c == 0) return true;
        // Tested only when another non-zero byte arrives, so a string of exactly max_length bytes
        // plus its zero still passes. On either failure *out keeps what was read so far.
        if (out->length() >= max_length) {
            swfplayer::log_error("tu_file: a string runs past %d bytes; refused\n", max_length);
            return false;
        }
        *out += c;
    }
}

int tu_file::printf(const char* fmt, ...) {
    char buffer[1000];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, ap);
    va_end(ap);
    // Output is cut to 999 characters. strlen measures what is in the buffer, whereas vsnprintf's
    // own result would be the uncut length.
    return write_bytes(buffer, static_cast<int>(std::strlen(buffer)));
}

void tu_file::copy_from(tu_file* src) {
    while (!src->get_eof()) {
        unsigned char b = 0;
        const int got = src->read_bytes(&b, 1);
        if (src->get_error() != 0) break;
        // Catches the end that a FILE reports only after a failed read; without it a stray zero
        // byte would be written.
        if (got <= 0) break;
        write8(b);
    }
}

// Appends to dst by growing it a step, reading into the new part and trimming to what arrived.
// With 100 bytes in dst and 5000 in a memory stream, the size goes 100, 4196, 8292 and back to
// 5100.
void tu_file::copy_to(membuf* dst) {
    const int kStep = 4096;
    while (!get_eof()) {
        const int old_size = dst->size();
        if (old_size > 0x7FFFFFFF - kStep) {
            swfplayer::log_error("tu_file: copy_to stops at %d bytes, the largest buffer\n", old_size);
            break;
        }
        dst->resize(old_size + kStep);
        int got = read_bytes(static_cast<unsigned char*>(dst->data()) + old_size, kStep);
        if (got < 0) got = 0;
        dst->resize(old_size + got);
        if (get_error() != 0) break;
        if (got == 0) break;
    }
}

// Returns the bytes written, and stops at the first step that falls short. Asked for 10000 from a
// source holding 5000, it moves 4096, then 904 of the next 4096, and returns 5000. A negative
// count copies nothing and returns 0.
int tu_file::copy_bytes(tu_file* src, int byte_count) {
    unsigned char buffer[4096];
    int bytes_left = byte_count;
    while (bytes_left > 0) {
        const int to_copy = bytes_left < static_cast<int>(sizeof(buffer)) ? bytes_left : static_cast<int>(sizeof(buffer));
        int read_count = src->read_bytes(buffer, to_copy);
        if (read_count < 0) read_count = 0;
        int write_count = read_count > 0 ? write_bytes(buffer, read_count) : 0;
        if (write_count < 0) write_count = 0;
        TU_ASSERT(write_count <= read_count);
        TU_ASSERT(read_count <= to_copy);
        TU_ASSERT(to_copy <= bytes_left);
        bytes_left -= write_count;
        if (write_count < to_copy) return byte_count - bytes_left;
    }
    TU_ASSERT(bytes_left == 0 || byte_count < 0);
    return byte_count < 0 ? 0 : byte_count;
}

namespace swfplayer {

// A plain pointer without a lock: the last registration wins, and callers must test it for null.
file_opener_callback s_opener_function = nullptr;

void register_file_opener_callback(file_opener_callback opener) { s_opener_function = opener; }

}  // namespace swfplayer
