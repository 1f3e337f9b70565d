#ifndef TALVO2D_SUPPORT_DRAWINGQUEUED_H
#define TALVO2D_SUPPORT_DRAWINGQUEUED_H

#include "ccTypes.h"

NS_CC_BEGIN

// What a draw call queues for the GL driver, counted before it is queued
// against the budget that runs (support/FrameBudget.h): the screens' worth
// of pixels it covers under the current model-view and projection, in the
// target's own size (a render texture's pixels by its own). Nothing is
// counted where nothing is measured (a frame with no budget).

// How many of the quads, from the first, may be queued now: all of them
// while they fit the step between two looks; otherwise those that fill it
// (at least one), so that a draw of many quads (a particle system's, a
// batch node's atlas) is queued in pieces with a look between. A look owed
// by what was queued before is taken first; 0 once the budget is spent,
// when nothing more is queued.
unsigned int quadsFitting(const ccV3F_C4B_T2F_Quad* quads, unsigned int count);

// Whether one draw whose vertices lie in the box (of the node's plane)
// may be queued; false once the budget is spent.
bool boxMayQueue(float x0, float y0, float x1, float y1);

// The same for a draw over the vertices given (x, y pairs, stride bytes
// apart): their box is counted.
bool verticesMayQueue(const void* vertices, unsigned int count, unsigned int stride);

NS_CC_END

#endif
