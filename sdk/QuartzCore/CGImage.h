#ifndef SDK_QUARTZCORE_CGIMAGE_H
#define SDK_QUARTZCORE_CGIMAGE_H

#include "Foundation/NSObject.h"

#include <cstdint>
#include <vector>

// A decoded bitmap that layers show as their contents: 8-bit RGBA rows
// from the top down, colour premultiplied by alpha. Immutable once made,
// so a compositor may keep a texture of it for as long as it lives; the
// serial number tells images apart even when one is freed and another
// made at the same address.
class CGImage : public NSObject {
public:
    // Null (and a log line) for sizes that are not positive or pixels
    // that do not match the size.
    static CGImage* createWithPremultipliedRGBA(int width, int height, std::vector<uint8_t> rgba);
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    unsigned long long serial() const { return m_ullSerial; }
    const char* className() const override { return "CGImage"; }

private:
    CGImage(int width, int height, std::vector<uint8_t> rgba);
    int m_nWidth;
    int m_nHeight;
    std::vector<uint8_t> m_pixels;
    unsigned long long m_ullSerial;
};

#endif
