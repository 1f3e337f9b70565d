#ifndef ZUZAV_BASE_EAR_CLIP_TRIANGULATE_FLOAT_H
#define ZUZAV_BASE_EAR_CLIP_TRIANGULATE_FLOAT_H

// Triangulates the closed loops of one filled region (outer boundaries
// with their interior on the left, holes the other way round) by joining
// the holes into one polygon and clipping ears left to right. Paths hold
// x, y pairs; triangles are appended to the result as six floats each.

#include "base/container.h"

namespace ear_clip_triangulate {

void compute(array<float>* result, int path_count, const array<float>* paths, int debug_halt_step,
             array<float>* debug_edges);

}  // namespace ear_clip_triangulate

#endif
