#ifndef TESTS_SUPPORT_ENGINEGL_H
#define TESTS_SUPPORT_ENGINEGL_H

// The offscreen target made ready for the engine to draw into: the
// engine's GL state cache started afresh, its GL limits read from the
// context, and a projection in points on the matrix stacks (1 point =
// 1 pixel, origin bottom left).

#include "OffscreenTarget.h"

#include <string>

namespace talvo2d {
class CCNode;
}

namespace talvotest {

bool openEngineTarget(OffscreenTarget& target, int width, int height, std::string* why);

// Draws the node (its visit()) from an identity model-view matrix and
// waits for the drawing to finish.
void drawNode(talvo2d::CCNode* node);

// Forgets what the engine cached for the context (textures, programs, GL
// limits, bound state) before the context goes.
void purgeEngineGL();

}  // namespace talvotest

#endif
