/*
 * Presents the inflated form of a zlib stream as a read-only tu_file. make_inflater binds an
 * inflater_impl to the callbacks, which receive it back as appdata. Reads pull compressed blocks
 * from the source and advance a logical position counted in inflated bytes; seeking works by
 * inflating and discarding, from the start again when going backwards. An error makes later reads
 * return 0 and later seeks fail. Closing hands the compressed bytes not used back to the source.
 */
#include "base/zlib_adapter.h"

#include <zlib.h>

#include "base/base_limits.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/utility.h"

namespace zlib_adapter {

namespace {
const int kBufferSize = 4096;
}

class inflater_impl {
public:
    explicit inflater_impl(tu_file* in)
        : m_in(in), m_initial_stream_pos(0), m_logical_stream_pos(0), m_at_eof(false), m_error(0),
          m_limit(swfplayer::get_base_limits().inflate_size_limit) {
        TU_ASSERT(m_in);
        // The compressed data starts wherever the source stands now, not necessarily at 0; reset
        // returns to this position.
        m_initial_stream_pos = m_in->get_position();
        m_zstream.zalloc = Z_NULL;
        m_zstream.zfree = Z_NULL;
        m_zstream.opaque = Z_NULL;
        m_zstream.next_in = Z_NULL;
        m_zstream.avail_in = 0;
        m_zstream.next_out = Z_NULL;
        m_zstream.avail_out = 0;
        const int err = inflateInit(&m_zstream);
        // Tracks whether zlib holds state to free, so that end and the destructor between them
        // call inflateEnd just once.
        m_zstream_ready = err == Z_OK;
        if (err != Z_OK) fail("inflateInit", err);
    }

    ~inflater_impl() {
        if (m_zstream_ready) inflateEnd(&m_zstream);
    }

    int inflate_from_stream(void* dst, int bytes) {
        if (m_error) return 0;
        if (bytes <= 0) return 0;  // an empty output area would read as a zlib buffer error
        // Data that ends exactly at the limit is accepted if zlib has already reported the end;
        // otherwise asking for more is refused.
        if (m_logical_stream_pos >= m_limit) {
            if (!m_at_eof) refuse_over_limit();
            return 0;
        }
        // With a limit of 10000 and 8192 bytes delivered, a request for 4096 shrinks to 1808, and
        // the next call meets the test above.
        if (bytes > m_limit - m_logical_stream_pos) bytes = static_cast<int>(m_limit - m_logical_stream_pos);

        m_zstream.next_out = static_cast<Bytef*>(dst);
        m_zstream.avail_out = bytes;
        for (;;) {
            // Input left over from the previous call is used up before the source is read again.
            if (m_zstream.avail_in == 0) {
                const int got = m_in->read_bytes(m_rawdata, kBufferSize);
                if (got <= 0) break;  // the source ran dry: not an error, not the end
                m_zstream.next_in = m_rawdata;
                m_zstream.avail_in = got;
            }
            const int err = inflate(&m_zstream, Z_SYNC_FLUSH);
            if (err == Z_STREAM_END) {
                m_at_eof = true;
                break;
            }
            if (err != Z_OK) {
                fail("inflate", err);
                break;
            }
            if (m_zstream.avail_out == 0) break;
        }
        // Output produced before an error or the end still counts and is returned.
        const int delivered = bytes - static_cast<int>(m_zstream.avail_out);
        m_logical_stream_pos += delivered;
        m_zstream.next_out = Z_NULL;
        m_zstream.avail_out = 0;
        return delivered;
    }

    void reset() {
        m_error = 0;
        m_at_eof = false;
        if (!m_zstream_ready || inflateReset(&m_zstream) != Z_OK) {
            fail("inflateReset", Z_STREAM_ERROR);
            return;
        }
        m_zstream.next_in = Z_NULL;
        // The buffered input belongs to a later source position and must be dropped before
        // starting over.
        m_zstream.avail_in = 0;
        m_zstream.next_out = Z_NULL;
        m_zstream.avail_out = 0;
        m_in->set_position(m_initial_stream_pos);
        m_logical_stream_pos = 0;
    }

