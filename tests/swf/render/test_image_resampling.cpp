// Image resampling: the filter kernels, the two-pass resampler's
// mapping, clamping and edge rules, the fixed-point zoom, and the
// rounding they store with.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/image_filters.h"
#include "render_test_support.h"

namespace rendertest {
namespace {

// A kernel, named by its index in image::filter_table, with a signed distance in pixels and the
// weight expected there.
struct KernelCase {
    int type;
    float t;
    float weight;
};

TEST(ImageResampling, KernelsWeighDistancesWithinTheirSupport) {
    // The box is half open: 0.5 weighs 1 and -0.5 weighs 0, so a pixel on the border is counted on
    // one side only. The triangle is 1 - |t|, so -0.25 gives 0.75. The bell is 0.75 - t * t near
    // the middle, so 0.25 gives 0.6875.
    const KernelCase cases[] = {
        {image::FILTER_BOX, 0.5f, 1},           {image::FILTER_BOX, -0.5f, 0},
        {image::FILTER_BOX, 0.51f, 0},          {image::FILTER_TRIANGLE, -0.25f, 0.75f},
        {image::FILTER_TRIANGLE, 1, 0},         {image::FILTER_BELL, 0.25f, 0.6875f},
        {image::FILTER_BELL, 1, 0.125f},        {image::FILTER_BELL, 1.5f, 0},
        {image::FILTER_BSPLINE, 0, 0.6666667f}, {image::FILTER_BSPLINE, 1.5f, 0.16666667f * 0.125f},
        {image::FILTER_CUBIC, 0.5f, 0.5f},      {image::FILTER_CUBIC, -1, 0},
        {image::FILTER_LANCZOS3, 0, 1},         {image::FILTER_LANCZOS3, 1.5f, -0.13509491f},
        {image::FILTER_LANCZOS3, 3, 0},         {image::FILTER_MITCHELL, 0, 5.3333335f / 6},
        {image::FILTER_MITCHELL, 1, 1.0f / 18}, {image::FILTER_MITCHELL, 2, 0},
    };
    for (const KernelCase& c : cases) {
        EXPECT_NEAR(image::filter_table[c.type].filter_function(c.t), c.weight, 2e-6f)
            << "kernel " << c.type << " at " << c.t;
    }
    // The support is the distance at which a kernel ends, listed by filter type. A resampler that
    // gathers pixels within it misses no weight.
    const float supports[image::FILTER_COUNT] = {0.5f, 1, 1.5f, 2, 1, 3, 2};
    for (int i = 0; i < image::FILTER_COUNT; i++) EXPECT_EQ(image::filter_table[i].support, supports[i]);
    // The expected numbers of the resampling tests below hold for the triangle, except where a
    // test switches the filter itself.
    EXPECT_EQ(image::default_type, image::FILTER_TRIANGLE);
}

TEST(ImageResampling, RoundingIsHalfUpAndNaNStoresZero) {
    // The results are those of adding 0.5 and cutting off the fraction. 2.5 becomes 3.0 and gives
    // 3, -1.5 becomes -1.0 and gives -1, and -0.6 becomes -0.1 and gives 0, where a floor would
    // give -1.
    const float in[] = {0.5f, 2.5f, 2.49f, -0.5f, -0.6f, -1.5f, -2.5f, NAN};
    const int out[] = {1, 3, 2, 0, 0, -1, -2, 0};
    for (size_t i = 0; i < sizeof in / sizeof in[0]; i++) EXPECT_EQ(frnd(in[i]), out[i]) << in[i];
}

// Takes one grey value per pixel, row by row, so values needs w * h entries. All three channels
// get the same value, which lets red_of() stand for the whole pixel.
std::unique_ptr<image::rgb> grey_rgb(int w, int h, const std::vector<int>& values) {
    std::unique_ptr<image::rgb> im(image::create_rgb(w, h));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char* p = image::scanline(im.get(), y) + x * 3;
            p[0] = p[1] = p[2] = static_cast<unsigned char>(values[static_cast<size_t>(y * w + x)]);
        }
    }
    return im;
}

// Goes through scanline() so that padding between rows stays out of the comparison.
std::vector<int> red_of(const image::rgb* im) {
    std::vector<int> v;
    for (int y = 0; y < im->m_height; y++) {
        for (int x = 0; x < im->m_width; x++) v.push_back(image::scanline(im, y)[x * 3]);
    }
    return v;
}

struct ResampleCase {
    const char* what;
    int in_w, in_h;
    std::vector<int> in;
    int out_w, out_h;
    float x1, y1;  // the input rectangle runs from (0, 0)
    std::vector<int> out;
};

