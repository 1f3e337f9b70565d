/*
 * Builds test patterns pixel by pixel as tightly packed RGBA bytes, row 0 being the top of the
 * picture, then hands them to textureOf, which wraps them in a new texture whose content size
 * equals its pixel size.
 */
#include "PatternTextures.h"

#include "textures/CCTexture2D.h"

#include <vector>

namespace talvogl {

namespace {

talvo2d::CCTexture2D* textureOf(const std::vector<uint8_t>& rgba, int w, int h)
{
    auto* tex = new talvo2d::CCTexture2D();
    tex->initWithData(rgba.data(), talvo2d::kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(w),
                      static_cast<unsigned int>(h), talvo2d::CCSize(static_cast<float>(w), static_cast<float>(h)));
    return tex;
}

void put(uint8_t* p, Rgba c)
{
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

}  // namespace

// size must be at least 2, because the shade divides by size - 1.
talvo2d::CCTexture2D* newCheckerTexture(int size)
{
    std::vector<uint8_t> data(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel (20, 5) is in check column 1, row 0; the sum is odd, so it gets the second
            // colour.
            const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            // Runs from 64 in the first column to 255 in the last. Multiplying before dividing
            // keeps the steps: at size 64, x = 21 gives 64 + 4011 / 63 = 127.
            const uint8_t shade = static_cast<uint8_t>(64 + 191 * x / (size - 1));
            const Rgba c = dark ? Rgba{shade, 32, static_cast<uint8_t>(255 - shade), 255}
                                : Rgba{255, static_cast<uint8_t>(255 - shade / 2), 64, 255};
            put(&data[(static_cast<size_t>(y) * size + x) * 4], c);
        }
    }
    return textureOf(data, size, size);
}

talvo2d::CCTexture2D* newQuadrantTexture(int w, int h)
{
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Halves round down, so at width 5 the left side has 2 columns and the right 3.
            const bool top = y < h / 2, left = x < w / 2;
            const Rgba c = top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                               : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255});
            put(&data[(static_cast<size_t>(y) * w + x) * 4], c);
        }
    }
    return textureOf(data, w, h);
}

talvo2d::CCTexture2D* newSolidTexture(int w, int h, Rgba colour)
{
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < data.size(); i += 4) put(&data[i], colour);
    return textureOf(data, w, h);
}

}  // namespace talvogl
