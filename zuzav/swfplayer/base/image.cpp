/*
 * Creates, decodes, shrinks and writes pixel buffers. The factories check the size and then
 * construct the image, whose constructor allocates the rows; the JPEG readers build on those
 * factories and fill the image one scanline at a time. A reader that fails part-way deletes its
 * partial image, and one that succeeds hands ownership to the caller. Row access goes through
 * scanline, which depends on the current pitch, and mip halving changes that pitch along with the
 * sides while keeping the same buffer.
 */
#include "base/image.h"

#include <cstring>

#include "base/base_limits.h"
#include "base/container.h"
#include "base/jpeg.h"
#include "base/swfplayer_log.h"
#include "base/tu_file.h"
#include "base/utility.h"

namespace image {

// Takes ownership of data, which must be null or come from new[], because the destructor releases
// it with delete[].
image_base::image_base(unsigned char* data, int width, int height, int pitch, id_image type)
    : m_type(type), m_data(data), m_width(width), m_height(height), m_pitch(pitch) {}

image_base::~image_base() {
    delete[] m_data;
    m_data = nullptr;
}

namespace {

unsigned char* allocate_rows(int height, int pitch) {
    // The product is an int, so the sides must already have passed size_allowed, as they do
    // through the factories. The bytes are left uninitialised.
    const int bytes = height * pitch;
    swfplayer::log_msg("rgb::rgb[%d]", bytes);
    return new unsigned char[bytes];
}

}  // namespace

// Rounds the row up to a multiple of 4: a width of 5 needs 15 bytes and gets a pitch of 16. The
// base starts with null data, and the buffer is attached once the pitch is known.
rgb::rgb(int width, int height) : image_base(nullptr, width, height, (width * 3 + 3) & ~3, RGB) {
    TU_ASSERT(width > 0);
    TU_ASSERT(height > 0);
    TU_ASSERT(m_pitch >= m_width * 3);
    TU_ASSERT((m_pitch & 3) == 0);
    m_data = allocate_rows(m_height, m_pitch);
}

rgb::~rgb() {}

rgba::rgba(int width, int height) : image_base(nullptr, width, height, width * 4, RGBA) {
    TU_ASSERT(width > 0);
    TU_ASSERT(height > 0);
    TU_ASSERT(m_pitch >= m_width * 4);
    TU_ASSERT((m_pitch & 3) == 0);
    m_data = allocate_rows(m_height, m_pitch);
}

rgba::~rgba() {}

void rgba::set_pixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    TU_ASSERT(x >= 0 && x < m_width);
    TU_ASSERT(y >= 0 && y < m_height);
    unsigned char* data = scanline(this, y) + 4 * x;
    data[0] = r;
    data[1] = g;
    data[2] = b;
    data[3] = a;
}

// Scales each colour by its pixel's alpha, in place. A second call would scale the colours again,
// so it must run once per image. The buffer is walked as one run without scanline, which works
// because an RGBA pitch is exactly width * 4.
void rgba::preAlpha() {
    unsigned char* p = m_data;
    const long long pixels = static_cast<long long>(m_width) * m_height;
    for (long long i = 0; i < pixels; i++, p += 4) {
        // The result is truncated: colour 200 with alpha 128 gives about 100.4 and is stored as
        // 100. Alpha 255 leaves the colour unchanged.
        const float f = static_cast<float>(p[3] / 255.0);
        for (int c = 0; c < 3; c++) p[c] = static_cast<unsigned char>(static_cast<float>(p[c]) * f);
    }
}

alpha::alpha(int width, int height) : image_base(nullptr, width, height, width, ALPHA) {
    TU_ASSERT(width > 0);
    TU_ASSERT(height > 0);
    m_data = allocate_rows(m_height, m_pitch);
}

alpha::~alpha() {}

void alpha::set_pixel(int x, int y, unsigned char a) {
    TU_ASSERT(x >= 0 && x < m_width);
    TU_ASSERT(y >= 0 && y < m_height);
    scanline(this, y)[x] = a;
}

