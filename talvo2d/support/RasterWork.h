#ifndef TALVO2D_SUPPORT_RASTERWORK_H
#define TALVO2D_SUPPORT_RASTERWORK_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// What the rasteriser in use works for one triangle: the one rule behind
// every drawing count (support/DrawingQueued.h, the sprite queue, the
// movie's renderer), whatever queues the triangle (quads, grids, streaks,
// meshes, particles, a line's or a point's square).
//
// The software rasteriser cuts the target into square bins and works every
// bin a triangle's edges cross, whether the triangle covers a pixel of it or
// none: a sliver a hundredth of a pixel wide along the screen's diagonal
// costs it as much as a strip a few pixels wide. So a triangle is worth its
// own pixels (those it covers, each shaded) plus, for each bin its edges
// cross, a bin's fixed work in pixels' worth; no more bins than its box
// holds on the target, since a bin outside the box is never visited.
// bench/raster measures both figures (a bin's size shows where the cost of
// a short sliver steps; a crossed bin costs the driver a few hundred
// nanoseconds, about as much as two hundred covered pixels of a plain fill,
// less next to a textured one), and the rule takes the larger side.
namespace rasterwork {
// Pixels a bin spans each way.
const double kBinPixels = 64;
// A crossed bin's work in covered pixels' worth: a sixteenth of the bin.
const double kCrossedBinPixels = 256;
}  // namespace rasterwork

// The share of a target width x height pixels that the triangle's work
// comes to (a covered target is 1), for corners in normalised device
// coordinates (x0, y0, x1, y1, x2, y2; the target is -1..1 both ways).
// At most the whole target's: every pixel and every bin of it. A corner
// that is not a number counts that most.
double triangleRasterShare(const double* corners, double width, double height);

// A segment from (x0, y0) to (x1, y1) (ends[4], normalised device
// coordinates) drawn widthPixels wide: the rectangle the driver fills, half
// a width past each end, as its two triangles.
double segmentRasterShare(const double* ends, double widthPixels, double width, double height);

// A point drawn sizePixels across, wherever it lies: its square's pixels
// and the most bins a square of that size crosses, as its two triangles.
double pointRasterShare(double sizePixels, double width, double height);

// A convex shape drawn as so many triangles that cover its box (x0, y0,
// x1, y1 in normalised device coordinates, cut to the target) once: the
// box's pixels, and each triangle crossing at most every bin of the box.
double boxRasterShare(const double* box, unsigned int triangles, double width, double height);

// The most one triangle comes to on such a target: what a triangle behind
// the eye, or one that cannot be measured, counts.
double wholeTargetRasterShare(double width, double height);

NS_CC_END

#endif