    // The source is read in blocks, so it can stand beyond the end of the compressed data. At
    // position 5000 with 300 bytes unused it goes back to 4700, where the next reader continues.
    // avail_in is left as it is, so a second call would step back again.
    void rewind_unused_bytes() {
        if (m_zstream.avail_in == 0) return;
        const int pos = m_in->get_position();
        const int rewound_pos = pos - static_cast<int>(m_zstream.avail_in);
        TU_ASSERT(pos >= 0);
        TU_ASSERT(pos >= m_initial_stream_pos);
        TU_ASSERT(rewound_pos >= 0);
        TU_ASSERT(rewound_pos >= m_initial_stream_pos);
        m_in->set_position(rewound_pos);
    }

    int end() {
        rewind_unused_bytes();
        int status = 0;
        if (m_zstream_ready && inflateEnd(&m_zstream) != Z_OK) status = tu_file::TU_FILE_CLOSE_ERROR;
        m_zstream_ready = false;
        return status;
    }

    tu_file* m_in;
    z_stream m_zstream;
    int m_initial_stream_pos;
    int m_logical_stream_pos;
    bool m_at_eof;
    unsigned char m_rawdata[kBufferSize];
    int m_error;

private:
    void fail(const char* what, int err) {
        m_error = 1;
        swfplayer::log_error("zlib_adapter: %s failed (%d: %s) after %d inflated bytes; the stream stops\n", what,
                             err, m_zstream.msg ? m_zstream.msg : "no message", m_logical_stream_pos);
    }

    void refuse_over_limit() {
        m_error = 1;
        swfplayer::log_error("zlib_adapter: the data inflates past %lld bytes, the limit; the stream stops\n",
                             m_limit);
    }

    bool m_zstream_ready;
    long long m_limit;
};

namespace {

int inflate_read(void* dst, int bytes, void* appdata) {
    inflater_impl* inf = static_cast<inflater_impl*>(appdata);
    if (inf->m_error) return 0;
    return inf->inflate_from_stream(dst, bytes);
}

int inflate_write(const void*, int, void*) {
    // An inflating stream is read-only; no input can get here.
    TU_ASSERT(0);
    return 0;
}

int inflate_seek(int pos, void* appdata) {
    inflater_impl* inf = static_cast<inflater_impl*>(appdata);
    if (inf->m_error) return tu_file::TU_FILE_SEEK_ERROR;
    if (pos < 0) return tu_file::TU_FILE_SEEK_ERROR;
    // zlib cannot run backwards, so an earlier position means inflating again from the start.
    if (pos < inf->m_logical_stream_pos) inf->reset();
    unsigned char temp[kBufferSize];
    while (inf->m_logical_stream_pos < pos) {
        int to_read_this_time = pos - inf->m_logical_stream_pos;
        // Seeking from 0 to 10000 discards 4096, 4096 and then 1808 bytes.
        if (to_read_this_time > kBufferSize) to_read_this_time = kBufferSize;
        TU_ASSERT(to_read_this_time > 0);
        const int bytes_read = inf->inflate_from_stream(temp, to_read_this_time);
        TU_ASSERT(bytes_read <= to_read_this_time);
        // When the data stops before pos, the result is still 0 and inflate_tell gives the
        // position reached.
        if (bytes_read == 0) break;
    }
    TU_ASSERT(inf->m_logical_stream_pos <= pos);
    return 0;
}

int inflate_seek_to_end(void* appdata) {
    inflater_impl* inf = static_cast<inflater_impl*>(appdata);
    if (inf->m_error) return tu_file::TU_FILE_SEEK_ERROR;
    unsigned char temp[kBufferSize];
    while (inf->inflate_from_stream(temp, kBufferSize) > 0) {
    }
    return 0;
}

int inflate_tell(const void* appdata) { return static_cast<const inflater_impl*>(appdata)->m_logical_stream_pos; }

// True only once zlib has reported the end of its stream; a source that merely ran dry leaves it
// false.
bool inflate_get_eof(void* appdata) { return static_cast<inflater_impl*>(appdata)->m_at_eof; }

int inflate_close(void* appdata) {
    inflater_impl* inf = static_cast<inflater_impl*>(appdata);
    // Must come before the delete, as it repositions the source; the source itself is not closed.
    const int status = inf->end();
    delete inf;
    return status;
}

}  // namespace

// The source must outlive the returned file, since reading, seeking backwards and closing all use
// it.
tu_file* make_inflater(tu_file* in) {
    TU_ASSERT(in);
    inflater_impl* inflater = new inflater_impl(in);
    return new tu_file(inflater, inflate_read, inflate_write, inflate_seek, inflate_seek_to_end, inflate_tell,
                       inflate_get_eof, inflate_close);
}

}  // namespace zlib_adapter
