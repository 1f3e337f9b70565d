#ifndef TESTS_SPRITES_SPRITETESTTEXTURES_H
#define TESTS_SPRITES_SPRITETESTTEXTURES_H

// Textures the sprite tests draw with, made in memory.

#include "PatternTextures.h"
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
inline talvo2d::CCTexture2D* makeQuadrantTexture(int w, int h) { return talvogl::newQuadrantTexture(w, h); }

// A w x h texture of one colour.
inline talvo2d::CCTexture2D* makeSolidTexture(int w, int h, Rgba c) { return talvogl::newSolidTexture(w, h, c); }

}  // namespace spritetest

#endif
