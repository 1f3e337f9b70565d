/*
 * Decodes and encodes JPEG images row by row by plugging callbacks for errors, progress, input and
 * output into libjpeg. A decoder pulls bytes from its tu_file through a 4096-byte buffer, and an
 * encoder pushes them out through another. A fatal error in any callback or in libjpeg itself ends
 * in fail_with, which jumps back to the operation in progress, and that operation reports failure.
 * A decoder can take several images in turn, each opened by start_image and closed by
 * finish_image, while an encoder handles one image and is completed by finish.
 */
#include "base/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

#include "base/base_limits.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/utility.h"

namespace jpeg {

namespace {

const int kIoBufferSize = 4096;
// libjpeg's decompressor state after a complete image header, ready to
// start decompression (DSTATE_READY in its private header).
const int kStateReady = 202;

// libjpeg's fatal-error routine normally ends the process. Ours logs the
// message and jumps back to the operation that called into libjpeg;
// every such call sits behind a setjmp on this record.
struct error_mgr {
    // Must stay the first member: libjpeg hands back only a pointer to it, and fail_with casts
    // that pointer to the whole record. The jump target is valid only while the function that
    // called setjmp is still running, so each operation arms it anew.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void fail_with(j_common_ptr cinfo, const char* text) {
    swfplayer::log_error("jpeg: %s\n", text);
    // The jump skips the frames in between without running destructors, so the callbacks on the
    // way must not hold objects that need one.
    longjmp(reinterpret_cast<error_mgr*>(cinfo->err)->jump, 1);
}

[[noreturn]] void jpeg_error_exit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    fail_with(cinfo, message);
}

// Warnings (a premature end of data, a corrupt marker skipped) go to the
// player's log instead of the standard error stream.
void jpeg_output_message(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    swfplayer::log_msg("jpeg: %s\n", message);
}

void setup_jpeg_err(error_mgr* err) {
    jpeg_std_error(&err->pub);
    err->pub.error_exit = jpeg_error_exit;
    err->pub.output_message = jpeg_output_message;
}

// libjpeg keeps whole-image buffers for progressive data; past this it
// refuses (there is no backing store) instead of allocating.
long memory_limit() {
    // Computed in 64 bits and then capped, since long may have only 32. An image limit of 64 MiB
    // would give 4 * 64 + 16 = 272 MiB.
    const long long image_limit = swfplayer::get_base_limits().image_byte_limit;
    const long long limit = image_limit * 4 + (16LL << 20);
    return limit > 0x7FFFFFFFLL ? 0x7FFFFFFFL : static_cast<long>(limit);
}

// A progressive image may hold any number of scans, each a pass over the
// whole picture: a few kilobytes of tiny scans over a large one take
// seconds. Encoders write about ten.
const int kMaxScans = 100;

// Installed as the progress monitor, which libjpeg calls repeatedly while it works through the
// data. The count is therefore tested in the middle of jpeg_start_decompress or
// jpeg_read_scanlines, and the refusal jumps out of that call.
void check_scans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans) return;
    char text[96];
    snprintf(text, sizeof(text), "a progressive image of more than %d scans; refused", kMaxScans);
    fail_with(cinfo, text);
}

// --- source manager over a tu_file ---

struct rw_source {
    // First for the same reason as in error_mgr: cinfo->src points at this member, and the
    // callbacks cast it back to the whole record.
    jpeg_source_mgr m_pub;
    tu_file* m_in_stream;
    bool m_start_of_file;
    JOCTET m_buffer[kIoBufferSize];
};

// libjpeg calls this at the start of each datastream, so the empty-stream test and the marker swap
// apply again to the next refill. The buffer is left alone, because it may already hold the
// beginning of that datastream.
void init_source(j_decompress_ptr cinfo) {
    reinterpret_cast<rw_source*>(cinfo->src)->m_start_of_file = true;
}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
    rw_source* src = reinterpret_cast<rw_source*>(cinfo->src);
    // Reads as much as fits, so the stream position may run past the end of the image being
    // decoded; the surplus stays in m_buffer.
    int bytes_read = src->m_in_stream->read_bytes(src->m_buffer, kIoBufferSize);
    if (bytes_read <= 0) {
        if (src->m_start_of_file) fail_with(reinterpret_cast<j_common_ptr>(cinfo), "empty jpeg source stream.");
        // Data cut short: an end-of-image marker lets libjpeg finish the
        // image with a warning.
        src->m_buffer[0] = 0xFF;
        src->m_buffer[1] = JPEG_EOI;
        bytes_read = 2;
    }
    // SWF data may open with end-of-image, start-of-image; swapped, they
    // make an empty datastream that the header loop passes over.
    if (src->m_start_of_file && bytes_read >= 4 && src->m_buffer[0] == 0xFF && src->m_buffer[1] == 0xD9 &&
        src->m_buffer[2] == 0xFF && src->m_buffer[3] == 0xD8) {
        src->m_buffer[1] = 0xD8;
        src->m_buffer[3] = 0xD9;
    }
    src->m_pub.next_input_byte = src->m_buffer;
    src->m_pub.bytes_in_buffer = bytes_read;
    src->m_start_of_file = false;
    return TRUE;
}

