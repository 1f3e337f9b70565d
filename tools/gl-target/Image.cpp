/*
 * Converts between GL's bottom-up rows and the top-down rows an Image holds, and passes pictures
 * to and from PNG files.
 */
#include "Image.h"

#include "ImageIO/SDKPNGWriter.h"

#include <cstring>

namespace talvogl {

// x and y must lie inside the picture: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 =
// 36.
Rgba Image::at(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

Rgba atGL(const Image& image, int x, int y) { return image.at(x, image.height - 1 - y); }

// rgba must hold width * height * 4 bytes; at height 3, output row 0 is copied from input row 2.
Image fromBottomUp(int width, int height, const std::vector<uint8_t>& rgba) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row], &rgba[static_cast<size_t>(height - 1 - y) * row], row);
    }
    return image;
}

bool readPng(const std::string& path, Image* out) {
    return sdk::readRGBAPNG(path, &out->width, &out->height, &out->pixels);
}

bool writePng(const std::string& path, const Image& image) {
    return sdk::writeRGBAPNG(path, image.width, image.height, image.pixels);
}

}  // namespace talvogl
