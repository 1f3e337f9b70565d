/*
 * Creates bitmaps whose byte count matches their size, each with its own serial.
 */
#include "QuartzCore/CGImage.h"

#include "Foundation/NSLog.h"

#include <atomic>

namespace {
// Atomic, so images created on different threads get different serials.
std::atomic<unsigned long long> g_nextSerial{1};
}

CGImage::CGImage(int width, int height, std::vector<uint8_t> rgba)
    : m_nWidth(width), m_nHeight(height), m_pixels(std::move(rgba)), m_ullSerial(g_nextSerial++) {}

CGImage* CGImage::createWithPremultipliedRGBA(int width, int height, std::vector<uint8_t> rgba) {
    // Widened before multiplying, so large dimensions do not overflow int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        NSLog("CGImage: refused a bitmap of %d x %d with %zu bytes", width, height, rgba.size());
        return nullptr;
    }
    return new CGImage(width, height, std::move(rgba));
}
