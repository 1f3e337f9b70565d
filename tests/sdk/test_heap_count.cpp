// The process's allocator counts the live blocks made by threads that work
// for a package: a block counts from its making to its free, whichever
// thread frees it and whatever it does then, and a block made outside
// that work, or for a package before, never enters the count, wherever
// and whenever it is freed.
#include "ProcessAllocator/HeapCount.h"
#include "ProcessAllocator/SanitizerAllocator.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
