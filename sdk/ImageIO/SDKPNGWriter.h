#ifndef SDK_IMAGEIO_SDKPNGWRITER_H
#define SDK_IMAGEIO_SDKPNGWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace sdk {
// Writes 8-bit RGBA pixels (top row first) as a PNG, atomically, so a
// reader never sees half a frame. Logs and returns false on failure.
bool writeRGBAPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
// Reads a PNG as 8-bit RGBA (top row first); false when it cannot.
bool readRGBAPNG(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba);
}  // namespace sdk

#endif
