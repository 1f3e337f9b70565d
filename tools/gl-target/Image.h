#ifndef TOOLS_GLTARGET_IMAGE_H
#define TOOLS_GLTARGET_IMAGE_H

// Pictures as the offscreen target reads them back and the tests and
// benchmarks hold them: 8-bit RGBA, top row first, as PNG files store
// them.

#include <cstdint>
#include <string>
#include <vector>

namespace talvogl {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
    uint8_t operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA rows, top row first

    Rgba at(int x, int y) const;  // x from the left, y from the top
    bool empty() const { return pixels.empty(); }
};

// The pixel at GL coordinates (x from the left, y from the bottom).
Rgba atGL(const Image& image, int x, int y);

// An image from rows stored bottom row first (GL's read-back order).
Image fromBottomUp(int width, int height, const std::vector<uint8_t>& rgba);

bool readPng(const std::string& path, Image* out);
bool writePng(const std::string& path, const Image& image);

}  // namespace talvogl

#endif
