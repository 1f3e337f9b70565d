#ifndef SDK_PROCESSALLOCATOR_HEAPCOUNT_H
#define SDK_PROCESSALLOCATOR_HEAPCOUNT_H

// The bytes the process's heap holds for the package that plays, counted
// at the allocator itself. In the release build this library takes the C
// allocator's entry points (malloc, free, realloc and the rest, which every
// library and operator new call; the end of HeapCount.cpp); under the
// address sanitizer, whose allocator takes them, its allocation hooks see
// the same blocks.
//
// A block is counted when it is made by a thread that works for the
// package (countHeapOnThisThread: its script calls, its frames, the movie
// player's work for it; the GL driver's threads while it draws), whatever
// code makes it: the engine, the text engine, the movie player, a
// container's growth. The block is marked as counted for that package (in
// the release build by a header of 16 bytes in front of it, which holds
// the package's round and the block's size and is counted with it), and
// its bytes leave the count when it is freed, on whichever thread and
// in whatever work: a block the package's call made and the host's pool
// frees later goes out of the count, and a block the host made (or a
// package before it) that the package's call frees never entered it. The
// count is therefore the live bytes of the blocks made for the package;
// it never drifts with the frees. What the host and the application make
// for themselves (their windows, compositors, menus, caches) is never
// counted.
//
// Each thread keeps its share of the count and folds it in by steps of 64
// KiB, and when it ends; a figure read adds every thread's share, so it is
// exact, while the watch below looks as a thread folds (within a step of
// that thread's work).
//
// A watch is the figure the count may reach: past it, heapWatchPassed()
// says so (read on the thread that acts on it; the allocation itself goes
// on, as the allocator's caller could not take a refusal everywhere).

#include <sys/types.h>
#include <cstddef>
#include <cstdint>

namespace sdk {

// The counted bytes now, every thread's share added (may be below 0 for
// an instant: a block one thread made and another freed, read between
// them).
int64_t heapCountedBytes();

// A package starts: its count starts from 0. A block counted for a
// package before it leaves no trace in it, whenever it is freed. (In the
// release build a counted block's header holds its round whole; under the
// sanitizer, marks of two bits tell three packages apart: what a package
// three starts before left and frees now is taken out of this count, a
// rare case and bounded by what that package left.)
void startHeapCount();
// No package plays: nothing is counted until the next start.
void endHeapCount();

// From now on heapWatchPassed() is true once the count passes limit;
// the highest count from now on is kept (to a step of 64 KiB).
// INT64_MAX: no watch.
void watchHeap(int64_t limit);
// Whether the count passed the watch's limit since watchHeap: a flag,
// cheap enough for every look of a loop.
bool heapWatchPassed();
// The highest count since the last watchHeap.
int64_t heapPeakBytes();
// Runs on the thread whose allocation passes a watch, once a watch, as
// the allocation is made: it may note, not allocate or lock.
void setHeapWatchHandler(void (*handler)());

// Whether the blocks this thread makes from now on are counted (it works
// for the package that plays); returns what it was.
bool countHeapOnThisThread(bool counted);
bool heapCountedOnThisThread();

// Threads another library started that work for whatever the process
// draws (the GL driver's), by their kernel ids: while
// countHeapOnWorkerThreads(true) holds, what they make is counted too.
void addHeapWorkerThreads(const pid_t* ids, size_t count);
void countHeapOnWorkerThreads(bool counted);

// Adds what this thread has not added to the count yet.
void flushHeapCount();

// A block a library maps for itself beside the heap, counted as heap if
// this thread works for the package: the round it was counted in (0: not
// counted), for its uncounting as it is unmapped.
uint32_t countMappedBlock(int64_t bytes);
void uncountMappedBlock(int64_t bytes, uint32_t round);

// An interpreter that allocates through an allocator of its own, with a
// limit of its own (a package's Lua state), keeps its blocks out of the
// count while one of these lives on the thread: they are budgeted once,
// by their maker.
class OwnBudgetBlocks {
public:
    OwnBudgetBlocks() : m_before(countHeapOnThisThread(false)) {}
    ~OwnBudgetBlocks() { countHeapOnThisThread(m_before); }
    OwnBudgetBlocks(const OwnBudgetBlocks&) = delete;
    OwnBudgetBlocks& operator=(const OwnBudgetBlocks&) = delete;

private:
    bool m_before;
};

}  // namespace sdk

#endif
