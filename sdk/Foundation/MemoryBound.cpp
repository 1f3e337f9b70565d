#include "Foundation/MemoryBound.h"

#include "ExitCodes/ExitCodes.h"
#include "FileIO/AtomicWrite.h"
#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/SDKSettings.h"
#include "ProcessAllocator/SanitizerAllocator.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace sdk {
namespace {
namespace bound {

std::atomic<uint64_t> s_bound{0};
// Whose bound it is: the home screen's (false) or the application's.
std::atomic<bool> s_application{false};
// Set by the first thread that meets the bound: it says so and ends the
// process; the allocations it makes meanwhile are not held to the bound.
std::atomic<bool> s_ending{false};

// The package the crash marker names, or "" (none is worked on). Read
// only when it is an ordinary file: a FIFO in its place would hold the
// process that is ending here.
std::string markedPackage() {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(package::crashMarkerPath(), bytes, 64)) return "";
    std::string id(bytes.begin(), bytes.end());
    id = id.substr(0, id.find('\n'));
    while (!id.empty() && (id.back() == '\r' || id.back() == ' ')) id.pop_back();
    return package::isPackageId(id) ? id : "";
}

[[noreturn]] void boundMet() {
    if (s_ending.exchange(true)) {
        // Another thread is saying it and ends the process.
        for (;;) pause();
    }
    // The process ends: the few allocations the line takes may pass the
    // bound now.
    struct rlimit data;
    if (getrlimit(RLIMIT_DATA, &data) == 0) {
        data.rlim_cur = data.rlim_max;
        setrlimit(RLIMIT_DATA, &data);
    }
    const bool application = s_application.load();
    const std::string id = application ? package::playingPackage() : markedPackage();
    char line[256];
    std::snprintf(line, sizeof line,
                  "[MEMORY BOUND] the %s went over its memory bound of %llu bytes while it worked on %s%s; "
                  "the process ends itself (exit code %d)",
                  application ? "application" : "home screen", static_cast<unsigned long long>(s_bound.load()),
                  id.empty() ? "no package" : "package ", id.c_str(), exitcode::kMemoryBound);
    // What was said before comes before the line, which is the last.
    std::fflush(stdout);
    flushLogLines();
    logLine(line);
    // The thread may hold its lines (a frame's): they leave now.
    flushLogLines();
    std::fflush(stdout);
    std::fflush(stderr);
    // At once, without the exit handlers (other threads still run inside
    // the engine), and with the crash marker in place for the next start.
    std::_Exit(exitcode::kMemoryBound);
}

// operator new found no memory: with the data size bounded, the bound.
void newFailed() { boundMet(); }

#ifdef TALVO_SANITIZER_ALLOCATOR
std::atomic<int64_t> s_heap{0};
bool s_hooked = false;

void countMalloc(const volatile void*, size_t size) {
    const int64_t now = s_heap.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    if (now > int64_t(s_bound.load(std::memory_order_relaxed)) && !s_ending.load(std::memory_order_relaxed))
        boundMet();
}

void countFree(const volatile void* p) {
    if (p) s_heap.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}
#else
// The process's data size now, from its status; 0 when it cannot be read.
uint64_t dataSize() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 7, "VmData:") == 0) return uint64_t(std::strtoull(line.c_str() + 7, nullptr, 10)) << 10;
    return 0;
}
#endif

}  // namespace bound
}  // namespace

using namespace bound;

MemoryBoundKind boundHomeScreenMemory(std::string* how) {
    const uint64_t bound = uint64_t(Settings::shared().wholeNumberForKey("talvo.home_screen_memory_limit"));
    s_bound.store(bound);
    std::string said;
    MemoryBoundKind kind = MemoryBoundKind::None;
#ifdef TALVO_SANITIZER_ALLOCATOR
    // The shadow memory is terabytes of data size: no limit on it could
    // hold. The heap is counted instead, from the bytes it holds now.
    if (!s_hooked) {
        s_heap.store(int64_t(__sanitizer_get_current_allocated_bytes()));
        s_hooked = __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree) != 0;
    }
    if (s_hooked) {
        kind = MemoryBoundKind::CountedHeap;
        said = "the heap's live bytes are held to " + std::to_string(bound) +
               " (the address sanitizer's shadow memory leaves the data size no bound that could hold)";
    } else {
        said = "the memory bound is not kept: the address sanitizer took no allocation hooks";
    }
#else
    struct rlimit data;
    if (getrlimit(RLIMIT_DATA, &data) != 0) {
        said = std::string("the memory bound is not kept: the data size limit cannot be read (") + std::strerror(errno) + ")";
    } else {
        // A hard limit set lower by whoever started the process holds.
        data.rlim_cur = data.rlim_max == RLIM_INFINITY || data.rlim_max > bound ? rlim_t(bound) : data.rlim_max;
        if (setrlimit(RLIMIT_DATA, &data) != 0) {
            said = std::string("the memory bound is not kept: the data size limit cannot be set (") + std::strerror(errno) + ")";
        } else {
            kind = MemoryBoundKind::DataSize;
            said = "the data size is held to " + std::to_string(uint64_t(data.rlim_cur));
        }
    }
#endif
    if (kind != MemoryBoundKind::None) std::set_new_handler(newFailed);
    if (how) *how = said;
    return kind;
}

MemoryBoundKind boundApplicationMemory(std::string* how) {
    s_application.store(true);
    return boundHomeScreenMemory(how);
}

uint64_t boundedMemoryInUse() {
#ifdef TALVO_SANITIZER_ALLOCATOR
    if (!s_hooked) return __sanitizer_get_current_allocated_bytes();
    return uint64_t(std::max<int64_t>(0, s_heap.load()));
#else
    return dataSize();
#endif
}

}  // namespace sdk
