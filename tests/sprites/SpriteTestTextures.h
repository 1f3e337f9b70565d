#ifndef TESTS_SPRITES_SPRITETESTTEXTURES_H
#define TESTS_SPRITES_SPRITETESTTEXTURES_H

// Textures the sprite tests draw with, made in memory.

#include <vector>

#include "SpriteTestSupport.h"
#include "textures/CCTexture2D.h"

namespace spritetest {

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kYellow{255, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

// A w x h texture in four quadrants: red top-left, green top-right, blue
// bottom-left, yellow bottom-right. Owned by the caller (one reference).
inline talvo2d::CCTexture2D* makeQuadrantTexture(int w, int h)
{
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool top = y < h / 2, left = x < w / 2;
            Rgba c = top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow);
            uint8_t* p = &data[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    }
    auto* tex = new talvo2d::CCTexture2D();
    tex->initWithData(data.data(), talvo2d::kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(w),
                      static_cast<unsigned int>(h), talvo2d::CCSize(static_cast<float>(w), static_cast<float>(h)));
    return tex;
}

// A w x h texture of one colour.
inline talvo2d::CCTexture2D* makeSolidTexture(int w, int h, Rgba c)
{
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < data.size(); i += 4) {
        data[i] = c.r; data[i + 1] = c.g; data[i + 2] = c.b; data[i + 3] = c.a;
    }
    auto* tex = new talvo2d::CCTexture2D();
    tex->initWithData(data.data(), talvo2d::kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(w),
                      static_cast<unsigned int>(h), talvo2d::CCSize(static_cast<float>(w), static_cast<float>(h)));
    return tex;
}

}  // namespace spritetest

#endif
