#ifndef TALVO2D_SUPPORT_DRAWINGQUEUED_H
#define TALVO2D_SUPPORT_DRAWINGQUEUED_H

#include "ccTypes.h"

NS_CC_BEGIN

// What a draw call queues for the GL driver, counted before it is queued
// against the budget that runs (support/FrameBudget.h): an upper bound of
// the rasteriser's work for it (support/RasterWork.h: the pixels it fills
// and the bins its edges cross), in screens of the target drawn into (a
// render texture's pixels by its own size). Every primitive counts by
// itself, under the projection and the model-view in force (a quad by its
// own two triangles, a strip by each of its triangles, a line by the
// rectangle its length and width make, a point by its square), each at
// most the whole target: overdraw counts as often as it is drawn. A
// primitive with a corner behind the eye, or one that cannot be measured
// (not a number), counts the whole target. Nothing is counted where nothing is measured (a frame with no
// budget).
//
// Every GL call that makes the driver work asks here (or through
// drawingMayQueue) first; tools/check-driver lists those calls and allows
// one only with a marker at its site that says what counted it.

// How many of the quads, from the first, may be queued now: all of them
// while they fit the step between two looks; otherwise those that fill it
// (at least one), so that a draw of many quads (a particle system's, a
// batch node's atlas) is queued in pieces with a look between. A look owed
// by what was queued before is taken first; 0 once the budget is spent,
// when nothing more is queued. A quad is the two triangles its indices
// make (tl bl tr, then br tr bl).
unsigned int quadsFitting(const ccV3F_C4B_T2F_Quad* quads, unsigned int count);

// The same for triangles, from the first: vertices of dims (2 or 3) floats
// each, stride bytes apart; the triangle i is made of the vertices
// indices[3i..3i+2] (or 3i..3i+2 without indices).
unsigned int trianglesFitting(const void* vertices, unsigned int stride, unsigned int dims,
                              const unsigned short* indices, unsigned int first, unsigned int count);

// The same for a triangle strip's (or fan's) triangles, from the first:
// triangle i of a strip is made of the vertices i, i + 1 and i + 2, of a
// fan of 0, i + 1 and i + 2.
unsigned int stripFitting(const void* vertices, unsigned int stride, unsigned int dims, unsigned int first,
                          unsigned int count, bool fan = false);

// The targets' worth of the rasteriser's work for one quad whose corners
// are already in clip coordinates (x, y, z, w each; drawn as the triangles
// tl bl tr and br tr bl), under the target in force: what a queue that
// transforms its corners itself counts (support/RasterWork.h). A corner
// behind the eye counts the most a triangle can.
double clipQuadScreens(const float* tl, const float* bl, const float* tr, const float* br);

// Whether one draw of lines through the vertices (x, y pairs, stride bytes
// apart; a strip, a loop, or separate pairs), each as wide as the line
// width in pixels, may be queued; false once the budget is spent.
enum class LineKind { Pairs, Strip, Loop };
bool linesMayQueue(const void* vertices, unsigned int count, unsigned int stride, LineKind kind, float widthPixels);

// Whether count points of the size given (pixels across) may be queued.
bool pointsMayQueue(unsigned int count, float sizePixels);

// Whether one draw that covers the box of its vertices at most once (a
// convex shape, a rectangle's strip) may be queued: the box of its corners
// on the target, each corner projected by itself.
bool verticesMayQueue(const void* vertices, unsigned int count, unsigned int stride);

// Whether driver work over so many texels (a texture's upload or read-back,
// its mipmaps' generation at about 4/3 of its texels) may be queued: counted
// as the screens of the screen's pixels it comes to, whatever the target.
bool texelsMayQueue(double texels);

// Whether a clear of the whole target drawn into may be queued.
bool clearMayQueue();

// The screen's size in its pixels, the unit every count is in: the GL
// surface's own, never the director's window size times its content scale
// (both a script can set: a content scale of a thousand would make every
// texture, point and render texture count as nothing). The director's
// window size only where no surface is (a test without a view).
CCSize drawingScreenPixels();

// Sets the GL viewport (in the target's pixels) and counts by it from now
// on: every place that sets the viewport sets it here.
void setDrawingViewport(int x, int y, int width, int height);

NS_CC_END

#endif
