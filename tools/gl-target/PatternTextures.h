#ifndef TOOLS_GLTARGET_PATTERNTEXTURES_H
#define TOOLS_GLTARGET_PATTERNTEXTURES_H

// Textures made in memory for drawing into the offscreen target, each
// owned by the caller (one reference): patterns that show where a part
// of a picture went when it is moved, mirrored, bent or left out.

#include "Image.h"

namespace talvo2d {
class CCTexture2D;
}

namespace talvogl {

// size x size: 16-pixel checks of two colours, shaded from left to right.
talvo2d::CCTexture2D* newCheckerTexture(int size);
// w x h in four quadrants: red top-left, green top-right, blue
// bottom-left, yellow bottom-right.
talvo2d::CCTexture2D* newQuadrantTexture(int w, int h);
// w x h of one colour.
talvo2d::CCTexture2D* newSolidTexture(int w, int h, Rgba colour);

}  // namespace talvogl

#endif
