#include "ProcessAllocator/HeapCount.h"

#include "ProcessAllocator/SanitizerAllocator.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

namespace sdk {
namespace heapcount {

namespace {

// ---------------------------------------------------------------------------
// The count, its round and its watch
//
// Each package's count is a round of its own: a block carries the round it
// was counted in, and its free counts out of that round only. What a
// package before left (the GL driver's pools, a picture freed late) is
// never taken out of the next package's count, whenever it goes.
std::atomic<int64_t> s_counted{0};
// The round counted now (0: none), from 1 up; a block's mark keeps it as
// 1 + round % 3 (kept apart from the two rounds before it).
std::atomic<uint32_t> s_round{0};
// The figure past which an addition takes the slow road (the watch's
// limit, or the next step of the peak).
std::atomic<int64_t> s_mark{INT64_MAX};
std::atomic<int64_t> s_limit{INT64_MAX};
std::atomic<int64_t> s_peak{0};
std::atomic<bool> s_passed{false};
std::atomic<void (*)()> s_handler{nullptr};

constexpr int64_t kPeakStep = 64 * 1024;

inline unsigned markOf(uint32_t round) { return round == 0 ? 0 : 1 + round % 3; }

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

// ---------------------------------------------------------------------------
// Each thread's share not yet folded in
//
// Each thread keeps what it counted in and out in a share of its own, and
// folds it into the count once it passes a step either way: the GL
// driver's threads allocate by the thousand a frame, and one count they
// all wrote at every block would bounce between their caches. A reader
// adds the shares to the count, so the figure is the heap's whatever
// thread made or freed what (a block one thread made and another freed
// cancels out at once); only the watch's look waits for a step, and then
// reads the whole figure. A share belongs to the round it was counted in:
// a new round drops it. Initial-exec: the allocator's own path takes no
// call to find a thread's share.
constexpr int64_t kThreadStep = 64 * 1024;

struct alignas(64) Share {
    std::atomic<int64_t> pending{0};
    std::atomic<uint32_t> round{0};
    std::atomic<bool> taken{false};
};
constexpr size_t kShares = 512;
Share s_shares[kShares];
// Shares ever taken: readers look at these.
std::atomic<size_t> s_sharesUsed{0};
std::atomic_flag s_sharesLock = ATOMIC_FLAG_INIT;
// A thread with no share of its own points at this one, whose round is
// never counted: the allocator's road needs no test for a missing share.
Share s_noShare{{0}, {UINT32_MAX}, {true}};
__attribute__((tls_model("initial-exec"))) thread_local Share* t_share = &s_noShare;

// The count with every thread's share of the round.
int64_t total() {
    const uint32_t round = s_round.load(std::memory_order_relaxed);
    int64_t sum = s_counted.load(std::memory_order_relaxed);
    const size_t used = s_sharesUsed.load(std::memory_order_acquire);
    for (size_t i = 0; i < used; ++i) {
        const Share& share = s_shares[i];
        if (share.round.load(std::memory_order_relaxed) == round) sum += share.pending.load(std::memory_order_relaxed);
    }
    return sum;
}

// Folds bytes of round into the count; a growth past the watch's next
// mark takes the slow road with the whole figure.
void fold(int64_t bytes, uint32_t round) {
    if (round != s_round.load(std::memory_order_relaxed)) return;
    const int64_t now = s_counted.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (bytes > 0 && now > s_mark.load(std::memory_order_relaxed) - (kThreadStep * int64_t(kShares))) {
        const int64_t whole = total();
        if (whole > s_mark.load(std::memory_order_relaxed)) passedMark(whole);
    }
}

// A thread that counted anything folds its share in and gives it up as it
// ends: a short thread (a worker that decoded something and quit) would
// otherwise take up to a step with it, and many of them would move the
// count by as many steps. The key's destructor runs at the thread's end;
// the C library runs it again (a few rounds) if the thread counts more
// after it.
pthread_key_t s_threadEndKey;
bool s_threadEndKeyMade = false;

void giveUpShare(void*) {
    Share* share = t_share;
    if (share == &s_noShare) return;
    t_share = &s_noShare;
    const int64_t pending = share->pending.exchange(0, std::memory_order_relaxed);
    fold(pending, share->round.load(std::memory_order_relaxed));
    share->taken.store(false, std::memory_order_release);
}

__attribute__((constructor)) void makeThreadEndKey() {
    s_threadEndKeyMade = pthread_key_create(&s_threadEndKey, giveUpShare) == 0;
}

// The thread's share, taken at its first count (null when all are taken:
// it folds each count in then).
__attribute__((noinline)) Share* takeShare() {
    while (s_sharesLock.test_and_set(std::memory_order_acquire)) {
    }
    Share* found = nullptr;
    for (size_t i = 0; i < kShares && !found; ++i) {
        if (s_shares[i].taken.load(std::memory_order_relaxed)) continue;
        found = &s_shares[i];
        found->pending.store(0, std::memory_order_relaxed);
        found->round.store(0, std::memory_order_relaxed);
        found->taken.store(true, std::memory_order_relaxed);
        if (i + 1 > s_sharesUsed.load(std::memory_order_relaxed)) s_sharesUsed.store(i + 1, std::memory_order_release);
    }
    s_sharesLock.clear(std::memory_order_release);
    // Set before the key: the key's table may allocate, and come back here.
    t_share = found ? found : &s_noShare;
    if (found && s_threadEndKeyMade) pthread_setspecific(s_threadEndKey, found);
    return found;
}

// Adds bytes (below 0: takes them) to the thread's share of round: the
// rare roads (the thread's first count, a new round, a step passed).
__attribute__((noinline)) void countSlowly(int64_t bytes, uint32_t round) {
    Share* share = t_share;
    if (share == &s_noShare) {
        share = takeShare();
        if (!share) {
            fold(bytes, round);
            return;
        }
    }
    if (share->round.load(std::memory_order_relaxed) != round) {
        // A share of a round before is no part of this one.
        share->pending.store(0, std::memory_order_relaxed);
        share->round.store(round, std::memory_order_relaxed);
    }
    const int64_t pending = share->pending.load(std::memory_order_relaxed) + bytes;
    if (pending >= kThreadStep || pending <= -kThreadStep) {
        share->pending.store(0, std::memory_order_relaxed);
        fold(pending, round);
    } else {
        share->pending.store(pending, std::memory_order_relaxed);
    }
}

// Adds bytes (below 0: takes them) to the thread's share of round. The
// common road, inlined in the allocator's: a share of this round that
// stays within its step.
inline void count(int64_t bytes, uint32_t round) {
    Share* share = t_share;
    if (__builtin_expect(share->round.load(std::memory_order_relaxed) == round, 1)) {
        const int64_t pending = share->pending.load(std::memory_order_relaxed) + bytes;
        // (Below the step's negative side is left to the next fold, as
        // countOut leaves it.)
        if (__builtin_expect(pending < kThreadStep, 1)) {
            share->pending.store(pending, std::memory_order_relaxed);
            return;
        }
    }
    countSlowly(bytes, round);
}

// A block out of the thread's share of round: nothing but the subtraction
// on the common road. A share that goes far below 0 (a thread that frees
// what others made) stays there until it folds for a growth or its thread
// ends; a reader adds it in all the same, and only a growth needs the
// watch's look.
inline void countOut(int64_t bytes, uint32_t round) {
    Share* share = t_share;
    if (__builtin_expect(share->round.load(std::memory_order_relaxed) == round, 1)) {
        share->pending.store(share->pending.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
        return;
    }
    countSlowly(-bytes, round);
}

// ---------------------------------------------------------------------------
// Which threads count

// The thread works for the package.
__attribute__((tls_model("initial-exec"))) thread_local bool t_counting = false;

// The driver's threads, by kernel id; a thread finds whether it is one
// once a generation of the list (a thread cannot set another's flags).
constexpr size_t kMaxWorkers = 256;
std::atomic<pid_t> s_workers[kMaxWorkers];
std::atomic<size_t> s_workerCount{0};
std::atomic<unsigned> s_workerGeneration{1};
std::atomic<bool> s_workersCount{false};
__attribute__((tls_model("initial-exec"))) thread_local unsigned t_workerGeneration = 0;
__attribute__((tls_model("initial-exec"))) thread_local bool t_worker = false;

__attribute__((noinline)) bool lookUpWorker() {
    const unsigned generation = s_workerGeneration.load(std::memory_order_acquire);
    const pid_t me = pid_t(syscall(SYS_gettid));
    bool found = false;
    const size_t n = std::min(s_workerCount.load(std::memory_order_acquire), kMaxWorkers);
    for (size_t i = 0; i < n && !found; ++i) found = s_workers[i].load(std::memory_order_relaxed) == me;
    t_worker = found;
    t_workerGeneration = generation;
    return found;
}

inline bool counting() {
    if (t_counting) return true;
    if (__builtin_expect(!s_workersCount.load(std::memory_order_relaxed), 1)) return false;
    if (t_workerGeneration == s_workerGeneration.load(std::memory_order_relaxed)) return t_worker;
    return lookUpWorker();
}

}  // namespace

// The marks below serve the sanitizer's build, whose allocator hands out
// the blocks: its hooks can add nothing in front of one. The release
// build keeps a header in front of each counted block instead (the end
// of this file).
#ifdef TALVO_SANITIZER_ALLOCATOR
namespace {

// ---------------------------------------------------------------------------
// The marks: which live blocks are counted, and in which round
//
// Two bits for every 16 bytes of address: no two live blocks start in the
// same 16 bytes (the C allocator's blocks are 16-byte aligned, the
// sanitizer's are at least 16 bytes apart). 0 is a block not counted; a
// counted one keeps its round's mark (markOf). The bits live in leaves of
// 4 MiB, each for 256 MiB of addresses, mapped as a counted block first
// lands in them: the heap's regions are few, so a process maps a few
// leaves (a sixty-fourth of what its counted blocks span). Bits are set as
// a counted block is made and cleared as it is freed, by atomic
// operations, so threads that share a word never lose each other's bits.
constexpr unsigned kGranuleShift = 4;
constexpr unsigned kRegionShift = 28;
constexpr unsigned kAddressBits = 47;
constexpr size_t kRegions = size_t(1) << (kAddressBits - kRegionShift);
constexpr size_t kLeafGranules = size_t(1) << (kRegionShift - kGranuleShift);
constexpr size_t kLeafBytes = kLeafGranules / 4;
std::atomic<uint64_t*> s_leaves[kRegions];

__attribute__((noinline)) uint64_t* makeLeaf(size_t region) {
    // Straight from the kernel: this runs inside the allocator.
    void* pages = mmap(nullptr, kLeafBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    uint64_t* leaf = static_cast<uint64_t*>(pages);
    uint64_t* expected = nullptr;
    if (!s_leaves[region].compare_exchange_strong(expected, leaf, std::memory_order_acq_rel)) {
        munmap(pages, kLeafBytes);
        return expected;
    }
    return leaf;
}

struct Bits {
    uint64_t* word;  // null: no leaf there
    unsigned shift;
};

// The block's two bits (in a leaf mapped now when make is true).
inline Bits bitsOf(const void* block, bool make) {
    const uintptr_t address = uintptr_t(block);
    if (address >> kAddressBits) return Bits{nullptr, 0};
    const size_t region = address >> kRegionShift;
    uint64_t* leaf = s_leaves[region].load(std::memory_order_acquire);
    if (!leaf && make) leaf = makeLeaf(region);
    if (!leaf) return Bits{nullptr, 0};
    const size_t granule = (address >> kGranuleShift) & (kLeafGranules - 1);
    return Bits{leaf + granule / 32, unsigned(granule % 32) * 2};
}

inline unsigned read(const Bits& b) { return unsigned(__atomic_load_n(b.word, __ATOMIC_RELAXED) >> b.shift) & 3; }

// Clears the bits; what they held.
inline unsigned clear(const Bits& b) {
    return unsigned(__atomic_fetch_and(b.word, ~(uint64_t(3) << b.shift), __ATOMIC_RELAXED) >> b.shift) & 3;
}

// Marks a block made for the package in round; false when no leaf could
// be mapped for it (it is not counted then).
inline bool mark(const void* block, uint32_t round) {
    const Bits b = bitsOf(block, true);
    if (!b.word) return false;
    if (read(b) != 0) clear(b);
    __atomic_fetch_or(b.word, uint64_t(markOf(round)) << b.shift, __ATOMIC_RELAXED);
    return true;
}

// Clears a block's mark; the mark it had (0: not counted).
inline unsigned unmark(const void* block) {
    const Bits b = bitsOf(block, false);
    if (!b.word || read(b) == 0) return 0;
    return clear(b);
}

// A block made for the host: whatever mark its address carried is
// cleared without counting (none should; a mark left by a block freed out
// of the allocator's sight would otherwise take the new block's bytes out
// when it goes).
inline void forget(const void* block) {
    const Bits b = bitsOf(block, false);
    if (b.word && read(b) != 0) clear(b);
}

}  // namespace

// ---------------------------------------------------------------------------
// Counting in and out

// A block the allocator made: counted and marked with the round if the
// thread works for the package, its address's mark cleared if not. Its
// size is asked for only when it is counted.
template <typename Size>
inline void made(const void* block, Size size) {
    const uint32_t round = s_round.load(std::memory_order_relaxed);
    if (round != 0 && counting()) {
        if (mark(block, round)) count(int64_t(size()), round);
    } else {
        forget(block);
    }
}

// A block whose mark was had leaves the count by bytes, if it was
// counted in the round counted now.
inline void countedOut(unsigned had, size_t bytes) {
    if (had == 0) return;
    const uint32_t round = s_round.load(std::memory_order_relaxed);
    if (had == markOf(round)) {
        count(-int64_t(bytes), round);
    }
}

// A block about to be freed: out of the count, if it was counted in the
// round counted now. Its size is asked for only when it was counted.
template <typename Size>
inline void freed(const void* block, Size size) {
    const unsigned had = unmark(block);
    if (had != 0) countedOut(had, size());
}

namespace {

// The sanitizer's allocator calls these for every block, realloc's
// included (the new block made, then the old one freed).
void countMalloc(const volatile void* block, size_t size) {
    if (block) made(const_cast<const void*>(block), [size] { return size; });
}

void countFree(const volatile void* block) {
    if (block) freed(const_cast<const void*>(block), [block] { return __sanitizer_get_allocated_size(block); });
}

// Installed as the library loads: the count covers what is allocated from
// then on.
__attribute__((constructor)) void installHooks() { __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree); }

}  // namespace
#endif

}  // namespace heapcount

using namespace heapcount;

int64_t heapCountedBytes() { return total(); }

void startHeapCount() {
    // The rounds go on across the times with none: a mark tells a package's
    // blocks from those of the two before it, whatever came between.
    static std::atomic<uint32_t> s_rounds{0};
    uint32_t round = s_rounds.fetch_add(1, std::memory_order_relaxed) + 1;
    if (round == 0) round = s_rounds.fetch_add(1, std::memory_order_relaxed) + 1;
    // The round first: a thread's share of the round before is dropped,
    // not added to the new count.
    s_round.store(round, std::memory_order_relaxed);
    s_counted.store(0, std::memory_order_relaxed);
    watchHeap(INT64_MAX);
}

void endHeapCount() {
    s_round.store(0, std::memory_order_relaxed);
    s_counted.store(0, std::memory_order_relaxed);
    watchHeap(INT64_MAX);
}

void watchHeap(int64_t limit) {
    const int64_t now = heapCountedBytes();
    s_passed.store(false, std::memory_order_relaxed);
    s_peak.store(now, std::memory_order_relaxed);
    s_limit.store(limit, std::memory_order_relaxed);
    s_mark.store(limit == INT64_MAX ? INT64_MAX : std::min(limit, now + kPeakStep), std::memory_order_relaxed);
    if (now > limit) s_passed.store(true, std::memory_order_relaxed);
}

bool heapWatchPassed() { return s_passed.load(std::memory_order_relaxed); }

int64_t heapPeakBytes() { return std::max(s_peak.load(std::memory_order_relaxed), heapCountedBytes()); }

void setHeapWatchHandler(void (*handler)()) { s_handler.store(handler); }

bool countHeapOnThisThread(bool counted) {
    const bool before = t_counting;
    t_counting = counted;
    return before;
}

bool heapCountedOnThisThread() { return s_round.load(std::memory_order_relaxed) != 0 && counting(); }

void addHeapWorkerThreads(const pid_t* ids, size_t count) {
    // Rare (as EGL sets up): a lock of its own would be no cheaper.
    static std::atomic_flag s_adding = ATOMIC_FLAG_INIT;
    while (s_adding.test_and_set(std::memory_order_acquire)) {
    }
    size_t n = s_workerCount.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        bool known = false;
        for (size_t j = 0; j < n && !known; ++j) known = s_workers[j].load(std::memory_order_relaxed) == ids[i];
        // Past the table's room a thread is not counted (no driver starts
        // that many).
        if (!known && n < kMaxWorkers) s_workers[n++].store(ids[i], std::memory_order_relaxed);
    }
    s_workerCount.store(n, std::memory_order_release);
    s_workerGeneration.fetch_add(1, std::memory_order_release);
    s_adding.clear(std::memory_order_release);
}

void countHeapOnWorkerThreads(bool counted) { s_workersCount.store(counted, std::memory_order_relaxed); }

void flushHeapCount() {
    Share* share = t_share;
    if (share != &s_noShare) fold(share->pending.exchange(0, std::memory_order_relaxed), share->round.load(std::memory_order_relaxed));
}

uint32_t countMappedBlock(int64_t bytes) {
    const uint32_t round = s_round.load(std::memory_order_relaxed);
    if (round == 0 || !counting()) return 0;
    count(bytes, round);
    return round;
}

void uncountMappedBlock(int64_t bytes, uint32_t round) {
    if (round != 0 && round == s_round.load(std::memory_order_relaxed)) count(-bytes, round);
}

}  // namespace sdk

