#ifndef TALVO2D_SUPPORT_DRAWINGQUEUED_H
#define TALVO2D_SUPPORT_DRAWINGQUEUED_H

#include "ccTypes.h"

NS_CC_BEGIN

// What one draw of many quads (a particle system's, a batch node's atlas)
// queues for the GL driver, counted against the frame's budget as a
// sprite's pixels are (support/FrameBudget.h): the screens' worth of
// pixels its quads cover under the current model-view and projection, each
// quad a screen at most. A frame that queues many screens of them waits
// for the driver and looks at its budget as it goes, so that a package
// whose particles cost the driver seconds a frame is cut at its budget,
// not left to the next frame's wait. Nothing while no frame is measured.
void quadsQueued(const ccV3F_C4B_T2F_Quad* quads, unsigned int count);

NS_CC_END

#endif