bool alpha::operator==(const alpha& a) const {
    // Equal sides must be settled first, since the row comparison below uses this image's width
    // and height for both.
    if (m_width != a.m_width || m_height != a.m_height) return false;
    for (int j = 0; j < m_height; j++) {
        if (std::memcmp(scanline(this, j), scanline(&a, j), m_width) != 0) return false;
    }
    return true;
}

// Chains the width, the height and then the rows, the same things operator== compares, so equal
// images get equal hashes. Including the sides makes a 2 x 8 and a 4 x 4 image with the same bytes
// feed different input to the hash.
unsigned int alpha::compute_hash() const {
    unsigned int h = static_cast<unsigned int>(bernstein_hash(&m_width, sizeof(m_width)));
    h = static_cast<unsigned int>(bernstein_hash(&m_height, sizeof(m_height), h));
    for (int i = 0; i < m_height; i++) {
        h = static_cast<unsigned int>(bernstein_hash(scanline(this, i), m_width, h));
    }
    return h;
}

// Allocates no pixels: m_data stays null until set_pixel supplies the compressed bytes.
etc::etc(int width, int height)
    : image_base(nullptr, width, height, width * 3, ETC), m_orig_height(0), m_orig_width(0), m_data_size(0),
      m_alpha(nullptr) {}

etc::~etc() {
    // The alpha plane is owned here; the compressed bytes are freed afterwards by the base
    // destructor.
    delete m_alpha;
    m_alpha = nullptr;
}

void etc::set_pixel(unsigned char* data, int size, int width, int height) {
    TU_ASSERT(size >= 0);
    // The old buffer goes before the copy is made, so data must not point into this image's own
    // m_data.
    delete[] m_data;
    // At least one byte is allocated, so m_data is non-null after the call even for size 0.
    m_data = new unsigned char[size > 0 ? size : 1];
    if (size > 0) std::memcpy(m_data, data, size);
    // The given sides go to the m_orig fields only; m_width and m_height keep their constructor
    // values.
    m_data_size = size;
    m_orig_width = width;
    m_orig_height = height;
    swfplayer::log_msg("rgb::rgb[%d]", size);
}

bool size_allowed(int width, int height, int bytes_per_pixel) {
    if (width <= 0 || height <= 0) {
        swfplayer::log_error("image: a %d x %d image has no pixels; refused\n", width, height);
        return false;
    }
    // Rows of RGB images are padded to 4 bytes: count the padded pitch.
    const long long pitch = (static_cast<long long>(width) * bytes_per_pixel + 3) & ~3LL;
    // A 5 x 2 RGB image counts as 16 * 2 = 32 bytes, not 30. One-byte alpha rows are counted
    // padded too, although their real pitch is the bare width.
    const long long bytes = pitch * height;
    const long long limit = swfplayer::get_base_limits().image_byte_limit;
    // The second test holds whatever the configured limit is, because allocate_rows multiplies in
    // int. For example, 30000 x 30000 RGBA needs 3,600,000,000 bytes and is refused.
    if (bytes > limit || bytes > 0x7FFFFFFFLL) {
        swfplayer::log_error("image: a %d x %d image needs %lld bytes, over the limit of %lld; refused\n", width,
                             height, bytes, limit);
        return false;
    }
    return true;
}

rgb* create_rgb(int width, int height) { return size_allowed(width, height, 3) ? new rgb(width, height) : nullptr; }

rgba* create_rgba(int width, int height) {
    return size_allowed(width, height, 4) ? new rgba(width, height) : nullptr;
}

alpha* create_alpha(int width, int height) {
    return size_allowed(width, height, 1) ? new alpha(width, height) : nullptr;
}

// No size check is made, as no pixel buffer is allocated at this point.
etc* create_etc(int width, int height) { return new etc(width, height); }

unsigned char* scanline(image_base* surf, int y) {
    TU_ASSERT(surf);
    TU_ASSERT(y >= 0 && y < surf->m_height);
    // Steps by pitch, not width, so row padding is skipped and a halved image is addressed by its
    // new layout.
    return surf->m_data + surf->m_pitch * y;
}

const unsigned char* scanline(const image_base* surf, int y) {
    TU_ASSERT(surf);
    TU_ASSERT(y >= 0 && y < surf->m_height);
    return surf->m_data + surf->m_pitch * y;
}