#ifndef TALVO_SANITIZER_ALLOCATOR
// ---------------------------------------------------------------------------
// The C allocator's entry points
//
// Over the C library's own allocator. The C library calls these too (its
// documented way of replacing them), as do operator new and every library
// of the process, in every program that links this library.
//
// A block made for the package carries a header of 16 bytes in front of
// it: its round and its size, so that its free counts it out with two
// loads and no look anywhere else. The host's blocks carry none and cost
// a look at one flag more than the C library's own calls. The flag is bit
// 3 of the word just before the block: in a header of ours it is always
// set; in front of any block the C library made (whoever asked for it:
// before this library was loaded, or through its own names) that word is
// the C library's size of the block, a multiple of 16 on a 64-bit build,
// so that bit is always clear. A header is 16 bytes so that every block
// keeps the 16-byte alignment the C library gives.

extern "C" {
// Called through their addresses, not the link table's stubs: one jump
// less on every allocation and free.
__attribute__((noplt)) void* __libc_malloc(size_t);
__attribute__((noplt)) void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace sdk {
namespace heapcount {
namespace {

static_assert(sizeof(void*) == 8, "the header's flag needs the C library's 16-byte block sizes");

struct alignas(16) Header {
    uint32_t offset;  // from the C library's block to the one handed out
    uint32_t round;   // the round it is counted in
    uint64_t tagged;  // the bytes counted << 4 | kTag
};
static_assert(sizeof(Header) == 16, "a header keeps the blocks' alignment");
constexpr uint64_t kTag = 8;
constexpr size_t kHeader = sizeof(Header);
// A block's count: what was asked for and its header (and, for an aligned
// one, the room skipped to reach its alignment).
inline int64_t countedBytes(const Header* h) { return int64_t(h->tagged >> 4); }
// What the caller asked for.
inline size_t askedBytes(const Header* h) { return size_t(h->tagged >> 4) - h->offset; }

inline uint64_t wordBefore(const void* block) { return static_cast<const uint64_t*>(block)[-1]; }
inline bool hasHeader(const void* block) { return (wordBefore(block) & kTag) != 0; }
inline Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }

// The round to count a block made now in, or 0: the host's.
inline uint32_t roundForNewBlock() {
    const uint32_t round = s_round.load(std::memory_order_relaxed);
    return round != 0 && counting() ? round : 0;
}

__attribute__((noinline)) void* countSlowlyAndHandOut(void* block, int64_t bytes, uint32_t round) {
    countSlowly(bytes, round);
    return block;
}

// Writes the header of a block the C library made (raw, with offset bytes
// before what is handed out), counts it and hands it out.
inline void* counted(void* raw, size_t offset, size_t bytes, uint32_t round) {
    if (!raw) return nullptr;
    void* block = static_cast<char*>(raw) + offset;
    Header* h = headerOf(block);
    h->offset = uint32_t(offset);
    h->round = round;
    h->tagged = (uint64_t(bytes + offset) << 4) | kTag;
    // count()'s common road, with its rare one a tail call: nothing to
    // keep across a call.
    const int64_t counted = int64_t(bytes + offset);
    Share* share = t_share;
    if (__builtin_expect(share->round.load(std::memory_order_relaxed) == round, 1)) {
        const int64_t pending = share->pending.load(std::memory_order_relaxed) + counted;
        if (__builtin_expect(pending < kThreadStep, 1)) {
            share->pending.store(pending, std::memory_order_relaxed);
            return block;
        }
    }
    return countSlowlyAndHandOut(block, counted, round);
}

__attribute__((noinline)) void* refuse() {
    errno = ENOMEM;
    return nullptr;
}

__attribute__((noinline)) void* countedMalloc(size_t bytes, uint32_t round) {
    // (Past SIZE_MAX / 32 the C library refuses the size all the same.)
    if (__builtin_expect(bytes > SIZE_MAX - kHeader, 0)) return refuse();
    return counted(__libc_malloc(bytes + kHeader), kHeader, bytes, round);
}

__attribute__((noinline)) void* countedCalloc(size_t count, size_t size, uint32_t round) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes) || bytes > SIZE_MAX / 32) {
        errno = ENOMEM;
        return nullptr;
    }
    // The header is written over the zeroed bytes in front.
    return counted(__libc_calloc(1, bytes + kHeader), kHeader, bytes, round);
}