TEST(ImageResampling, ResampleMapsTheRectangleEndsOntoTheOutputEnds) {
    // Output column i samples i * x1 / (out_w - 1). In the first case column 1 samples 0.5, and (0
    // + 255) / 2 = 127.5 is stored as 128. In the second the triangle is widened to 3 pixels, with
    // weights of (3 - distance) / 9: column 0 gets 100 * 2 / 9 + 200 / 9 = 44.4, stored as 44.
    // Pixels left of the edge count as the first pixel, which is 0 here.
    const ResampleCase cases[] = {
        {"enlarged: the middle pixel weighs both halves",
         2,
         2,
         {0, 255, 0, 255},
         3,
         2,
         1,
         1,
         {0, 128, 255, 0, 128, 255}},
        {"reduced: seven contributors per column",
         4,
         2,
         {0, 100, 200, 255, 0, 100, 200, 255},
         2,
         2,
         3,
         1,
         {44, 226, 44, 226}},
        {"one output column takes the window's first", 3, 1, {30, 60, 90}, 1, 1, 2, 0.5f, {30}},
        {"past the right and bottom edges the last pixel and row repeat",
         2,
         2,
         {10, 20, 30, 40},
         3,
         3,
         2,
         2,
         {10, 20, 20, 30, 40, 40, 30, 40, 40}},
    };
    for (const ResampleCase& c : cases) {
        std::unique_ptr<image::rgb> in = grey_rgb(c.in_w, c.in_h, c.in);
        std::unique_ptr<image::rgb> out(image::create_rgb(c.out_w, c.out_h));
        // Both rectangles name their last pixel, not the one after it, hence the - 1.
        image::resample(out.get(), 0, 0, c.out_w - 1, c.out_h - 1, in.get(), 0, 0, c.x1, c.y1);
        EXPECT_EQ(red_of(out.get()), c.out) << c.what;
    }
}

// Each output pixel samples exactly one input position, where the triangle weighs 1 and the
// neighbours weigh 0, so the bytes must come back unchanged.
TEST(ImageResampling, ResamplingOntoTheSameSizeReproducesTheImage) {
    unsigned int seed = 7;
    // A fixed seed makes a failure repeatable. The byte is taken from the upper bits because the
    // low bits of such a generator repeat after a few steps.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<unsigned char>(seed >> 16);
    };
    std::unique_ptr<image::rgba> in(image::create_rgba(13, 9));
    for (int i = 0; i < 13 * 9 * 4; i++) in->m_data[i] = next();
    std::unique_ptr<image::rgba> out(image::create_rgba(13, 9));
    image::resample(out.get(), 0, 0, 12, 8, in.get(), 0, 0, 12, 8);
    EXPECT_EQ(std::memcmp(in->m_data, out->m_data, 13 * 9 * 4), 0);

    std::unique_ptr<image::rgb> in3(image::create_rgb(5, 3));
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 15; x++) image::scanline(in3.get(), y)[x] = next();
    }
    std::unique_ptr<image::rgb> out3(image::create_rgb(5, 3));
    image::resample(out3.get(), 0, 0, 4, 2, in3.get(), 0, 0, 4, 2);
    // Compared row by row over the 5 * 3 = 15 pixel bytes, since padding may follow them.
    for (int y = 0; y < 3; y++) {
        EXPECT_EQ(std::memcmp(image::scanline(in3.get(), y), image::scanline(out3.get(), y), 15), 0) << "row " << y;
    }
}

// A reference in double precision, independent of the kernel in filter_table. At 0 the quotient
// would be 0 / 0, so 1 is returned there.
double lanczos3(double t) {
    auto sinc = [](double x) { return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); };
    t = std::fabs(t);
    return t < 3 ? sinc(t) * sinc(t / 3) : 0;
}

