/*
 * Rescales 3- and 4-byte images in two ways. Both resample overloads end in resample_pixels, which
 * turns the kernel picked by default_type into lists of weighted source pixels, applies them to
 * the rows of the input window to fill a temporary image, then builds new lists and applies them
 * to that image's columns to fill the output. Rows and columns are first copied into a flat
 * buffer, so one weighting routine serves both passes. zoom shares none of this and walks both
 * images with precomputed fixed-point steps.
 */
#include "base/image_filters.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/container.h"
#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/utility.h"

int frnd(float x) { return fchop(x + 0.5f); }

namespace image {

namespace {

// Scaling by pi puts the zeros on the whole numbers other than 0. At 0 the quotient would be 0/0,
// so its limit 1 is returned.
float sinc(float x) {
    x *= 3.1415927f;
    if (x == 0.0f) return 1.0f;
    return static_cast<float>(std::sin(static_cast<double>(x)) / static_cast<double>(x));
}

struct CONTRIB {
    CONTRIB() : pixel(0), weight(0) {}
    CONTRIB(int p, float w) : pixel(p), weight(w) {}
    int pixel;
    float weight;
};

unsigned char* my_calloc(int count, int size) {
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(size);
    unsigned char* p = new unsigned char[bytes];
    std::memset(p, 0, bytes);
    return p;
}

void my_cfree(unsigned char* p) { delete[] p; }

// Copies count pixels of row y (clamped into the image) from column x0;
// pixels past the right edge repeat the row's last pixel.
void get_row(unsigned char* row, const image_base* im, int x0, int count, int y, int bpp) {
    y = iclamp(y, 0, im->m_height - 1);
    const unsigned char* src = scanline(im, y);
    if (x0 + count - 1 < im->m_width) {
        std::memcpy(row, src + x0 * bpp, static_cast<size_t>(count) * bpp);
        return;
    }
    // At least 1, because resample_pixels refuses a window that starts outside the image. With a
    // width of 10, x0 = 8 and count = 4, two pixels are copied and the other two repeat pixel 9.
    const int inside = im->m_width - x0;
    std::memcpy(row, src + x0 * bpp, static_cast<size_t>(inside) * bpp);
    const unsigned char* last = src + (im->m_width - 1) * bpp;
    for (int i = inside; i < count; i++) std::memcpy(row + i * bpp, last, bpp);
}

void get_column(unsigned char* column, const image_base* im, int x, int bpp) {
    if (x < 0 || x >= im->m_width) {
        TU_ASSERT(0);
        return;
    }
    for (int y = 0; y < im->m_height; y++) std::memcpy(column + y * bpp, scanline(im, y) + x * bpp, bpp);
}

// The writer remembers the image and row of its last call, per form, so
// that consecutive writes on one row skip the address computation.
struct row_cache {
    const image_base* image = nullptr;
    int row = -1;
    unsigned char* address = nullptr;
};
row_cache s_row_cache[2];  // RGB, RGBA

void put_pixel(image_base* im, int x, int y, const float* channels, int bpp) {
    if (x < 0 || x >= im->m_width || y < 0 || y >= im->m_height) {
        TU_ASSERT(0);
        return;
    }
    row_cache& cache = s_row_cache[bpp == 4 ? 1 : 0];
    if (cache.image != im || cache.row != y) {
        cache.image = im;
        cache.row = y;
        cache.address = scanline(im, y);
    }
    unsigned char* p = cache.address + x * bpp;
    // The clamp has to come before the narrowing to a byte. Kernels with negative parts can push a
    // sum out of range: 260.4 becomes 255 and -3.2 becomes 0.
    for (int c = 0; c < bpp; c++) p[c] = static_cast<unsigned char>(iclamp(frnd(channels[c]), 0, 255));
}

// The contributors of each of `count` output positions for a scale s
// over a source extent of n pixels.
void compute_contributors(array<array<CONTRIB>>* contrib, int count, float s, int n, kernel_function filter,
                          float support) {
    contrib->resize(count);
    for (int i = 0; i < count; i++) {
        array<CONTRIB>& list = (*contrib)[i];
        list.resize(0);
        const float center = static_cast<float>(i) / s;
        if (s < 1.0f) {
            // When shrinking, the kernel is stretched by 1 / s to reach the source pixels lying
            // between outputs, and its weights are divided by the same factor to keep their sum.
            // With the triangle kernel, s = 0.5 and i = 1, the centre is 2 and j runs from 0 to 4
            // with weights 0, 0.25, 0.5, 0.25 and 0.
            const float width = support / s;
            const float fscale = 1.0f / s;
            const int left = static_cast<int>(std::ceil(center - width));
            const int right = static_cast<int>(std::floor(center + width));
            for (int j = left; j <= right; j++) {
                const float weight = filter((center - static_cast<float>(j)) / fscale) / fscale;
                // Positions outside the source are folded onto the nearest edge pixel, not
                // dropped, so the list keeps its total weight and may name an edge pixel several
                // times.
                list.push_back(CONTRIB(iclamp(j, 0, n - 1), weight));
            }
        } else {
            const int left = static_cast<int>(std::ceil(center - support));
            const int right = static_cast<int>(std::floor(center + support));
            for (int j = left; j <= right; j++) {
                list.push_back(CONTRIB(iclamp(j, 0, n - 1), filter(center - static_cast<float>(j))));
            }
        }
    }
}

void filter_pixels(const array<CONTRIB>& list, const unsigned char* pixels, int bpp, float* sums) {
    for (int c = 0; c < bpp; c++) sums[c] = 0;
    for (int k = 0; k < list.size(); k++) {
        const unsigned char* p = pixels + list[k].pixel * bpp;
        for (int c = 0; c < bpp; c++) sums[c] += static_cast<float>(p[c]) * list[k].weight;
    }
}

void resample_pixels(image_base* out, int out_x0, int out_y0, int out_x1, int out_y1, image_base* in, float in_x0,
                     float in_y0, float in_x1, float in_y1, int bpp) {
    TU_ASSERT(out_x0 <= out_x1);
    TU_ASSERT(out_y0 <= out_y1);
    TU_ASSERT(out_x0 >= 0 && out_x0 < out->m_width);
    TU_ASSERT(out_x1 >= 0 && out_x1 < out->m_width);
    TU_ASSERT(out_y0 >= 0 && out_y0 < out->m_height);
    TU_ASSERT(out_y1 >= 0 && out_y1 < out->m_height);
    // The image of an earlier call may be gone and another may now sit at its address. A leftover
    // entry would match it and supply a stale row address.
    s_row_cache[0] = row_cache();
    s_row_cache[1] = row_cache();
    TU_ASSERT(default_type >= FILTER0 && default_type < FILTER_COUNT);
    const kernel_function filter = filter_table[default_type].filter_function;
    const float support = filter_table[default_type].support;

    const int out_width = out_x1 - out_x0 + 1;
    const int out_height = out_y1 - out_y0 + 1;
    TU_ASSERT(out_width > 0);
    TU_ASSERT(out_height > 0);
    const float in_width = in_x1 - in_x0;
    const float in_height = in_y1 - in_y0;
    TU_ASSERT(in_width > 0);
    TU_ASSERT(in_height > 0);

    const int first_column = static_cast<int>(std::floor(in_x0));
    const int first_row = static_cast<int>(std::floor(in_y0));
    if (!(in_x0 >= 0) || first_column >= in->m_width) {
        // The row copy reads from this column on: outside the image there
        // is nothing to read.
        swfplayer::log_error("resample: input rectangle starts at column %d of a %d pixel wide image; refused\n",
                             first_column, in->m_width);
        return;
    }
    // Both ends are rounded outward and counted in: 1.5 to 3.2 gives 4 - 1 + 1 = 4 columns, 1 to
    // 4.
    const int window_w = static_cast<int>(std::ceil(in_x1) - std::floor(in_x0) + 1);
    const int window_h = static_cast<int>(std::ceil(in_y1) - std::floor(in_y0) + 1);

    image_base* tmp = bpp == 4 ? static_cast<image_base*>(create_rgba(out_width, window_h))
                               : static_cast<image_base*>(create_rgb(out_width, window_h));
    if (tmp == nullptr) return;

    // Using one less than the output count makes the first and last outputs land on the ends of
    // the input span: 7 outputs over a span of 3 give a scale of 2, and output 6 reads at 6 / 2 =
    // 3. A single output gives 0, which compute_contributors would divide by, so 1 replaces it.
    float xscale = static_cast<float>(out_width - 1) / in_width;
    float yscale = static_cast<float>(out_height - 1) / in_height;
    if (xscale == 0) xscale = 1;
    if (yscale == 0) yscale = 1;

    array<array<CONTRIB>> contrib;
    float sums[4];

    compute_contributors(&contrib, out_width, xscale, window_w, filter, support);
    unsigned char* row = my_calloc(window_w, bpp);
    for (int k = 0; k < window_h; k++) {
        get_row(row, in, first_column, window_w, first_row + k, bpp);
        for (int i = 0; i < out_width; i++) {
            filter_pixels(contrib[i], row, bpp, sums);
            put_pixel(tmp, i, k, sums, bpp);
        }
    }
    my_cfree(row);

    compute_contributors(&contrib, out_height, yscale, tmp->m_height, filter, support);
    unsigned char* column = my_calloc(window_h, bpp);
    for (int k = 0; k < out_width; k++) {
        get_column(column, tmp, k, bpp);
        for (int i = 0; i < out_height; i++) {
            filter_pixels(contrib[i], column, bpp, sums);
            put_pixel(out, out_x0 + k, out_y0 + i, sums, bpp);
        }
    }
    my_cfree(column);

    contrib.resize(0);
    delete tmp;
}

}  // namespace

// Open at one end, so that a point halfway between two pixels takes just one: at 0.5, pixel 0 has
// t = 0.5 and weight 1, pixel 1 has t = -0.5 and weight 0.
float box_filter(float t) {
    if (t > -0.5f && t <= 0.5f) return 1.0f;
    return 0.0f;
}

float triangle_filter(float t) {
    if (t < 0.0f) t = -t;
    if (t < 1.0f) return 1.0f - t;
    return 0.0f;
}

float bell_filter(float t) {
    if (t < 0) t = -t;
    if (t < 0.5f) return 0.75f - t * t;
    if (t < 1.5f) {
        t = t - 1.5f;
        return 0.5f * (t * t);
    }
    return 0.0f;
}

float B_spline_filter(float t) {
    if (t < 0) t = -t;
    if (t < 1) {
        const float tt = t * t;
        return 0.5f * tt * t - tt + 0.6666667f;
    }
    if (t < 2) {
        t = 2 - t;
        return 0.16666667f * (t * t * t);
    }
    return 0.0f;
}

float cubic_filter(float t) {
    if (t < 0) t = -t;
    if (t < 1) return (2.0f * t - 3.0f) * t * t + 1.0f;
    return 0.0f;
}

// A sinc tapered by a wider one that reaches 0 at t = 3. Between 1 and 2 it is negative, about
// -0.212 * 0.637 = -0.135 at 1.5, which is why put_pixel has to clamp.
float Lanczos3_filter(float t) {
    if (t < 0) t = -t;
    if (t < 3.0f) return sinc(t) * sinc(t / 3.0f);
    return 0.0f;
}

float Mitchell_filter(float t) {
    if (t < 0) t = -t;
    const float tt = t * t;
    if (t < 1.0f) return (7.0f * (t * tt) - 12.0f * tt + 5.3333335f) / 6.0f;
    if (t < 2.0f) return (-2.3333333f * (t * tt) + 12.0f * tt - 20.0f * t + 10.666667f) / 6.0f;
    return 0.0f;
}

// The order must follow filter_type, as default_type indexes this table directly. support is the
// distance from 0 beyond which the kernel yields 0; a smaller value would cut off contributors.
const filter_kernel filter_table[FILTER_COUNT] = {
    {box_filter, 0.5f},   {triangle_filter, 1.0f}, {bell_filter, 1.5f},     {B_spline_filter, 2.0f},
    {cubic_filter, 1.0f}, {Lanczos3_filter, 3.0f}, {Mitchell_filter, 2.0f},
};

int default_type = FILTER_TRIANGLE;

void resample(rgb* out, int out_x0, int out_y0, int out_x1, int out_y1, rgb* in, float in_x0, float in_y0, float in_x1,
              float in_y1) {
    resample_pixels(out, out_x0, out_y0, out_x1, out_y1, in, in_x0, in_y0, in_x1, in_y1, 3);
}

void resample(rgba* out, int out_x0, int out_y0, int out_x1, int out_y1, rgba* in, float in_x0, float in_y0,
              float in_x1, float in_y1) {
    resample_pixels(out, out_x0, out_y0, out_x1, out_y1, in, in_x0, in_y0, in_x1, in_y1, 4);
}

void zoom(image_base* src, image_base* dst) {
    const bool four_bytes = src->m_type == image_base::RGBA && dst->m_type == image_base::RGBA;
    if (!four_bytes || src->m_width < 2 || src->m_height < 2) {
        // The neighbour reads would leave a narrower source or step wrongly
        // through pixels of another size.
        swfplayer::log_error("zoom: a %d x %d image of kind %d cannot be zoomed; refused\n", src->m_width,
                             src->m_height, static_cast<int>(src->m_type));
        return;
    }
    // A step in 65536ths of a source pixel. Dividing the span of width - 1 by the whole
    // destination width keeps the last position short of the last source pixel, so its right
    // neighbour exists. From 3 pixels to 4 the step is 65536 * 2 / 4 = 32768, giving positions 0,
    // 0.5, 1 and 1.5.
    const int sx = static_cast<int>(65536.0 * static_cast<float>(src->m_width - 1) / static_cast<float>(dst->m_width));
    const int sy =
        static_cast<int>(65536.0 * static_cast<float>(src->m_height - 1) / static_cast<float>(dst->m_height));
    int* columns = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(dst->m_width + 1)));
    int* rows = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(dst->m_height + 1)));
    if (!columns || !rows) {
        std::free(columns);
        std::free(rows);
        swfplayer::log_error("zoom: no memory for a %d x %d image; refused\n", dst->m_width, dst->m_height);
        return;
    }
    // The upper bits of an entry are the whole pixels to advance, the low 16 the blend fraction.
    // Only the fraction is carried on, so a step of 32768 gives 0, 32768, 65536, 32768, 65536. The
    // extra last entry is read when stepping past the final pixel.
    columns[0] = 0;
    for (int x = 1; x <= dst->m_width; x++) columns[x] = (columns[x - 1] & 0xFFFF) + sx;
    rows[0] = 0;
    for (int y = 1; y <= dst->m_height; y++) rows[y] = (rows[y - 1] & 0xFFFF) + sy;

    const unsigned char* source_row = src->m_data;
    unsigned char* d = dst->m_data;
    for (int y = 0; y < dst->m_height; y++) {
        const unsigned char* c00 = source_row;
        const unsigned char* c01 = c00 + 4;
        const unsigned char* c10 = c00 + src->m_pitch;
        const unsigned char* c11 = c10 + 4;
        const int ey = rows[y] & 0xFFFF;
        for (int x = 0; x < dst->m_width; x++) {
            const int ex = columns[x] & 0xFFFF;
            for (int k = 0; k < 4; k++) {
                // Blends along x on the upper and lower rows, then along y. For 100 and 200 with
                // ex = 32768, t1 is ((100 * 32768) >> 16) + 100 = 150.
                const int t1 = ((((c01[k] - c00[k]) * ex) >> 16) + c00[k]) & 0xFF;
                const int t2 = ((((c11[k] - c10[k]) * ex) >> 16) + c10[k]) & 0xFF;
                d[k] = static_cast<unsigned char>((((t2 - t1) * ey) >> 16) + t1);
            }
            const int step = (columns[x + 1] >> 16) * 4;
            c00 += step;
            c01 += step;
            c10 += step;
            c11 += step;
            d += 4;
        }
        source_row += (rows[y + 1] >> 16) * src->m_pitch;
        d += dst->m_pitch - 4 * dst->m_width;
    }
    std::free(columns);
    std::free(rows);
}

}  // namespace image