// An alignment past 16: the block starts one alignment into the C
// library's, its header in the room before it.
__attribute__((noinline)) void* countedAligned(size_t alignment, size_t bytes, uint32_t round) {
    if (alignment <= kHeader) return countedMalloc(bytes, round);
    // As the C library does: an alignment that is no power of two is
    // taken as the next one.
    if ((alignment & (alignment - 1)) != 0) alignment = size_t(1) << (64 - __builtin_clzll(alignment));
    if (alignment > (size_t(1) << 30) || bytes > SIZE_MAX / 32) {
        errno = ENOMEM;
        return nullptr;
    }
    return counted(__libc_memalign(alignment, bytes + alignment), alignment, bytes, round);
}

// A block with a header leaves the count (if it was counted in the round
// counted now) and goes back to the C library.
__attribute__((noinline)) void freeCountedSlowly(void* block) {
    Header* h = headerOf(block);
    void* raw = static_cast<char*>(block) - h->offset;
    const uint32_t round = h->round;
    if (round == s_round.load(std::memory_order_relaxed)) countOut(countedBytes(h), round);
    // A stale header in freed memory is never read: the C library writes
    // its own size in front of every block it hands out again.
    __libc_free(raw);
}

// The common road: the thread's share is of the block's round. (If that
// round is over, the share is no part of any count read now: a block of a
// round before leaves no trace, as on the road above.)
inline void freeCounted(void* block) {
    Header* h = headerOf(block);
    Share* share = t_share;
    if (__builtin_expect(share->round.load(std::memory_order_relaxed) != h->round, 0)) return freeCountedSlowly(block);
    void* raw = static_cast<char*>(block) - h->offset;
    share->pending.store(share->pending.load(std::memory_order_relaxed) - countedBytes(h), std::memory_order_relaxed);
    __libc_free(raw);
}