TEST(ImageResampling, SumsOutsideTheChannelRangeClampAndOnlyTheRectangleIsWritten) {
    // Lanczos undershoots before a hard edge and overshoots after it. The
    // 4 pixels 0 0 255 255 are enlarged into columns 2..9 of a 12 pixel row.
    image::default_type = image::FILTER_LANCZOS3;
    const std::vector<int> edge = {0, 0, 255, 255};
    std::unique_ptr<image::rgb> in = grey_rgb(4, 1, edge);
    std::unique_ptr<image::rgb> out(image::create_rgb(12, 1));
    // The 7s mark the row, so a write outside columns 2 to 9 shows.
    std::memset(out->m_data, 7, static_cast<size_t>(out->m_pitch));
    image::resample(out.get(), 2, 0, 9, 0, in.get(), 0, 0, 3, 0.5f);
    // The default filter is a global and must be put back, or later tests would resample with
    // Lanczos.
    image::default_type = image::FILTER_TRIANGLE;
    const std::vector<int> row = red_of(out.get());
    for (int i : {0, 1, 10, 11}) EXPECT_EQ(row[static_cast<size_t>(i)], 7) << "column " << i << " is outside";
    int below = 0, above = 0;
    for (int i = 0; i < 8; i++) {
        // Output column i samples position i x 3 / 7 of the 4 pixels.
        const double center = i * 3.0 / 7.0;
        double sum = 0;
        // Sums the pixels within 3 of the centre, with indexes clamped to 0..3 so that the edge
        // pixels repeat. For i = 4 the centre is 1.714 and j runs from -1 to 4.
        for (int j = static_cast<int>(std::ceil(center - 3)); j <= static_cast<int>(std::floor(center + 3)); j++) {
            sum += edge[static_cast<size_t>(std::min(std::max(j, 0), 3))] * lanczos3(center - j);
        }
        const int stored = row[static_cast<size_t>(i + 2)];
        // Sums between -0.5 and 255.5 can reach the channel range by rounding alone, so only those
        // beyond count as clamped.
        if (sum < -0.5) {
            below++;
            EXPECT_EQ(stored, 0) << "column " << i << " sums to " << sum;
        } else if (sum > 255.5) {
            above++;
            EXPECT_EQ(stored, 255) << "column " << i << " sums to " << sum;
        } else {
            EXPECT_NEAR(stored, sum, 1) << "column " << i;
        }
    }
    // Without these two checks the test would pass even if no column ever needed clamping.
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

TEST(ImageResampling, ARectangleStartingOutsideTheInputIsRefused) {
    player_log log;
    std::unique_ptr<image::rgb> in = grey_rgb(2, 2, {1, 2, 3, 4});
    std::unique_ptr<image::rgb> out(image::create_rgb(2, 2));
    std::memset(out->m_data, 9, static_cast<size_t>(out->m_pitch) * 2);
    // The rectangle starts at x = 5 in an image 2 pixels wide. Nothing may be written, so the 9s
    // have to survive.
    image::resample(out.get(), 0, 0, 1, 1, in.get(), 5, 0, 7, 1);
    EXPECT_EQ(red_of(out.get()), (std::vector<int>{9, 9, 9, 9}));
    EXPECT_TRUE(log.contains("refused"));
}

// k is the channel, 0 to 3. value is a plain function pointer, so a lambda passed here cannot
// capture anything.
std::unique_ptr<image::rgba> bytes_image(int w, int h, int (*value)(int x, int y, int k)) {
    std::unique_ptr<image::rgba> im(image::create_rgba(w, h));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            for (int k = 0; k < 4; k++)
                image::scanline(im.get(), y)[x * 4 + k] = static_cast<unsigned char>(value(x, y, k));
        }
    }
    return im;
}

std::vector<int> all_bytes(const image::rgba* im) {
    std::vector<int> v;
    for (int y = 0; y < im->m_height; y++) {
        for (int i = 0; i < im->m_width * 4; i++) v.push_back(image::scanline(im, y)[i]);
    }
    return v;
}

TEST(ImageResampling, ZoomInterpolatesInFixedPointAndRoundsDown) {
    // 4 x 4 to 2 x 2: steps of 1.5 pixels; a linear ramp is sampled at
    // (0, 0), (1.5, 0), (0, 1.5) and (1.5, 1.5).
    std::unique_ptr<image::rgba> ramp = bytes_image(4, 4, [](int x, int y, int k) { return 10 * x + 50 * y + k; });
    std::unique_ptr<image::rgba> half(image::create_rgba(2, 2));
    image::zoom(ramp.get(), half.get());
    // Channel 0 is 10 * x + 50 * y: 15 at (1.5, 0), 75 at (0, 1.5) and 90 at (1.5, 1.5). The other
    // channels add k.
    EXPECT_EQ(all_bytes(half.get()), (std::vector<int>{0, 1, 2, 3, 15, 16, 17, 18, 75, 76, 77, 78, 90, 91, 92, 93}));

    // 2 x 2 to 2 x 2: steps of half a pixel; every mean rounds down,
    // also where the product is negative.
    std::unique_ptr<image::rgba> small = bytes_image(2, 2, [](int x, int y, int k) {
        // Channel 0 gives 2.5, 4.5 and 8.5, stored as 2, 4 and 8. Channel 3 holds 5, 4, 3, 0,
        // whose plain mean is 3, but 2 is expected because rounding happens at each stage: the
        // rows give 4 and 1, and their mean 2.5 becomes 2.
        static const int v[2][2] = {{0, 5}, {9, 20}};
        return k == 3 ? 5 - v[y][x] / 4 : v[y][x];
    });
    std::unique_ptr<image::rgba> same(image::create_rgba(2, 2));
    image::zoom(small.get(), same.get());
    EXPECT_EQ(all_bytes(same.get()), (std::vector<int>{0, 0, 0, 5, 2, 2, 2, 4, 4, 4, 4, 4, 8, 8, 8, 2}));
}

TEST(ImageResampling, ZoomRefusesSourcesItCannotReadAround) {
    player_log log;
    // A source one pixel wide has no second column to interpolate with.
    std::unique_ptr<image::rgba> thin(image::create_rgba(1, 4));
    std::unique_ptr<image::rgba> dst(image::create_rgba(2, 2));
    std::memset(dst->m_data, 3, 16);
    image::zoom(thin.get(), dst.get());
    std::unique_ptr<image::rgb> three(image::create_rgb(4, 4));
    // This source has three bytes per pixel and the destination four.
    image::zoom(three.get(), dst.get());
    // Both refused calls must leave the destination's 16 bytes as they were.
    EXPECT_EQ(all_bytes(dst.get()), std::vector<int>(16, 3));
    EXPECT_TRUE(log.contains("refused"));
}

}  // namespace
}  // namespace rendertest
