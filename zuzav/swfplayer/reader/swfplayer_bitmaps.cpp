/*
 * Decodes the bitmap tags of a SWF movie into images and files each result with the movie as a
 * bitmap_character. A loader reads the character id, notes the position behind it, decodes the
 * rest of the tag with the matching read function and has the render layer make a bitmap_info,
 * which keep_bitmap files once the decoded image is freed. The noted position and tag type stay
 * with the bitmap_info, so update_swf_bitmap can run the same read function again when the pixel
 * data is gone. Tag 6 images are decoded with the movie's shared JPEG tables, so
 * jpeg_tables_loader has to have stored them before. A read function reports failure as null, and
 * bitmap_failed then marks the movie as out of time or damaged.
 */
#include "reader/swfplayer_bitmaps.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "base/base_limits.h"
#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/work_deadline.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script/swfplayer_stream.h"

namespace swfplayer {

namespace {

// Rounds up to the next multiple of 4, the row alignment of the lossless formats 3 and 4: 5 gives
// 8, 8 stays 8.
int padded4(long long n) { return static_cast<int>((n + 3) & ~3LL); }

// The bytes from the position up to `end`, at most `count` of them;
// false when fewer are there.
bool read_raw(stream* in, int end, int count, std::string* out) {
    const int pos = in->get_position();
    // Comparing count with end - pos, instead of adding count to pos, cannot overflow for a huge
    // count. A negative count, as remaining() gives behind the end, is refused here too.
    if (count < 0 || pos > end || count > end - pos) return false;
    out->assign(static_cast<size_t>(count), '\0');
    // Zero bytes is a success with an empty string; the stream is not touched.
    if (count == 0) return true;
    return in->read_byte(&(*out)[0], count) == count;
}

// JPEG data as a file of its own, so the decoder's read-ahead stops at
// the tag's end.
image::rgb* decode_jpeg2_bytes(const std::string& bytes) {
    tu_file mem(tu_file::memory_buffer, static_cast<int>(bytes.size()), bytes.data());
    return image::read_swf_jpeg2(&mem);
}

// Some writers start image data with an end marker before the start
// marker; behind shared tables that pair would end the datastream.
std::string without_prefix(const std::string& data) {
    // Only one leading pair is dropped: FF D9 FF D8 FF DB becomes FF D8 FF DB. Data shorter than
    // four bytes, or starting in another way, comes back unchanged.
    if (data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD9 &&
        static_cast<unsigned char>(data[2]) == 0xFF && static_cast<unsigned char>(data[3]) == 0xD8) {
        return data.substr(2);
    }
    return data;
}

// Negative once the position is behind the end, so callers compare it as a signed number before
// they convert it.
int remaining(stream* in, int end) { return end - in->get_position(); }

int tag_end(stream* in) { return in->get_tag_end_position(); }

void file_bitmap(stream* in, int tag_type, movie_definition_sub* m, int id, int pos, bitmap_info* bi) {
    (void)in;
    // The position is the one right behind the character id, where the read functions start;
    // together with the tag type it is all update_swf_bitmap needs to decode the data again.
    bi->set_file_pos(pos);
    bi->set_tag_type(tag_type);
    bitmap_character* ch = TU_GC_NEW(bitmap_character, (m, bi));
    m->add_bitmap_character(id, ch);
}

bool refuse_bitmap_in_sprite(movie_definition_sub* m, int tag_type) {
    // Asked before anything of the tag is read, so a refused tag leaves the stream where it was
    // and the movie undamaged.
    if (!m->is_sprite()) return false;
    log_error("tag %d defines a bitmap; inside a sprite it is skipped\n", tag_type);
    return true;
}

// A bitmap that was not read: its data was damaged, or its decoding gave
// up as the caller ran out of time or memory (the question stays yes once
// it said so, so asking again tells which).
void bitmap_failed(movie_definition_sub* m, int tag_type, int id) {
    char why[96];
    // Being out of time is checked first, so that giving up for lack of budget is not recorded as
    // damage to the movie's data.
    if (work_out_of_time()) {
        std::snprintf(why, sizeof why, "in bitmap %d (tag %d)", id, tag_type);
        m->set_out_of_time(why);
        return;
    }
    std::snprintf(why, sizeof why, "bitmap %d (tag %d) could not be read", id, tag_type);
    m->set_damaged(why);
}

// Output of one inflate call between two asks of the caller's budgets: a
// few dozen kilobytes of compressed data inflate to this, a fraction of a
// millisecond of work.
const int k_inflate_slice = 256 * 1024;

}  // namespace

// Besides holding the bitmap_info, this logs a size estimate if the player asks for it: the
// product of the two p2() sizes divided by 1024, so 256 by 128 counts as 32. The division is done
// per bitmap, so one with a product below 1024 adds nothing to the running total, which is shared
// by all players.
bitmap_character::bitmap_character(movie_definition* m, bitmap_info* bi)
    : bitmap_character_def(m->get_player()), m_bitmap_info(bi) {
    player* p = m->get_player();
    if (p && p->get_log_bitmap_info() && bi) {
        // The number stays 1: the log counts memory, not bitmaps.
        static long long s_total_kbytes = 0;
        const int w = bi->get_width();
        const int h = bi->get_height();
        const int p2w = p2(w);
        const int p2h = p2(h);
        const int mem = static_cast<int>(static_cast<long long>(p2w) * p2h / 1024);
        s_total_kbytes += mem;
        log_msg("bitmap #%04d: w=%d, h=%d, p2w=%d, p2h=%d, mem=%dK, total=%dK\n", 1, w, h, p2w, p2h, mem,
                static_cast<int>(s_total_kbytes));
    }
}

bitmap_character::~bitmap_character() {}

// The hit area is the whole bounding rectangle; the pixels' alpha plays no part.
bool bitmap_character::point_test_local(float x, float y) {
    rect r;
    get_bound(&r);
    return r.point_test(x, y);
}

// Bounds are in twips, 20 to a pixel, with the origin at the top left corner: a bitmap 100 pixels
// wide ends at x = 2000. Without a bitmap_info the rectangle is empty.
void bitmap_character::get_bound(rect* bound) {
    bound->x_min = 0;
    bound->y_min = 0;
    bound->x_max = m_bitmap_info ? m_bitmap_info->get_width() * 20.0f : 0.0f;
    bound->y_max = m_bitmap_info ? m_bitmap_info->get_height() * 20.0f : 0.0f;
}

bitmap_info* bitmap_character::get_bitmap_info() { return m_bitmap_info.get(); }

// Inflates one zlib stream that starts at the current position and must not reach past `end`. True
// only when the stream ends with the buffer filled exactly; both too little and too much data
// fail, and the buffer may then be partly written. Once zlib is set up, the file is left behind
// the consumed data on failure as well.
bool inflate_wrapper(tu_file* in, int end, void* buffer, int buffer_bytes) {
    TU_ASSERT(in);
    TU_ASSERT(buffer);
    TU_ASSERT(buffer_bytes > 0);
    z_stream z;
    // Zeroed fields make zlib use its own allocator and tell inflateInit that no input is there
    // yet.
    std::memset(&z, 0, sizeof z);
    int err = inflateInit(&z);
    if (err != Z_OK) {
        log_error("error: inflate_wrapper() inflateInit() returned %d\n", err);
        return false;
    }
    // Input is read in chunks that may reach beyond the zlib stream, so the final position is
    // worked out from this start and the count of bytes consumed.
    const int start = in->get_position();
    // Set once only: inflate() moves next_out along by itself, while avail_out is renewed before
    // each call.
    z.next_out = static_cast<Bytef*>(buffer);
    unsigned char chunk[4096];
    bool done = false;
    bool ok = false;
    // A few kilobytes of data inflate to megabytes: the output is made a
    // slice at a time, each charged to the caller's budgets by its bytes.
    uLong asked_at = 0;
    // Each call is given at most this much room, so total_out never passes buffer_bytes and the
    // unsigned subtraction cannot wrap.
    auto out_left = [&] { return static_cast<uLong>(buffer_bytes) - z.total_out; };
    while (!done) {
        const int left = end - in->get_position();
        if (left <= 0) {
            log_error("error: inflate_wrapper() the compressed data runs past its tag\n");
            break;
        }
        // Never asks for bytes behind `end`, so what follows the tag cannot be taken for
        // compressed data.
        const int want = left < static_cast<int>(sizeof chunk) ? left : static_cast<int>(sizeof chunk);
        const int got = in->read_bytes(chunk, want);
        if (got <= 0) {
            log_error("error: inflate_wrapper() the compressed data ends early\n");
            break;
        }
        z.next_in = chunk;
        z.avail_in = static_cast<uInt>(got);
        while (z.avail_in > 0) {
            // The budget is asked once at least a slice has come out since the last time. If one
            // chunk inflates to 600000 bytes, it is asked at 262144 and at 524288; the last 75712
            // bytes end the stream and are not charged here.
            if (z.total_out - asked_at >= static_cast<uLong>(k_inflate_slice)) {
                if (work_out_of_time_after(static_cast<long long>(z.total_out - asked_at))) {
                    // `ok` is still false, so the caller sees a failed read, and bitmap_failed
                    // finds the reason by asking work_out_of_time() again.
                    done = true;
                    break;
                }
                asked_at = z.total_out;
            }
            // The slice, or what is left of the buffer (none once it is
            // full: inflate then takes only the stream's end, or says the
            // data holds more).
            const uLong room = out_left();
            z.avail_out = static_cast<uInt>(room < static_cast<uLong>(k_inflate_slice) ? room : k_inflate_slice);
            err = inflate(&z, Z_SYNC_FLUSH);
            if (err == Z_STREAM_END) {
                // A stream that ends early would leave the rest of the buffer at its former
                // content, so only an exact fill counts.
                ok = out_left() == 0;
                if (!ok) log_error("error: inflate_wrapper() inflated %lu of %d bytes\n", z.total_out, buffer_bytes);
                done = true;
                break;
            }
            // Z_BUF_ERROR means inflate could make no progress. With a full buffer that is because
            // more output is waiting, so the data is larger than its header said.
            if (err == Z_BUF_ERROR && out_left() == 0) {
                log_error("error: inflate_wrapper() the data holds more than %d bytes\n", buffer_bytes);
                done = true;
                break;
            }
            if (err != Z_OK) {
                log_error("error: inflate_wrapper() inflate() returned %d\n", err);
                done = true;
                break;
            }
        }
    }
    // Just behind the last byte of the zlib stream.
    in->set_position(start + static_cast<int>(z.total_in));
    // Reached on every path after a successful inflateInit, so zlib's state is freed; an error
    // here is logged but does not change the result.
    err = inflateEnd(&z);
    if (err != Z_OK) log_error("error: inflate_wrapper() inflateEnd() return %d\n", err);
    return ok;
}

// Everything from the position to `end` is taken as the JPEG data; there is no length field.
image::rgb* read_jpeg2(stream* in, int end) {
    std::string data;
    if (!read_raw(in, end, remaining(in, end), &data)) return nullptr;
    return decode_jpeg2_bytes(data);
}

// With shared tables the image data alone is not a full JPEG, so both are joined into one
// datastream. Without them the data is decoded as a JPEG of its own.
image::rgb* read_bits(stream* in, int end, movie_definition_sub* m) {
    std::string data;
    if (!read_raw(in, end, remaining(in, end), &data)) return nullptr;
    const std::string* tables = m->get_jpeg_tables();
    if (tables == nullptr) {
        tu_file mem(tu_file::memory_buffer, static_cast<int>(data.size()), data.data());
        return image::read_jpeg(&mem);
    }
    // Both halves have lost a leading end marker, the tables when they were stored and the data
    // here, so the decoder does not stop between them.
    return decode_jpeg2_bytes(*tables + without_prefix(data));
}

// The tag holds a 32-bit length, that many bytes of JPEG data, and then a zlib stream with one
// alpha byte for each pixel. The caller owns the returned image.
image::rgba* read_jpeg3(stream* in, int end) {
    if (remaining(in, end) < 4) return nullptr;
    const unsigned int n = in->read_u32();
    // At least four bytes were there before the length was read, so remaining() is not negative
    // and the conversion holds. A length that passes also fits an int, which the cast below needs.
    if (n > static_cast<unsigned int>(remaining(in, end))) {
        log_error("define_bits_jpeg3: the JPEG data of %u bytes runs past the tag\n", n);
        return nullptr;
    }
    std::string data;
    if (!read_raw(in, end, static_cast<int>(n), &data)) return nullptr;
    tu_file mem(tu_file::memory_buffer, static_cast<int>(data.size()), data.data());
    image::rgba* im = image::read_swf_jpeg3(&mem);
    if (im == nullptr) return nullptr;
    // The alpha plane has no size of its own; it must inflate to exactly the pixel count of the
    // decoded JPEG, or the whole image is given up.
    const int pixels = im->m_width * im->m_height;
    unsigned char* alpha = new unsigned char[pixels];
    if (!inflate_wrapper(in->get_underlying_stream(), end, alpha, pixels)) {
        delete[] alpha;
        delete im;
        return nullptr;
    }
    // Alpha rows are packed without padding, while image rows are found through scanline(). In an
    // image 10 pixels wide, pixel x = 2, y = 1 takes alpha[12] and writes byte 11 of its row.
    for (int y = 0; y < im->m_height; y++) {
        unsigned char* row = image::scanline(im, y);
        for (int x = 0; x < im->m_width; x++) row[x * 4 + 3] = alpha[y * im->m_width + x];
    }
    delete[] alpha;
    return im;
}

namespace {

struct lossless_header {
    int format;
    int width;
    int height;
    // Number of colour table entries; 0 for every format but 3.
    int table_size;
};

bool read_lossless_header(stream* in, int end, lossless_header* h) {
    // One format byte and two 16-bit sizes.
    if (remaining(in, end) < 5) return false;
    h->format = in->read_u8();
    h->width = in->read_u16();
    h->height = in->read_u16();
    h->table_size = 0;
    if (h->format == 3) {
        if (remaining(in, end) < 1) return false;
        // Stored as the count less one, so the byte 0 means 1 entry and 255 means 256.
        h->table_size = in->read_u8() + 1;
    }
    return true;
}

// Inflates `bytes` bytes after checking them against the image limit.
bool inflate_checked(stream* in, int end, std::string* buffer, long long bytes) {
    // An image with no width or height needs zero bytes in formats 4 and 5 and is refused here as
    // well; inflate_wrapper needs a buffer of at least one byte.
    if (bytes <= 0 || bytes > get_base_limits().image_byte_limit) {
        log_error("define_bits_lossless: %lld bytes of pixel data are over the image limit\n", bytes);
        return false;
    }
    buffer->assign(static_cast<size_t>(bytes), '\0');
    return inflate_wrapper(in->get_underlying_stream(), end, &(*buffer)[0], static_cast<int>(bytes));
}

// Decodes the three lossless formats into rows of `bpp` bytes (3 or 4).
bool decode_lossless(stream* in, int end, const lossless_header& h, bool with_alpha, image::image_base* im) {
    // The whole pixel block is inflated first and then converted row by row, because source rows
    // can be padded and the image has its own row layout.
    const int w = h.width;
    const int hgt = h.height;
    // A table entry and an output pixel have the same size and byte order, which is why format 3
    // can copy entries straight into the row.
    const int entry = with_alpha ? 4 : 3;
    const int bpp = with_alpha ? 4 : 3;
    std::string buf;
    if (h.format == 3) {
        // The colour table and the padded index rows share one zlib stream, table first.
        const long long row = padded4(w);
        const long long table_bytes = static_cast<long long>(h.table_size) * entry;
        if (!inflate_checked(in, end, &buf, table_bytes + row * hgt)) return false;
        const unsigned char* table = reinterpret_cast<const unsigned char*>(buf.data());
        for (int y = 0; y < hgt; y++) {
            unsigned char* out = image::scanline(im, y);
            // With 4 entries of 3 bytes and a width of 5, rows take 8 bytes and row 2 starts at 12
            // + 8 * 2 = 28.
            const unsigned char* idx = table + table_bytes + row * y;
            for (int x = 0; x < w; x++) {
                const int i = idx[x];
                if (i < h.table_size) {
                    std::memcpy(out + x * bpp, table + i * entry, static_cast<size_t>(entry));
                } else {
                    // An index beyond the table: a transparent black pixel.
                    std::memset(out + x * bpp, 0, static_cast<size_t>(bpp));
                }
            }
        }
        return true;
    }
    if (h.format == 4) {
        // Two bytes a pixel, padded: a width of 3 takes 8 bytes a row, not 6.
        const long long row = padded4(static_cast<long long>(w) * 2);
        if (!inflate_checked(in, end, &buf, row * hgt)) return false;
        const unsigned char* data = reinterpret_cast<const unsigned char*>(buf.data());
        for (int y = 0; y < hgt; y++) {
            unsigned char* out = image::scanline(im, y);
            const unsigned char* p = data + row * y;
            for (int x = 0; x < w; x++) {
                // The high byte comes first. Each colour has 5 bits and the top bit is dropped;
                // multiplying by 8 maps 31 to 248, so 0x7C00 becomes red 248, green 0, blue 0.
                const unsigned int v = (p[x * 2] << 8) | p[x * 2 + 1];
                out[x * bpp + 0] = static_cast<unsigned char>(((v >> 10) & 0x1F) * 8);
                out[x * bpp + 1] = static_cast<unsigned char>(((v >> 5) & 0x1F) * 8);
                out[x * bpp + 2] = static_cast<unsigned char>((v & 0x1F) * 8);
                if (with_alpha) out[x * bpp + 3] = 255;
            }
        }
        return true;
    }
    if (h.format == 5) {
        // Four bytes a pixel are a multiple of 4 already, so these rows need no padding.
        if (!inflate_checked(in, end, &buf, static_cast<long long>(w) * 4 * hgt)) return false;
        const unsigned char* data = reinterpret_cast<const unsigned char*>(buf.data());
        for (int y = 0; y < hgt; y++) {
            unsigned char* out = image::scanline(im, y);
            const unsigned char* p = data + static_cast<long long>(w) * 4 * y;
            for (int x = 0; x < w; x++) {
                // The source order is alpha, red, green, blue: 80 FF 00 10 becomes FF 00 10 80.
                // Without alpha the first byte is skipped.
                out[x * bpp + 0] = p[x * 4 + 1];
                out[x * bpp + 1] = p[x * 4 + 2];
                out[x * bpp + 2] = p[x * 4 + 3];
                if (with_alpha) out[x * bpp + 3] = p[x * 4 + 0];
            }
        }
        return true;
    }
    // Another format: no data is read; the pixels are cleared so that
    // nothing of earlier allocations shows.
    for (int y = 0; y < hgt; y++) std::memset(image::scanline(im, y), 0, static_cast<size_t>(w) * bpp);
    // This counts as success, so an unknown format gives a blank bitmap of the header's size
    // instead of a failed one.
    return true;
}

}  // namespace

// The image is created from the header's size before the data is inflated, so a failed decoding
// has to free it. On success it belongs to the caller.
image::rgb* read_lossless_20(stream* in, int end) {
    lossless_header h;
    if (!read_lossless_header(in, end, &h)) return nullptr;
    image::rgb* im = image::create_rgb(h.width, h.height);
    if (im == nullptr) return nullptr;
    if (!decode_lossless(in, end, h, false, im)) {
        delete im;
        return nullptr;
    }
    return im;
}

// Same as read_lossless_20, but table entries and pixels have four bytes with alpha.
image::rgba* read_lossless_36(stream* in, int end) {
    lossless_header h;
    if (!read_lossless_header(in, end, &h)) return nullptr;
    image::rgba* im = image::create_rgba(h.width, h.height);
    if (im == nullptr) return nullptr;
    if (!decode_lossless(in, end, h, true, im)) {
        delete im;
        return nullptr;
    }
    return im;
}

image::etc* read_etc(stream* in, int end) {
    // Four 16-bit sizes and two 32-bit lengths make up the fixed header.
    if (remaining(in, end) < 16) return nullptr;
    const int alpha_width = in->read_u16();
    const int alpha_height = in->read_u16();
    const int width = in->read_u16();
    const int height = in->read_u16();
    const unsigned int n = in->read_u32();
    const unsigned int k = in->read_u32();
    const long long left = remaining(in, end);
    // Added as 64-bit numbers: two lengths near 4 GB would wrap in 32 bits and pass the check.
    // What passes also fits the int casts below.
    if (static_cast<long long>(n) + k > left) {
        log_error("define_bits_etc: %u + %u bytes of data run past the tag (%lld left)\n", n, k, left);
        return nullptr;
    }
    if (static_cast<long long>(n) + k > get_base_limits().image_byte_limit) {
        log_error("define_bits_etc: %u + %u bytes of data are over the image limit\n", n, k);
        return nullptr;
    }
    // The plane may be shorter than its area, but not longer, or the copy below would write behind
    // its last row.
    if (static_cast<long long>(k) > static_cast<long long>(alpha_width) * alpha_height) {
        log_error("define_bits_etc: an alpha plane of %u bytes does not fit %d x %d\n", k, alpha_width, alpha_height);
        return nullptr;
    }
    image::etc* im = image::create_etc(width, height);
    if (im == nullptr) return nullptr;
    std::string data;
    if (!read_raw(in, end, static_cast<int>(n), &data)) {
        delete im;
        return nullptr;
    }
    // With no colour bytes the string is empty, so null is passed along with a count of 0.
    im->set_pixel(n > 0 ? reinterpret_cast<unsigned char*>(&data[0]) : nullptr, static_cast<int>(n), alpha_width,
                  alpha_height);
    if (k != 0) {
        image::alpha* plane = image::create_alpha(alpha_width, alpha_height);
        if (plane == nullptr) {
            delete im;
            return nullptr;
        }
        std::string bytes;
        if (!read_raw(in, end, static_cast<int>(k), &bytes)) {
            delete plane;
            delete im;
            return nullptr;
        }
        // The data may cover only the first part of the plane; the rest stays 0.
        for (int y = 0; y < alpha_height; y++) std::memset(image::scanline(plane, y), 0, static_cast<size_t>(alpha_width));
        for (unsigned int i = 0; i < k; i++) {
            // Bytes run on from row to row: with a width of 64, byte 70 goes to row 1, column 6.
            // The width cannot be 0 here, since k would then have failed the area check.
            image::scanline(plane, static_cast<int>(i / alpha_width))[i % alpha_width] = static_cast<unsigned char>(bytes[i]);
        }
        // From here on the plane is reached through the image; until now each failure had to free
        // both.
        im->m_alpha = plane;
    }
    return im;
}

// A negative position means there is nothing to go back to. The loader ignores the call if the
// movie still holds its tables.
void update_swf_jpeg_tables(stream* in, int pos, movie_definition_sub* m) {
    if (pos < 0) return;
    in->set_position(pos);
    jpeg_tables_loader(in, 8, m);
}

// Decodes a filed bitmap again when its bitmap_info no longer holds pixel data; if it still does,
// nothing is read. Moves the stream and does not restore its position.
bool update_swf_bitmap(stream* in, bitmap_info* bi, movie_definition_sub* m) {
    if (bi->get_data() != nullptr) {
        log_msg("update_swf_bitmap[hava data][%d,%d]", bi->get_width(), bi->get_height());
        return true;
    }
    const int p = bi->get_file_pos();
    if (p < 0) return false;
    movie_def_impl* def = cast_to<movie_def_impl>(m);
    // The tag's own end was not kept, so the end of the file is the limit. For a definition that
    // is not a movie_def_impl the range is empty.
    const int end = def ? def->get_file_bytes() : p;
    in->set_position(p);
    image::image_base* im = nullptr;
    // The tag types are those the loaders below accept, each with the same read function.
    switch (bi->get_tag_type()) {
        case 6: im = read_bits(in, end, m); break;
        case 20: im = read_lossless_20(in, end); break;
        case 21: im = read_jpeg2(in, end); break;
        case 35: im = read_jpeg3(in, end); break;
        case 36: im = read_lossless_36(in, end); break;
        case 99: im = read_etc(in, end); break;
        default: log_error("update_swf_bitmap[%d][defalt no deal]", bi->get_tag_type()); break;
    }
    if (im == nullptr) {
        log_error("update_swf_bitmap[%d][image=null]", bi->get_tag_type());
        return false;
    }
    render::update_bitmap_info(bi, im);
    // With no render handler the decoded image is freed here; otherwise it is left alone after the
    // call above.
    if (get_render_handler() == nullptr) delete im;
    return true;
}

// Stores the tables that read_bits puts in front of tag 6 images. The first tables win, and
// unreadable ones mark the movie as damaged.
void jpeg_tables_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 8);
    if (m->is_sprite()) {
        log_error("JPEGTables is a movie-level tag; inside a sprite it is skipped\n");
        return;
    }
    if (m->get_jpeg_tables() != nullptr) {
        log_error("jpeg_tables_loader: the movie has JPEG tables already; the second tables are ignored\n");
        return;
    }
    // Taken before the read moves the stream; update_swf_jpeg_tables goes back to such a position.
    const int pos = in->get_position();
    std::string tables;
    if (!read_raw(in, tag_end(in), remaining(in, tag_end(in)), &tables)) {
        m->set_damaged("the JPEG tables could not be read");
        return;
    }
    if (movie_def_impl* def = cast_to<movie_def_impl>(m)) def->set_jpeg_tables_pos(pos);
    m->set_jpeg_tables(without_prefix(tables));
}