// What the C library lets its caller use of a block it made: its size
// word less the word itself (and less the whole block header for a block
// it mapped on its own: flag 2).
inline size_t libraryUsableSize(const void* block) {
    const uint64_t word = wordBefore(block);
    const uint64_t size = word & ~uint64_t(7);
    return size_t(size - ((word & 2) ? 16 : 8));
}

// What a caller may use of a block, whoever made it.
inline size_t usableSize(void* block) {
    return hasHeader(block) ? askedBytes(headerOf(block)) : libraryUsableSize(block);
}

__attribute__((noinline)) void* reallocSlow(void* block, size_t bytes, uint32_t round) {
    const bool header = hasHeader(block);
    if (bytes == 0) {
        // As the C library's: the block is freed and nothing comes back.
        if (!header) return __libc_realloc(block, 0);
        freeCounted(block);
        return nullptr;
    }
    if (header && round != 0 && headerOf(block)->offset == kHeader) {
        // The package's block grown by the package's work: grown in place
        // where the C library can, the old size out of the count and the
        // new one in.
        if (bytes > SIZE_MAX / 32) {
            errno = ENOMEM;
            return nullptr;
        }
        Header* h = headerOf(block);
        const uint32_t had = h->round;
        const int64_t before = countedBytes(h);
        void* raw = __libc_realloc(h, bytes + kHeader);
        // Refused: the block stays as it was, and so does its count.
        if (!raw) return nullptr;
        if (had == s_round.load(std::memory_order_relaxed)) count(-before, had);
        return counted(raw, kHeader, bytes, round);
    }
    // The block changes hands (the host grows the package's block: the
    // host's from then on; the package grows the host's: the package's),
    // or an aligned one moves: a new block of the right kind, the bytes
    // copied, the old one freed as a free would.
    void* moved = round != 0 ? countedMalloc(bytes, round) : __libc_malloc(bytes);
    if (!moved) return nullptr;
    __builtin_memcpy(moved, block, std::min(bytes, usableSize(block)));
    if (header) {
        freeCounted(block);
    } else {
        __libc_free(block);
    }
    return moved;
}

}  // namespace
}  // namespace heapcount
}  // namespace sdk

