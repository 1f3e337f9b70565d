/*
 * Converts between tightly packed 8-bit RGBA buffers and PNG files through libpng's png_image
 * interface. Writing encodes wholly in memory and hands the finished bytes to writeFileAtomically,
 * so an encoding error comes up before the target path is touched. Reading decodes into a local
 * buffer and fills the caller's outputs only once the whole image is in.
 */
#include "ImageIO/SDKPNGWriter.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSLog.h"

#include <png.h>

namespace sdk {

bool writeRGBAPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // libpng gets a bare pointer and takes the row length from the width, so the buffer must match
    // exactly: 2x3 needs 24 bytes. Widening to size_t first keeps the product from overflowing
    // int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        NSLog("PNG: refusing to write %s: %dx%d with %zu bytes", path.c_str(), width, height, rgba.size());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // First the size, then the bytes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        NSLog("PNG: writing %s failed: %s", path.c_str(), image.message);
        return false;
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgba.data(), 0, nullptr)) {
        NSLog("PNG: writing %s failed: %s", path.c_str(), image.message);
        return false;
    }
    // Frames are written many times a second: not flushed to disk.
    std::string error;
    if (!writeFileAtomically(path, encoded.data(), size, false, &error)) {
        NSLog("PNG: %s", error.c_str());
        return false;
    }
    return true;
}

bool readRGBAPNG(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE works from image.format, so the format has to be set before this line.
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    rgba->swap(buf);
    return true;
}

}  // namespace sdk