namespace {

// The decoded image's bitmap is the movie's, unless its decoding and
// copying (charged to the caller's budgets by the image's bytes: a JPEG's
// decoding is not charged as it goes) took the caller past one of them.
void keep_bitmap(stream* in, int tag_type, movie_definition_sub* m, int id, int pos, image::image_base* im,
                 bitmap_info* bi) {
    // Worked out before the image is freed, since both factors come from it.
    const long long bytes = static_cast<long long>(im->m_height) * im->m_pitch;
    delete im;
    if (work_out_of_time_after(bytes)) {
        // Nothing holds it yet: a counted pointer made and dropped frees it.
        gc_ptr<bitmap_info> dropped(bi);
        bitmap_failed(m, tag_type, id);
        return;
    }
    file_bitmap(in, tag_type, m, id, pos, bi);
}

// The common path of the tags whose read function needs only the stream and the tag's end. The id
// is read before the position is taken, so the stored position points at the image data.
template <class Image, class Make>
void load_bitmap(stream* in, int tag_type, movie_definition_sub* m, Image* (*read)(stream*, int), Make make,
                 const char* verbose_format = nullptr) {
    if (refuse_bitmap_in_sprite(m, tag_type)) return;
    const int id = in->read_u16();
    const int pos = in->get_position();
    if (verbose_format && get_verbose_parse()) log_msg(verbose_format, id, pos);
    Image* im = read(in, tag_end(in));
    if (im == nullptr) {
        bitmap_failed(m, tag_type, id);
        return;
    }
    // make(im) runs before keep_bitmap is entered, so the bitmap_info is built while the image
    // still exists; keep_bitmap then frees the image.
    keep_bitmap(in, tag_type, m, id, pos, im, make(im));
}

image::rgb* read_bits_of(stream* in, int end, movie_definition_sub* m) { return read_bits(in, end, m); }

}  // namespace

