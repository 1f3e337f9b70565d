#include "ImageIO/ImageDecoders.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

// PNG through libpng. libpng reports errors by longjmp, so the functions
// that call it keep no objects with destructors alive across the calls;
// buffers live in the caller's frame.
namespace sdk {
namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t length;
    size_t offset;
};

void readPngFromMemory(png_structp png, png_bytep out, png_size_t count) {
    MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > r->length - r->offset) png_error(png, "truncated PNG data");
    std::memcpy(out, r->data + r->offset, count);
    r->offset += count;
}

// libpng allocates and clears a text chunk's buffer at the length its
// header declares before it reads a byte of it: a one-kilobyte file can
// declare two gigabytes. The whole file is in memory, so every chunk's
// length is checked against the bytes that follow it first.
bool chunksFitTheData(const uint8_t* data, size_t length) {
    size_t at = 8;  // past the signature
    while (at + 8 <= length) {
        const uint32_t chunk = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                               (uint32_t(data[at + 2]) << 8) | uint32_t(data[at + 3]);
        if (chunk > length - at - 8) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += size_t(chunk) + 12;  // header, data and CRC
    }
    return true;  // a file cut short inside a header fails in the reader
}

void writeToVector(png_structp png, png_bytep data, png_size_t count) {
    std::vector<uint8_t>* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    v->insert(v->end(), data, data + count);
}

void flushNothing(png_structp) {}

void errorToText(png_structp png, png_const_charp message) {
    std::string* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void warningIgnored(png_structp, png_const_charp) {}

// The call that asked for the image ran out of a budget: false, with the
// words that say which where libpng's own errors go.
bool giveUp(png_structp png) {
    if (std::string* text = static_cast<std::string*>(png_get_error_ptr(png))) *text = detail::gaveUpWords();
    return false;
}

// Reads the header and sets up the transforms; fills rows into out.
bool readPng(png_structp png, png_infop info, MemoryReader* reader, DecodedImage& out,
             std::vector<png_bytep>& rows, int maxSide) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, readPngFromMemory);
    png_set_user_limits(png, maxSide, maxSide);
    // A chunk's buffer is allocated at the length its header declares
    // before its bytes are read: a few bytes can ask for gigabytes.
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Before the rows are allocated; the reason goes where libpng's own
    // errors go.
    if (!imageSizeAllowed(width, height, maxSide, *static_cast<std::string*>(png_get_error_ptr(png)))) return false;
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected PNG row layout");
    out.width = int(width);
    out.height = int(height);
    out.hasAlpha = alpha;
    out.rgba.resize(size_t(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rgba.data() + size_t(y) * width * 4;
    // Row by row (an interlaced image in several passes over them all),
    // with looks at the deadline between.
    detail::DeadlineLooks looks("decoding PNG");
    if (looks.outOfTimeBefore(size_t(width) * height)) return giveUp(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, rows[y], nullptr);
            if (looks.outOfTimeAfter(width)) return giveUp(png);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

bool writePng(png_structp png, png_infop info, const uint8_t* pixels, int width, int height, int channels,
              std::vector<png_bytep>& rows, std::vector<uint8_t>& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + size_t(y) * width * channels);
    detail::DeadlineLooks looks("encoding PNG");
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows[y]);
        if (looks.outOfTimeAfter(size_t(width))) return giveUp(png);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

namespace detail {

bool decodePNG(const uint8_t* data, size_t length, DecodedImage& out, std::string& error, int maxSide) {
    if (length > 8 && !chunksFitTheData(data, length)) {
        error = "a PNG chunk declares more bytes than the file holds";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, errorToText, warningIgnored);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    MemoryReader reader{data, length, 0};
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = readPng(png, info, &reader, out, rows, maxSide);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) out = DecodedImage();
    return ok;
}

}  // namespace detail

bool encodePNG(const uint8_t* pixels, int width, int height, int channels, bool premultipliedInput,
               std::vector<uint8_t>& out) {
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
    detail::DeadlineLooks looks("encoding PNG");
    if (looks.outOfTimeBefore(size_t(width) * height)) return false;
    std::vector<uint8_t> straight;
    if (channels == 4 && premultipliedInput) {
        straight.assign(pixels, pixels + size_t(width) * height * 4);
        for (size_t i = 0; i < straight.size(); i += 4) {
            unsigned a = straight[i + 3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c) {
                unsigned v = (straight[i + c] * 255u + a / 2) / a;
                straight[i + c] = uint8_t(v > 255 ? 255 : v);
            }
        }
        pixels = straight.data();
    }
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, errorToText, warningIgnored);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows;
    out.clear();
    bool ok = writePng(png, info, pixels, width, height, channels, rows, out);
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace sdk
