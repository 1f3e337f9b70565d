// The process's allocator counts the live blocks made by threads that work
// for a package: a block counts from its making to its free, whichever
// thread frees it and whatever it does then, and a block made outside
// that work, or for a package before, never enters the count, wherever
// and whenever it is freed.
#include "ProcessAllocator/HeapCount.h"
#include "ProcessAllocator/SanitizerAllocator.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks made through the C allocator's entry point (operator new would
// be the same road), kept out of the compiler's sight so that none is
// elided.
void* make(size_t bytes) {
    void* block = std::malloc(bytes);
    if (!block) return nullptr;
    __asm__ volatile("" : : "r"(block) : "memory");
    return block;
}

// The count with this thread's share added.
int64_t counted() {
    sdk::flushHeapCount();
    return sdk::heapCountedBytes();
}

// A block's size as the count takes it: at least what was asked for, and
// at most a granule or so more.
constexpr int64_t kSlack = 64;

class HeapCountTest : public ::testing::Test {
protected:
    void SetUp() override { sdk::startHeapCount(); }
    void TearDown() override {
        sdk::countHeapOnThisThread(false);
        sdk::endHeapCount();
    }
};

}  // namespace

// Each row: who makes a block, who frees it, and by how much the count
// moves from before the making to after the free (and in between).
TEST_F(HeapCountTest, ABlockCountsFromItsMakingForThePackageToItsFreeWherever) {
    const size_t bytes = 200000;
    const struct {
        const char* what;
        bool madeForPackage, freedForPackage, freedOnAnotherThread;
        int64_t whileHeld;  // the count's move while the block lives: 1 its size, 0 nothing
    } rows[] = {
        {"made and freed in the package's work", true, true, false, 1},
        {"made in the package's work, freed by the host", true, false, false, 1},
        {"made in the package's work, freed on another thread", true, false, true, 1},
        {"made by the host, freed in the package's work", false, true, false, 0},
        {"made by the host, freed by the host", false, false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int64_t before = counted();
        sdk::countHeapOnThisThread(row.madeForPackage);
        void* block = make(bytes);
        ASSERT_NE(block, nullptr);
        sdk::countHeapOnThisThread(false);
        const int64_t held = counted() - before;
        if (row.whileHeld) {
            EXPECT_GE(held, int64_t(bytes));
            EXPECT_LE(held, int64_t(bytes) + kSlack);
        } else {
            EXPECT_EQ(held, 0);
        }
        if (row.freedOnAnotherThread) {
            std::thread([block] { std::free(block); }).join();
        } else {
            sdk::countHeapOnThisThread(row.freedForPackage);
            std::free(block);
            sdk::countHeapOnThisThread(false);
        }
        EXPECT_EQ(counted() - before, 0) << "the count is back where it was";
    }
}

// realloc: the old block leaves the count as a free, the new one enters
// it as a block made now; a refused one keeps the block and its count.
TEST_F(HeapCountTest, ARellocatedBlockCountsAsItsNewMakingSays) {
    const int64_t before = counted();
    sdk::countHeapOnThisThread(true);
    void* small = make(1000);
    ASSERT_NE(small, nullptr);
    void* block = std::realloc(small, 300000);
    if (!block) {
        std::free(small);
        ADD_FAILURE() << "realloc refused";
        return;
    }
    sdk::countHeapOnThisThread(false);
    EXPECT_GE(counted() - before, 300000);
    // The host grows it: the host's from now on.
    void* grown = std::realloc(block, 400000);
    if (!grown) {
        std::free(block);
        ADD_FAILURE() << "realloc refused";
        return;
    }
    EXPECT_EQ(counted() - before, 0);
#ifndef TALVO_SANITIZER_ALLOCATOR
    // (The sanitizer's allocator ends the process at such a request.)
    sdk::countHeapOnThisThread(true);
    void* refused = std::realloc(grown, SIZE_MAX / 2);
    if (refused) {
        std::free(refused);
        ADD_FAILURE() << "a realloc of half the address space was made";
        return;
    }
    sdk::countHeapOnThisThread(false);
    EXPECT_EQ(counted() - before, 0) << "a refused realloc changes nothing";
#endif
    std::free(grown);
    EXPECT_EQ(counted() - before, 0);
}

// Many blocks made for the package and freed by the host, in blocks of
// many sizes and from several threads at once: the count does not drift.
TEST_F(HeapCountTest, ManyBlocksMadeAndFreedAcrossThreadsLeaveTheCountWhereItWas) {
    const int64_t before = counted();
    std::vector<std::thread> threads;
    std::atomic<int64_t> pending{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &pending] {
            std::vector<void*> blocks;
            for (int i = 0; i < 20000; ++i) {
                sdk::countHeapOnThisThread(i % 3 != 0);
                blocks.push_back(make(size_t(16 + (i * 37 + t) % 5000)));
                sdk::countHeapOnThisThread(i % 2 == 0);
                if (i % 5 == 4) {
                    std::free(blocks[size_t(i) / 2]);
                    blocks[size_t(i) / 2] = nullptr;
                }
            }
            sdk::countHeapOnThisThread(false);
            for (void* b : blocks) std::free(b);
            sdk::flushHeapCount();
            pending.fetch_add(0);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counted() - before, 0);
}

// 200 short threads, each making for the package less than its step of
// 64 KiB and ending: what each had not added to the count yet is added as
// it ends, and the same for 200 that free such blocks.
TEST_F(HeapCountTest, AThreadsShareIsAddedWhenItEnds) {
    const size_t threads = 200, bytes = 49000;
    std::vector<void*> blocks(threads);
    const int64_t before = counted();
    for (size_t i = 0; i < threads; ++i) {
        std::thread([&blocks, i] {
            sdk::countHeapOnThisThread(true);
            blocks[i] = make(bytes);
        }).join();
    }
    const int64_t made = counted() - before;
    for (size_t i = 0; i < threads; ++i) std::thread([&blocks, i] { std::free(blocks[i]); }).join();
    const int64_t freed = counted() - before;
    std::printf("[thread ends] 200 threads each made %zu bytes: the count moved by %lld, and by %lld once other "
                "threads freed them\n",
                bytes, static_cast<long long>(made), static_cast<long long>(freed));
    EXPECT_GE(made, int64_t(threads * bytes));
    EXPECT_LE(made, int64_t(threads * (bytes + kSlack)));
    EXPECT_EQ(freed, 0);
}

// A package's count starts from 0, and what the two packages before it
// left (blocks counted for them, freed while it plays: a picture freed
// late, a pool the driver gives back) is not taken out of it; no
// package's count runs between packages.
TEST_F(HeapCountTest, ThePackagesBeforeLeaveNoTraceInTheCount) {
    std::vector<void*> left;
    for (int package = 0; package < 2; ++package) {
        sdk::countHeapOnThisThread(true);
        left.push_back(make(300000));
        sdk::countHeapOnThisThread(false);
        // A time with no package between them, as between a stop and the
        // next start.
        sdk::endHeapCount();
        sdk::startHeapCount();
        EXPECT_EQ(counted(), 0) << "a new count starts from 0";
    }
    sdk::countHeapOnThisThread(true);
    void* own = make(100000);
    ASSERT_NE(own, nullptr);
    for (void* block : left) std::free(block);
    sdk::countHeapOnThisThread(false);
    EXPECT_GE(counted(), 100000) << "the packages before freed what they left";
    EXPECT_LE(counted(), 100000 + kSlack);
    sdk::endHeapCount();
    sdk::countHeapOnThisThread(true);
    void* between = make(100000);
    sdk::countHeapOnThisThread(false);
    EXPECT_EQ(counted(), 0) << "nothing is counted between packages";
    std::free(between);
    std::free(own);
    EXPECT_EQ(counted(), 0);
}

namespace {

// Fills a block with a pattern and says whether it still holds it.
void fill(void* block, size_t bytes, unsigned char seed) {
    auto* b = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holds(const void* block, size_t bytes, unsigned char seed) {
    const auto* b = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i)
        if (b[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

}  // namespace

// Aligned blocks, by each entry point that makes one, for the package and
// for the host: aligned as asked, whole to write, counted (at most their
// alignment more than asked) or not, and out of the count at their free.
TEST_F(HeapCountTest, AlignedBlocksAreAlignedWholeAndCountedAsTheirMakerSays) {
    // A whole number of pages: aligned_alloc takes no less.
    const size_t bytes = 25 * 4096;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const struct {
        const char* what;
        size_t alignment;
        void* (*make)(size_t alignment, size_t bytes);
        void (*release)(void* block, size_t alignment);
    } rows[] = {
        {"memalign 64", 64, [](size_t a, size_t n) { return memalign(a, n); }, [](void* b, size_t) { std::free(b); }},
        {"aligned_alloc 256", 256, [](size_t a, size_t n) { return aligned_alloc(a, n); },
         [](void* b, size_t) { std::free(b); }},
        {"posix_memalign 4096", 4096,
         [](size_t a, size_t n) {
             void* b = nullptr;
             if (posix_memalign(&b, a, n) != 0) return static_cast<void*>(nullptr);
             return b;
         },
         [](void* b, size_t) { std::free(b); }},
        {"memalign 16", 16, [](size_t a, size_t n) { return memalign(a, n); }, [](void* b, size_t) { std::free(b); }},
        {"valloc", page, [](size_t, size_t n) { return valloc(n); }, [](void* b, size_t) { std::free(b); }},
        {"operator new aligned 128", 128,
         [](size_t a, size_t n) { return ::operator new(n, std::align_val_t(a)); },
         [](void* b, size_t a) { ::operator delete(b, std::align_val_t(a)); }},
    };
    for (const auto& row : rows) {
        for (bool forPackage : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (forPackage ? ", for the package" : ", for the host"));
            const int64_t before = counted();
            sdk::countHeapOnThisThread(forPackage);
            void* block = row.make(row.alignment, bytes);
            sdk::countHeapOnThisThread(false);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % row.alignment, 0u);
            EXPECT_GE(malloc_usable_size(block), bytes);
            fill(block, bytes, 3);
            const int64_t held = counted() - before;
            if (forPackage) {
                EXPECT_GE(held, int64_t(bytes));
                // (operator new asks for a whole number of alignments.)
                EXPECT_LE(held, int64_t(bytes + 2 * row.alignment) + kSlack);
            } else {
                EXPECT_EQ(held, 0);
            }
            EXPECT_TRUE(holds(block, bytes, 3));
            row.release(block, row.alignment);
            EXPECT_EQ(counted() - before, 0) << "the count is back where it was";
        }
    }
}

// realloc across the accounts: who made the block, who grows (or shrinks)
// it; the bytes it held come along, and the count holds the new block if
// the one who grew it works for the package, nothing of the old one.
TEST_F(HeapCountTest, ARellocatedBlockKeepsItsBytesAndIsCountedForWhoeverGrewIt) {
    const struct {
        const char* what;
        bool madeForPackage, aligned, grownForPackage;
        size_t from, to;
    } rows[] = {
        {"the package grows its block", true, false, true, 1000, 300000},
        {"the package shrinks its block", true, false, true, 300000, 1000},
        {"the host grows the package's block", true, false, false, 1000, 300000},
        {"the host shrinks the package's block", true, false, false, 300000, 1000},
        {"the package grows the host's block", false, false, true, 1000, 300000},
        {"the host grows its block", false, false, false, 1000, 300000},
        {"the package grows its aligned block", true, true, true, 1000, 300000},
        {"the host grows the package's aligned block", true, true, false, 1000, 300000},
        {"the package grows the host's aligned block", false, true, true, 1000, 300000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int64_t before = counted();
        sdk::countHeapOnThisThread(row.madeForPackage);
        void* block = nullptr;
        if (row.aligned) {
            block = memalign(64, row.from);
        } else {
            block = make(row.from);
        }
        if (!block) {
            ADD_FAILURE() << "the block was refused";
            return;
        }
        sdk::countHeapOnThisThread(false);
        fill(block, row.from, 11);
        sdk::countHeapOnThisThread(row.grownForPackage);
        void* grown = std::realloc(block, row.to);
        if (!grown) {
            std::free(block);
            ADD_FAILURE() << "realloc refused";
            return;
        }
        sdk::countHeapOnThisThread(false);
        EXPECT_TRUE(holds(grown, std::min(row.from, row.to), 11)) << "the bytes came along";
        EXPECT_GE(malloc_usable_size(grown), row.to);
        fill(grown, row.to, 5);
        const int64_t held = counted() - before;
        if (row.grownForPackage) {
            EXPECT_GE(held, int64_t(row.to));
            EXPECT_LE(held, int64_t(row.to) + kSlack);
        } else {
            EXPECT_EQ(held, 0);
        }
        std::free(grown);
        EXPECT_EQ(counted() - before, 0) << "the count is back where it was";
    }
    // realloc to nothing frees the package's block as a free would.
    const int64_t before = counted();
    sdk::countHeapOnThisThread(true);
    void* block = make(5000);
    EXPECT_GE(counted() - before, 5000);
    void* none = std::realloc(block, 0);
    sdk::countHeapOnThisThread(false);
    if (none) std::free(none);
    EXPECT_EQ(counted() - before, 0);
}

#ifndef TALVO_SANITIZER_ALLOCATOR
extern "C" void* __libc_malloc(size_t);

// Blocks the C library made through its own names (as for a library that
// goes around the entry points, or before this one was loaded) reach our
// free, realloc and malloc_usable_size: freed, grown and sized as the C
// library's, never counted out of the package's count.
TEST_F(HeapCountTest, BlocksTheCLibraryMadeItselfAreFreedGrownAndSizedAsItsOwn) {
    const struct {
        const char* what;
        size_t bytes;
        bool freedForPackage, grownFirst, grownForPackage;
    } rows[] = {
        {"a small one freed by the host", 24, false, false, false},
        {"a small one freed in the package's work", 24, true, false, false},
        {"a large one freed in the package's work", 300000, true, false, false},
        {"a mapped one freed in the package's work", size_t(40) << 20, true, false, false},
        {"grown by the host, then freed in the package's work", 1000, true, true, false},
        {"grown by the package (then the package's), freed by the host", 1000, false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int64_t before = counted();
        void* block = __libc_malloc(row.bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_GE(malloc_usable_size(block), row.bytes);
        EXPECT_LE(malloc_usable_size(block), row.bytes + (row.bytes > (1 << 20) ? 8192 : 32));
        fill(block, row.bytes, 9);
        size_t bytes = row.bytes;
        if (row.grownFirst) {
            sdk::countHeapOnThisThread(row.grownForPackage);
            void* grown = std::realloc(block, 200000);
            if (!grown) {
                std::free(block);
                ADD_FAILURE() << "realloc refused";
                return;
            }
            sdk::countHeapOnThisThread(false);
            EXPECT_TRUE(holds(grown, row.bytes, 9));
            block = grown;
            bytes = 200000;
            const int64_t held = counted() - before;
            if (row.grownForPackage) {
                EXPECT_GE(held, int64_t(bytes));
                EXPECT_LE(held, int64_t(bytes) + kSlack);
            } else {
                EXPECT_EQ(held, 0);
            }
        } else {
            EXPECT_EQ(counted() - before, 0);
        }
        sdk::countHeapOnThisThread(row.freedForPackage);
        std::free(block);
        sdk::countHeapOnThisThread(false);
        EXPECT_EQ(counted() - before, 0) << "the count is back where it was";
    }
}
#endif