// Follows the same steps as load_bitmap, written out because read_bits also needs the movie for
// its JPEG tables.
void define_bits_jpeg_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 6);
    if (refuse_bitmap_in_sprite(m, tag_type)) return;
    const int id = in->read_u16();
    const int pos = in->get_position();
    image::rgb* im = read_bits_of(in, tag_end(in), m);
    if (im == nullptr) {
        bitmap_failed(m, tag_type, id);
        return;
    }
    keep_bitmap(in, tag_type, m, id, pos, im, render::create_bitmap_info_rgb(im));
}

void define_bits_jpeg2_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 21);
    load_bitmap<image::rgb>(in, tag_type, m, read_jpeg2, render::create_bitmap_info_rgb,
                            "  define_bits_jpeg2_loader: charid = %d pos = 0x%x\n");
}

void define_bits_jpeg3_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 35);
    load_bitmap<image::rgba>(in, tag_type, m, read_jpeg3, render::create_bitmap_info_rgba,
                             "  define_bits_jpeg3_loader: charid = %d pos = 0x%x\n");
}

// Serves both lossless tags: 20 gives an image without alpha, 36 one with alpha.
void define_bits_lossless_2_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 20 || tag_type == 36);
    if (tag_type == 20) load_bitmap<image::rgb>(in, tag_type, m, read_lossless_20, render::create_bitmap_info_rgb);
    else load_bitmap<image::rgba>(in, tag_type, m, read_lossless_36, render::create_bitmap_info_rgba);
}

void define_bits_etc_loader(stream* in, int tag_type, movie_definition_sub* m) {
    TU_ASSERT(tag_type == 99);
    load_bitmap<image::etc>(in, tag_type, m, read_etc, render::create_bitmap_info_etc);
}

}  // namespace swfplayer
