#ifndef TESTS_PLUGIN_RESIDENTMEMORY_H
#define TESTS_PLUGIN_RESIDENTMEMORY_H

// The process's resident size, for the rows that compare a hostile
// package's memory with a benign one's in the same process.

#include "Foundation/MemoryBound.h"

#include <cstdlib>
#include <fstream>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALVO_ASAN_PURGE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVO_ASAN_PURGE 1
#endif
#endif
#ifdef TALVO_ASAN_PURGE
// The sanitizer's runtime drains its quarantine and gives its free memory
// back (its header is not installed with every compiler).
extern "C" void __sanitizer_purge_allocator();
#endif

namespace talvotest {

// The process's resident memory, in KiB, after the allocator gave back
// what it holds freed (and, under the address sanitizer, its quarantine).
inline long residentNow() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

inline long residentAfterRelease() {
#ifdef TALVO_ASAN_PURGE
    __sanitizer_purge_allocator();
#endif
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return residentNow();
}

// What the process holds as the next package plays, in KiB: its resident
// memory as the stops before left it (nothing given back for the
// measure); under the address sanitizer, whose shadow of freed memory
// stays resident, the heap's live bytes (what the memory bound counts).
inline long heldAsItPlays() {
#ifdef TALVO_ASAN_PURGE
    return long(sdk::boundedMemoryInUse() >> 10);
#else
    return residentNow();
#endif
}

}  // namespace talvotest

#endif