namespace {

// Shrinks an image to half its sides by averaging 2 x 2 blocks within the existing buffer. The
// caller passes the pitch of the new rows, which must suit the halved width worked out here.
void halve(image_base* image, int bytes_per_pixel, int new_pitch) {
    TU_ASSERT(image->m_data);
    int new_w = image->m_width >> 1;
    int new_h = image->m_height >> 1;
    // A side never drops below 1, so a 1 x 1 image stays as it is.
    if (new_w < 1) new_w = 1;
    if (new_h < 1) new_h = 1;
    if (new_w * 2 == image->m_width && new_h * 2 == image->m_height) {
        // In place, row by row and left to right: an output byte never
        // lies past a source byte still to be read.
        for (int j = 0; j < new_h; j++) {
            // Output rows use the new pitch and source rows the old one. For a 4 x 2 RGB image
            // these are 8 and 12 bytes.
            unsigned char* out = image->m_data + j * new_pitch;
            const unsigned char* in = image->m_data + (j * 2) * image->m_pitch;
            for (int i = 0; i < new_w; i++) {
                for (int c = 0; c < bytes_per_pixel; c++) {
                    const int a = in[c];
                    const int b = in[c + bytes_per_pixel];
                    const int d = in[c + image->m_pitch];
                    const int e = in[c + image->m_pitch + bytes_per_pixel];
                    // The average is truncated: 10, 20, 30 and 41 sum to 101 and give 25.
                    out[c] = static_cast<unsigned char>((a + b + d + e) >> 2);
                }
                out += bytes_per_pixel;
                in += bytes_per_pixel * 2;
            }
        }
    }
    // Updated last, because the loop still reads the source through the old pitch.
    image->m_width = new_w;
    image->m_height = new_h;
    image->m_pitch = new_pitch;
}

}  // namespace

void make_next_miplevel(rgb* image) {
    TU_ASSERT(image->m_data);
    // Must match the halved width that halve computes. A width of 10 gives 5, so the new rows take
    // 15 bytes padded to 16.
    int new_w = image->m_width >> 1;
    if (new_w < 1) new_w = 1;
    halve(image, 3, (new_w * 3 + 3) & ~3);
}

void make_next_miplevel(rgba* image) {
    TU_ASSERT(image->m_data);
    int new_w = image->m_width >> 1;
    if (new_w < 1) new_w = 1;
    // Rows stay unpadded, which preAlpha relies on.
    halve(image, 4, new_w * 4);
}

namespace {

// Decodes the open image of j_in into a new RGB image; null when the
// image is refused or its data fails part-way.
rgb* decode_open_image(jpeg::input* j_in) {
    // The image must already be started; finishing or deleting j_in is left to the caller.
    const int width = j_in->get_width();
    const int height = j_in->get_height();
    rgb* im = create_rgb(width, height);
    if (im == nullptr) return nullptr;
    for (int y = 0; y < height; y++) {
        // Writes straight into the image row, whose pitch has room for width * 3 bytes.
        if (!j_in->read_scanline(scanline(im, y))) {
            delete im;
            return nullptr;
        }
    }
    return im;
}

rgb* read_jpeg_by_name(const char* filename, bool log_load) {
    if (swfplayer::s_opener_function == nullptr) return nullptr;
    tu_file* in = swfplayer::s_opener_function(filename);
    if (in == nullptr) return nullptr;
    if (in->get_error() != 0) {
        delete in;
        return nullptr;
    }
    if (log_load) swfplayer::log_msg("[load jpg]");
    rgb* im = read_jpeg(in);
    // The stream was opened here, so it is closed here, after read_jpeg has deleted the decoder
    // that reads from it.
    delete in;
    return im;
}

}  // namespace

// Decodes directly after create, with no start_image call, unlike the header-only inputs below.
// The stream remains the caller's to delete.
rgb* read_jpeg(tu_file* in) {
    jpeg::input* j_in = jpeg::input::create(in);
    if (j_in == nullptr) return nullptr;
    rgb* im = decode_open_image(j_in);
    delete j_in;
    return im;
}

rgb* read_jpeg(const char* filename) { return read_jpeg_by_name(filename, false); }

rgb* read_image(const char* filename) { return read_jpeg_by_name(filename, true); }