extern "C" {

using namespace sdk::heapcount;

__attribute__((visibility("default"))) void* malloc(size_t bytes) {
    if (const uint32_t round = roundForNewBlock()) return countedMalloc(bytes, round);
    return __libc_malloc(bytes);
}

__attribute__((visibility("default"))) void free(void* block) {
    if (!block) return;
    if (__builtin_expect(hasHeader(block), 0)) return freeCounted(block);
    __libc_free(block);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
    if (const uint32_t round = roundForNewBlock()) return countedCalloc(count, size, round);
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* block, size_t bytes) {
    if (!block) return malloc(bytes);
    const uint32_t round = roundForNewBlock();
    // The host's block grown by the host: the C library's business only.
    if (round == 0 && !hasHeader(block)) return __libc_realloc(block, bytes);
    return reallocSlow(block, bytes, round);
}

__attribute__((visibility("default"))) void* reallocarray(void* block, size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

__attribute__((visibility("default"))) size_t malloc_usable_size(void* block) {
    return block ? usableSize(block) : 0;
}

__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t bytes) {
    if (const uint32_t round = roundForNewBlock()) return countedAligned(alignment, bytes, round);
    return __libc_memalign(alignment, bytes);
}

__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t bytes) {
    return memalign(alignment, bytes);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, size_t alignment, size_t bytes) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, bytes);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

__attribute__((visibility("default"))) void* valloc(size_t bytes) { return memalign(size_t(sysconf(_SC_PAGESIZE)), bytes); }

__attribute__((visibility("default"))) void* pvalloc(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (bytes > SIZE_MAX - page) {
        errno = ENOMEM;
        return nullptr;
    }
    return memalign(page, bytes == 0 ? page : (bytes + page - 1) & ~(page - 1));
}
}
#endif
