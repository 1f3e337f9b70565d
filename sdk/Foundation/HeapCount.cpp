#include "Foundation/HeapCount.h"

#include "Foundation/SanitizerAllocator.h"

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace sdk {
namespace {
namespace heapcount {

// The count, and the figure past which an addition takes the slow road
// (the watch's limit, or the next step of the peak).
std::atomic<int64_t> s_counted{0};
std::atomic<int64_t> s_mark{INT64_MAX};
std::atomic<int64_t> s_limit{INT64_MAX};
std::atomic<int64_t> s_peak{0};
std::atomic<bool> s_passed{false};
std::atomic<void (*)()> s_handler{nullptr};
#ifdef TALVO_SANITIZER_ALLOCATOR
bool s_counting = false;
#else
// The allocator's entry points are this library's from the process's start.
const bool s_counting = true;
#endif
// Initial-exec: the allocator's own path takes no call to find it.
__attribute__((tls_model("initial-exec"))) thread_local bool t_uncounted = false;

constexpr int64_t kPeakStep = 64 * 1024;

__attribute__((noinline)) void passedMark(int64_t now) {
    int64_t peak = s_peak.load(std::memory_order_relaxed);
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    const int64_t limit = s_limit.load(std::memory_order_relaxed);
    if (now > limit && !s_passed.exchange(true, std::memory_order_relaxed)) {
        if (void (*handler)() = s_handler.load(std::memory_order_relaxed)) handler();
    }
    s_mark.store(now > limit ? limit : std::min(limit, now + kPeakStep), std::memory_order_relaxed);
}

// Each thread keeps what it allocated and freed since it last added to
// the count, and adds it once that passes a step either way: the GL
// driver's threads allocate by the thousand a frame, and one count they
// all wrote at every block would bounce between their caches. The count
// is the heap's to within a step a thread.
constexpr int64_t kThreadStep = 64 * 1024;
__attribute__((tls_model("initial-exec"))) thread_local int64_t t_pending = 0;

__attribute__((noinline)) void addPending() {
    const int64_t pending = t_pending;
    t_pending = 0;
    const int64_t now = s_counted.fetch_add(pending, std::memory_order_relaxed) + pending;
    if (now > s_mark.load(std::memory_order_relaxed)) passedMark(now);
}

inline void add(size_t bytes) {
    if (t_uncounted) return;
    if (__builtin_expect((t_pending += int64_t(bytes)) >= kThreadStep, 0)) addPending();
}

inline void take(size_t bytes) {
    if (t_uncounted) return;
    if (__builtin_expect((t_pending -= int64_t(bytes)) <= -kThreadStep, 0)) addPending();
}

#ifdef TALVO_SANITIZER_ALLOCATOR
void countMalloc(const volatile void*, size_t size) { add(size); }
void countFree(const volatile void* p) {
    if (p) take(__sanitizer_get_allocated_size(p));
}
// Installed as the library loads: the count covers what is allocated from
// then on.
__attribute__((constructor)) void installHooks() {
    s_counting = __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree) != 0;
}
#endif

}  // namespace heapcount
}  // namespace

bool heapCounted() { return heapcount::s_counting; }

int64_t heapCountedBytes() { return heapcount::s_counted.load(std::memory_order_relaxed); }

void watchHeap(int64_t limit) {
    const int64_t now = heapCountedBytes();
    heapcount::s_passed.store(false, std::memory_order_relaxed);
    heapcount::s_peak.store(now, std::memory_order_relaxed);
    heapcount::s_limit.store(limit, std::memory_order_relaxed);
    heapcount::s_mark.store(limit == INT64_MAX ? INT64_MAX : std::min(limit, now + heapcount::kPeakStep), std::memory_order_relaxed);
    if (now > limit) heapcount::s_passed.store(true, std::memory_order_relaxed);
}

void countMappedBytes(int64_t bytes) {
    if (bytes >= 0)
        heapcount::add(size_t(bytes));
    else
        heapcount::take(size_t(-bytes));
}

void setHeapWatchHandler(void (*handler)()) { heapcount::s_handler.store(handler); }

bool heapWatchPassed() { return heapcount::s_passed.load(std::memory_order_relaxed); }

int64_t heapPeakBytes() { return std::max(heapcount::s_peak.load(std::memory_order_relaxed), heapCountedBytes()); }

UncountedHeap::UncountedHeap() : m_before(heapcount::t_uncounted) { heapcount::t_uncounted = true; }

UncountedHeap::~UncountedHeap() { heapcount::t_uncounted = m_before; }

}  // namespace sdk

#ifndef TALVO_SANITIZER_ALLOCATOR
// ---------------------------------------------------------------------------
// The C allocator's entry points, over the C library's own allocator. The
// C library calls these too (its documented way of replacing them), as do
// operator new and every library of the process.

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

namespace {
inline void* counted(void* block) {
    if (block) sdk::heapcount::add(malloc_usable_size(block));
    return block;
}
}  // namespace

__attribute__((visibility("default"))) void* malloc(size_t bytes) { return counted(__libc_malloc(bytes)); }

__attribute__((visibility("default"))) void free(void* block) {
    if (!block) return;
    sdk::heapcount::take(malloc_usable_size(block));
    __libc_free(block);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
    return counted(__libc_calloc(count, size));
}

__attribute__((visibility("default"))) void* realloc(void* block, size_t bytes) {
    const size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, bytes);
    if (moved) {
        const size_t after = malloc_usable_size(moved);
        if (after >= before)
            sdk::heapcount::add(after - before);
        else
            sdk::heapcount::take(before - after);
    } else if (block && bytes == 0) {
        sdk::heapcount::take(before);  // freed
    }
    return moved;
}

__attribute__((visibility("default"))) void* reallocarray(void* block, size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t bytes) {
    return counted(__libc_memalign(alignment, bytes));
}

__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t bytes) {
    return counted(__libc_memalign(alignment, bytes));
}

__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment, size_t bytes) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = counted(__libc_memalign(alignment, bytes));
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

__attribute__((visibility("default"))) void* valloc(size_t bytes) { return counted(__libc_valloc(bytes)); }

__attribute__((visibility("default"))) void* pvalloc(size_t bytes) { return counted(__libc_pvalloc(bytes)); }
}
#endif
