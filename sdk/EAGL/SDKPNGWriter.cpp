/*
 * Moves tightly packed 8-bit RGBA pixels to and from PNG files with libpng's simplified API.
 * Writing fills a temporary file beside the target and renames it over the target only when
 * encoding and closing both succeeded. Reading touches the caller's outputs only after the whole
 * image has decoded.
 */
#include "EAGL/SDKPNGWriter.h"

#include "Foundation/NSLog.h"

#include <cstdio>
#include <png.h>
#include <unistd.h>

namespace sdk {

bool writeRGBAPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // A 2x3 image needs exactly 2 * 3 * 4 = 24 bytes; the casts make the product size_t rather
    // than int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        NSLog("PNG: refusing to write %s: %dx%d with %zu bytes", path.c_str(), width, height, rgba.size());
        return false;
    }
    std::string tmp = path + ".tmp." + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        NSLog("PNG: cannot open %s for writing", tmp.c_str());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_stdio(&image, f, 0, rgba.data(), 0, nullptr) != 0;
    if (!ok) NSLog("PNG: writing %s failed: %s", path.c_str(), image.message);
    // fclose stands first so that it runs even after a failed encode; its result counts because
    // buffered bytes may only reach the file here.
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        NSLog("PNG: cannot rename %s to %s", tmp.c_str(), path.c_str());
        ok = false;
    }
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool readRGBAPNG(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set before the buffer is sized, since PNG_IMAGE_SIZE works from the format.
    image.format = PNG_FORMAT_RGBA;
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