rgb* read_swf_jpeg2(tu_file* in) {
    jpeg::input* j_in = jpeg::input::create_swf_jpeg2_header_only(in);
    if (j_in == nullptr) return nullptr;
    rgb* im = read_swf_jpeg2_with_tables(j_in);
    delete j_in;
    return im;
}

rgb* read_swf_jpeg2_with_tables(jpeg::input* j_in) {
    TU_ASSERT(j_in);
    // If the start fails there is nothing to finish. Once it succeeds, finish_image runs even when
    // decoding fails, and j_in stays with the caller.
    if (!j_in->start_image()) return nullptr;
    rgb* im = decode_open_image(j_in);
    j_in->finish_image();
    return im;
}

// Decodes RGB rows and widens them to RGBA with every pixel opaque. No alpha values are read from
// the stream here.
rgba* read_swf_jpeg3(tu_file* in) {
    jpeg::input* j_in = jpeg::input::create_swf_jpeg2_header_only(in);
    if (j_in == nullptr) return nullptr;
    rgba* im = nullptr;
    if (j_in->start_image()) {
        const int width = j_in->get_width();
        const int height = j_in->get_height();
        im = create_rgba(width, height);
        if (im != nullptr) {
            // Decoded rows are 3 bytes a pixel and the image's are 4, so each row passes through
            // this buffer. It is allocated only after create_rgba has accepted the width.
            unsigned char* line = new unsigned char[3 * width];
            for (int y = 0; y < height; y++) {
                if (!j_in->read_scanline(line)) {
                    delete im;
                    im = nullptr;
                    // Leaves the loop rather than the function, so the row buffer, the started
                    // image and the decoder are still cleaned up below.
                    break;
                }
                unsigned char* data = scanline(im, y);
                for (int x = 0; x < width; x++) {
                    data[4 * x + 0] = line[3 * x + 0];
                    data[4 * x + 1] = line[3 * x + 1];
                    data[4 * x + 2] = line[3 * x + 2];
                    data[4 * x + 3] = 255;
                }
            }
            delete[] line;
        }
        j_in->finish_image();
    }
    delete j_in;
    return im;
}

bool write_jpeg(tu_file* out, rgb* image, int quality) {
    jpeg::output* j_out = jpeg::output::create(out, image->m_width, image->m_height, quality);
    if (j_out == nullptr) return false;
    bool ok = true;
    for (int y = 0; y < image->m_height && ok; y++) ok = j_out->write_scanline(scanline(image, y));
    // finish stands first so that it runs even after a failed row; the other order would skip it.
    ok = j_out->finish() && ok;
    delete j_out;
    return ok;
}

// Writes an 18-byte header and then raw pixels. The sides are stored in 16 bits, so neither may
// exceed 65535. Stream errors are not reported to the caller.
void write_tga(tu_file* out, rgba* im) {
    out->write_byte(0);
    out->write_byte(0);
    out->write_byte(2);  // uncompressed true colour
    out->write_le16(0);
    out->write_le16(0);
    out->write_byte(0);
    out->write_le16(0);
    out->write_le16(0);
    out->write_le16(static_cast<unsigned short>(im->m_width));
    out->write_le16(static_cast<unsigned short>(im->m_height));
    // Bits per pixel, matching the four bytes written for each pixel below.
    out->write_byte(32);
    // A zero descriptor puts the origin at the bottom left, hence the row order below.
    out->write_byte(0);
    // Bottom row first; each pixel blue, green, red, alpha.
    for (int y = im->m_height - 1; y >= 0; y--) {
        const unsigned char* p = scanline(im, y);
        for (int x = 0; x < im->m_width; x++, p += 4) {
            out->write_byte(p[2]);
            out->write_byte(p[1]);
            out->write_byte(p[0]);
            out->write_byte(p[3]);
        }
    }
}

}  // namespace image

// Doubles from 1 until n is reached: 5 gives 8, 8 stays 8, and zero or a negative gives 1. Beyond
// 2^30 the next doubling would not fit an int.
int p2(int n) {
    TU_ASSERT(n <= (1 << 30));
    int k = 1;
    while (k < n) k <<= 1;
    return k;
}
