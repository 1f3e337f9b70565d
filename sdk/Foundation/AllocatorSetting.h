#ifndef SDK_FOUNDATION_ALLOCATORSETTING_H
#define SDK_FOUNDATION_ALLOCATORSETTING_H

// The allocator setting every program of the project makes once at start,
// before its main (hosts/start). The software rasteriser maps and unmaps its large
// buffers (vertex uploads, textures, the frame) every frame: with the
// allocator's defaults, blocks above the mapping threshold go straight to
// the kernel and freed memory at the heap's top is given back at once, so
// every frame pays for page faults and unmaps. Raised thresholds keep
// those blocks in the heap; nothing drawn changes. A movie's parse frees
// its action buffers as it goes, which the default trim would give back
// to the kernel and take again at every tag.

#include <malloc.h>

namespace host {

// Blocks below this come from the heap; freed heap top is kept up to this.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 256 * 1024 * 1024;

// Once, before the first frame. False when the allocator refused.
inline bool useFrameAllocatorSetting()
{
    const bool mapped = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    return mapped && trimmed;
}

}  // namespace host

#endif
