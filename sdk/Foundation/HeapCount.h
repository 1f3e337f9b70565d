#ifndef SDK_FOUNDATION_HEAPCOUNT_H
#define SDK_FOUNDATION_HEAPCOUNT_H

// The bytes the process's heap holds, counted at the allocator itself: in
// the release build this library takes the C allocator's entry points
// (malloc, free, realloc and the rest, which every library and operator
// new call) and counts each block's usable size on its way in and out;
// under the address sanitizer, whose allocator takes those entry points,
// its allocation hooks count the same. Whatever code makes a block (the
// engine, the text engine, the movie player, a container's growth) it is
// counted; a package's memory is what this count grew by since its start
// (talvo2d::PackageMemory).
//
// What an interpreter allocates through an allocator of its own with a
// budget of its own (a package's Lua state) is left out while an
// Uncounted scope lives on the thread: its blocks are made and freed
// there only, so the count stays exact.
//
// Each thread adds to the count by steps of 64 KiB: the count is the
// heap's to within a step a thread.
//
// A watch is the figure the count may reach: past it, heapWatchPassed()
// says so (read on the thread that acts on it; the allocation itself goes
// on, as the allocator's caller could not take a refusal everywhere).

#include <cstddef>
#include <cstdint>

namespace sdk {

// Whether blocks are counted in this process (false: the figures stay 0).
bool heapCounted();

// The counted bytes now (may be below 0: blocks made before the count
// began and freed since).
int64_t heapCountedBytes();

// From now on heapWatchPassed() is true once the count passes limit;
// the highest count from now on is kept (to a step of 64 KiB).
// INT64_MAX: no watch.
void watchHeap(int64_t limit);
bool heapWatchPassed();
// The highest count since the last watchHeap.
int64_t heapPeakBytes();
// Runs on the thread whose allocation passes a watch, once a watch, as
// the allocation is made: it may note, not allocate or lock.
void setHeapWatchHandler(void (*handler)());

// Blocks a library maps for itself beside the heap, counted as heap
// (bytes below 0: given back).
void countMappedBytes(int64_t bytes);

// While one lives, what this thread allocates and frees is not counted.
class UncountedHeap {
public:
    UncountedHeap();
    ~UncountedHeap();
    UncountedHeap(const UncountedHeap&) = delete;
    UncountedHeap& operator=(const UncountedHeap&) = delete;

private:
    bool m_before;
};

}  // namespace sdk

#endif
