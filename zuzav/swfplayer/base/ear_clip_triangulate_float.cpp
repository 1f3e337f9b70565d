/*
 * Binds the triangulator to float arrays: an io adapter wraps the caller's paths and result, and a
 * wrapper object does the whole run.
 */
#include "base/ear_clip_triangulate_float.h"

#include <memory>

#include "base/ear_clip_triangulate_impl.h"

namespace ear_clip_triangulate {

template <class coord_t>
void compute_triangulation(array<coord_t>* result, int path_count, const array<coord_t>* paths,
                           int debug_halt_step, array<coord_t>* debug_edges) {
    TU_ASSERT(result);
    TU_ASSERT(path_count == 0 || paths);
    // The wrapper keeps only a pointer to this adapter, so the adapter must be declared first and
    // outlive it.
    ear_clip_array_io<coord_t> io(result, path_count, paths);
    ear_clip_wrapper<coord_t, ear_clip_array_io<coord_t> > wrapper(&io, debug_halt_step, debug_edges);
    wrapper.compute_triangulation_impl();
}

void compute(array<float>* result, int path_count, const array<float>* paths, int debug_halt_step,
             array<float>* debug_edges) {
    compute_triangulation<float>(result, path_count, paths, debug_halt_step, debug_edges);
}

}  // namespace ear_clip_triangulate