// A skip may be longer than the buffer. With 1000 bytes buffered and 5000 to skip, one full refill
// follows and next_input_byte moves 4000 into it. Past the end of the stream each refill still
// supplies the two marker bytes, so the loop ends.
void skip_input_data(j_decompress_ptr cinfo, long num_bytes) {
    if (num_bytes <= 0) return;
    rw_source* src = reinterpret_cast<rw_source*>(cinfo->src);
    while (num_bytes > static_cast<long>(src->m_pub.bytes_in_buffer)) {
        num_bytes -= static_cast<long>(src->m_pub.bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    src->m_pub.next_input_byte += num_bytes;
    src->m_pub.bytes_in_buffer -= num_bytes;
}

// Nothing is released or dropped here: bytes left in the buffer may belong to the next datastream.
void term_source(j_decompress_ptr) {}

void setup_rw_source(j_decompress_ptr cinfo, tu_file* instream) {
    rw_source* src = new rw_source;
    std::memset(&src->m_pub, 0, sizeof(src->m_pub));
    src->m_in_stream = instream;
    src->m_start_of_file = true;
    src->m_pub.init_source = init_source;
    src->m_pub.fill_input_buffer = fill_input_buffer;
    src->m_pub.skip_input_data = skip_input_data;
    src->m_pub.resync_to_restart = jpeg_resync_to_restart;
    src->m_pub.term_source = term_source;
    // An empty buffer makes libjpeg call fill_input_buffer for its very first byte.
    src->m_pub.bytes_in_buffer = 0;
    src->m_pub.next_input_byte = nullptr;
    cinfo->src = &src->m_pub;
}

// --- destination manager over a tu_file ---

struct rw_dest {
    jpeg_destination_mgr m_pub;
    tu_file* m_out_stream;
    JOCTET m_buffer[kIoBufferSize];
};

void init_destination(j_compress_ptr cinfo) {
    rw_dest* dest = reinterpret_cast<rw_dest*>(cinfo->dest);
    TU_ASSERT(dest);
    dest->m_pub.next_output_byte = dest->m_buffer;
    dest->m_pub.free_in_buffer = kIoBufferSize;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
    rw_dest* dest = reinterpret_cast<rw_dest*>(cinfo->dest);
    TU_ASSERT(dest);
    // libjpeg calls this when the buffer is full and expects all of it to be written, so the whole
    // size is used and free_in_buffer is not consulted.
    if (dest->m_out_stream->write_bytes(dest->m_buffer, kIoBufferSize) != kIoBufferSize) {
        fail_with(reinterpret_cast<j_common_ptr>(cinfo), "jpeg::rw_dest couldn't write data.");
    }
    dest->m_pub.next_output_byte = dest->m_buffer;
    dest->m_pub.free_in_buffer = kIoBufferSize;
    return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
    rw_dest* dest = reinterpret_cast<rw_dest*>(cinfo->dest);
    TU_ASSERT(dest);
    // The last block is usually partial: with 4000 bytes still free, 4096 - 4000 = 96 are written.
    const int datacount = kIoBufferSize - static_cast<int>(dest->m_pub.free_in_buffer);
    if (datacount > 0 && dest->m_out_stream->write_bytes(dest->m_buffer, datacount) != datacount) {
        fail_with(reinterpret_cast<j_common_ptr>(cinfo), "jpeg::rw_dest::term_destination couldn't write data.");
    }
    // Nothing remains buffered: a failed finish is not flushed twice.
    dest->m_pub.free_in_buffer = kIoBufferSize;
}

void setup_rw_dest(j_compress_ptr cinfo, tu_file* outstream) {
    rw_dest* dest = new rw_dest;
    std::memset(&dest->m_pub, 0, sizeof(dest->m_pub));
    dest->m_out_stream = outstream;
    dest->m_pub.init_destination = init_destination;
    dest->m_pub.empty_output_buffer = empty_output_buffer;
    dest->m_pub.term_destination = term_destination;
    dest->m_pub.next_output_byte = dest->m_buffer;
    dest->m_pub.free_in_buffer = kIoBufferSize;
    cinfo->dest = &dest->m_pub;
}

// --- decoder ---

class input_impl : public input {
public:
    enum SWF_DEFINE_BITS_JPEG2_HEADER_ONLY { SWF_JPEG2_HEADER_ONLY };

    explicit input_impl(tu_file* in) : m_compressor_opened(false), m_ready(false) {
        if (!create(in)) return;
        m_ready = start_image();
    }

    input_impl(SWF_DEFINE_BITS_JPEG2_HEADER_ONLY, tu_file* in) : m_compressor_opened(false), m_ready(false) {
        if (!create(in)) return;
        if (setjmp(m_err.jump)) {
            jpeg_abort_decompress(&m_cinfo);
            return;
        }
        // Tables-only data (start, tables, end) comes back as such and
        // leaves libjpeg in its start state, keeping the tables.
        jpeg_read_header(&m_cinfo, FALSE);
        // No image is open yet, so the size getters have to wait for start_image. If the data held
        // a real image header, libjpeg is already in its ready state and start_image begins with
        // that image.
        m_ready = true;
    }

    ~input_impl() override {
        // Has to precede the deletion of the source, since finishing an image may still read up to
        // its end marker.
        finish_image();
        if (m_cinfo.src) {
            delete reinterpret_cast<rw_source*>(m_cinfo.src);
            m_cinfo.src = nullptr;
        }
        jpeg_destroy_decompress(&m_cinfo);
    }

    bool ready() const { return m_ready; }

    // Makes the next read start with a refill from the stream's current position. Without it,
    // bytes read ahead from earlier data would be parsed as the start of the next image.
    void discard_partial_buffer() override {
        if (m_cinfo.src) {
            m_cinfo.src->next_input_byte = nullptr;
            m_cinfo.src->bytes_in_buffer = 0;
        }
    }

    bool start_image() override {
        // The previous image must have been closed by finish_image or by a failed read_scanline.
        TU_ASSERT(m_compressor_opened == false);
        if (setjmp(m_err.jump)) {
            jpeg_abort_decompress(&m_cinfo);
            return false;
        }
        // Passes over tables-only and empty datastreams before the image.
        while (m_cinfo.global_state != kStateReady) jpeg_read_header(&m_cinfo, FALSE);

        // Tested before jpeg_start_decompress, which allocates the working buffers. The product
        // needs 64 bits: 65500 x 65500 x 3 is about 12.9 billion.
        const long long bytes =
            static_cast<long long>(m_cinfo.image_width) * m_cinfo.image_height * 3;
        const long long limit = swfplayer::get_base_limits().image_byte_limit;
        if (bytes > limit) {
            swfplayer::log_error("jpeg: a %u x %u image needs %lld bytes, over the limit of %lld; refused\n",
                                 m_cinfo.image_width, m_cinfo.image_height, bytes, limit);
            jpeg_abort_decompress(&m_cinfo);
            return false;
        }
        // Rows always come out as R, G, B: a grey image is widened, and
        // one that cannot be converted (CMYK) is refused rather than
        // written four bytes a pixel into three-byte rows.
        m_cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&m_cinfo);
        m_compressor_opened = true;
        return true;
    }

    void finish_image() override {
        if (!m_compressor_opened) return;
        // Cleared first, so that a failure below still leaves the decoder closed and a second call
        // does nothing.
        m_compressor_opened = false;
        if (setjmp(m_err.jump)) {
            jpeg_abort_decompress(&m_cinfo);
            return;
        }
        // An image left with rows unread is abandoned, not finished.
        if (m_cinfo.output_scanline < m_cinfo.output_height) {
            jpeg_abort_decompress(&m_cinfo);
        } else {
            jpeg_finish_decompress(&m_cinfo);
        }
    }

    int get_height() const override {
        TU_ASSERT(m_compressor_opened);
        return static_cast<int>(m_cinfo.output_height);
    }

    int get_width() const override {
        TU_ASSERT(m_compressor_opened);
        return static_cast<int>(m_cinfo.output_width);
    }

    bool read_scanline(unsigned char* rgb_data) override {
        if (!m_compressor_opened) return false;
        TU_ASSERT(m_cinfo.output_scanline < m_cinfo.output_height);
        if (setjmp(m_err.jump)) {
            // A failed row closes the image: later calls return false at once, finish_image has
            // nothing to do, and start_image may be called again.
            m_compressor_opened = false;
            jpeg_abort_decompress(&m_cinfo);
            return false;
        }
        JSAMPROW row = rgb_data;
        const JDIMENSION lines_read = jpeg_read_scanlines(&m_cinfo, &row, 1);
        if (lines_read != 1) {
            swfplayer::log_error("jpeg: no row came back from the decoder\n");
            m_compressor_opened = false;
            jpeg_abort_decompress(&m_cinfo);
            return false;
        }
        return true;
    }

private:
    bool create(tu_file* in) {
        std::memset(&m_cinfo, 0, sizeof(m_cinfo));
        // The error record goes in before jpeg_CreateDecompress, which can already fail. The
        // memory limit, progress monitor and source come after it, because it clears the struct
        // and creates the memory manager.
        setup_jpeg_err(&m_err);
        m_cinfo.err = &m_err.pub;
        if (setjmp(m_err.jump)) return false;
        jpeg_CreateDecompress(&m_cinfo, JPEG_LIB_VERSION, sizeof(m_cinfo));
        m_cinfo.mem->max_memory_to_use = memory_limit();
        std::memset(&m_progress, 0, sizeof(m_progress));
        m_progress.progress_monitor = check_scans;
        m_cinfo.progress = &m_progress;
        setup_rw_source(&m_cinfo, in);
        return true;
    }

    jpeg_decompress_struct m_cinfo;
    error_mgr m_err;
    jpeg_progress_mgr m_progress;
    // True from a successful start_image until the image is finished or a row fails. m_ready, in
    // contrast, only records whether construction succeeded.
    bool m_compressor_opened;
    bool m_ready;
};

// --- encoder ---

class output_impl : public output {
public:
    output_impl(tu_file* out, int width, int height, int quality) : m_ok(false), m_finished(false) {
        std::memset(&m_cinfo, 0, sizeof(m_cinfo));
        setup_jpeg_err(&m_err);
        m_cinfo.err = &m_err.pub;
        if (setjmp(m_err.jump)) {
            // Keeps the destructor's finish from working on a compressor that never started.
            m_finished = true;
            return;
        }
        jpeg_CreateCompress(&m_cinfo, JPEG_LIB_VERSION, sizeof(m_cinfo));
        setup_rw_dest(&m_cinfo, out);
        m_cinfo.image_width = width;
        m_cinfo.image_height = height;
        m_cinfo.input_components = 3;
        m_cinfo.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set beforehand; they also install
        // quantization tables, so the quality has to be applied afterwards.
        jpeg_set_defaults(&m_cinfo);
        jpeg_set_quality(&m_cinfo, quality, TRUE);
        jpeg_start_compress(&m_cinfo, TRUE);
        m_ok = true;
    }

    ~output_impl() override {
        finish();
        if (m_cinfo.dest) {
            delete reinterpret_cast<rw_dest*>(m_cinfo.dest);
            m_cinfo.dest = nullptr;
        }
        if (m_cinfo.mem) jpeg_destroy_compress(&m_cinfo);
    }

    bool write_scanline(unsigned char* rgb_data) override {
        if (!m_ok) return false;
        if (setjmp(m_err.jump)) {
            m_ok = false;
            return false;
        }
        JSAMPROW row = rgb_data;
        jpeg_write_scanlines(&m_cinfo, &row, 1);
        return true;
    }

    bool ok() const override { return m_ok; }

    bool finish() override {
        if (m_finished) return m_ok;
        // Set before the work, so that the destructor does not repeat a finish that failed. Later
        // calls just return the stored result.
        m_finished = true;
        if (!m_ok) return false;
        if (setjmp(m_err.jump)) {
            m_ok = false;
            return false;
        }
        if (m_cinfo.next_scanline < m_cinfo.image_height) {
            swfplayer::log_error("jpeg: the image got %u of its %u rows; its data is incomplete\n",
                                 m_cinfo.next_scanline, m_cinfo.image_height);
            m_ok = false;
            jpeg_abort_compress(&m_cinfo);
            return false;
        }
        jpeg_finish_compress(&m_cinfo);
        return true;
    }

private:
    jpeg_compress_struct m_cinfo;
    error_mgr m_err;
    bool m_ok;
    bool m_finished;
};

}  // namespace

input* input::create(tu_file* in) {
    TU_ASSERT(in);
    // A constructor cannot return a failure, so it leaves one in ready(). Deleting the object then
    // frees whatever had been set up by that point.
    input_impl* decoder = new input_impl(in);
    if (!decoder->ready()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

input* input::create_swf_jpeg2_header_only(tu_file* in) {
    TU_ASSERT(in);
    input_impl* decoder = new input_impl(input_impl::SWF_JPEG2_HEADER_ONLY, in);
    if (!decoder->ready()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

output* output::create(tu_file* out, int width, int height, int quality) {
    TU_ASSERT(out);
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500) {
        swfplayer::log_error("jpeg: cannot encode a %d x %d image\n", width, height);
        return nullptr;
    }
    output_impl* encoder = new output_impl(out, width, height, quality);
    if (!encoder->ok()) {
        delete encoder;
        return nullptr;
    }
    return encoder;
}

}  // namespace jpeg
