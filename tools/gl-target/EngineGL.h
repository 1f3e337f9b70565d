#ifndef TOOLS_GLTARGET_ENGINEGL_H
#define TOOLS_GLTARGET_ENGINEGL_H

// The offscreen target made ready for the engine to draw into: the
// engine's GL state cache started afresh, its GL limits read from the
// context, and a projection in points on the matrix stacks (1 point =
// 1 pixel, origin bottom left).

#include "OffscreenTarget.h"

#include <string>

namespace talvo2d {
class CCNode;
}

namespace talvogl {

bool openEngineTarget(OffscreenTarget& target, int width, int height, std::string* why);

// Makes the director's window width x height points at content scale 1,
// with the viewport over the whole target.
void makeDirectorWindow(int width, int height);

// Draws the node (its visit()) from an identity model-view matrix and
// waits for the drawing to finish.
void drawNode(talvo2d::CCNode* node);

// Forgets what the engine cached for the context (textures, programs, GL
// limits, bound state) before the context goes.
void purgeEngineGL();

}  // namespace talvogl

#endif
