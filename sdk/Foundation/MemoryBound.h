#ifndef SDK_FOUNDATION_MEMORYBOUND_H
#define SDK_FOUNDATION_MEMORYBOUND_H

// The home screen's bound on its own memory, as a phone's system bounds
// the memory of its home screen. What a package makes is charged to it and
// capped (its Lua memory, its engine objects); what the engine allocates
// on its behalf outside those (lists a walk builds, buffers) is not, so a
// shape no check knows could grow the process until the machine's memory
// ran out. The bound stops it first: an allocation past it ends the
// process with a log line naming the bound and the package the home screen
// worked on ("[MEMORY BOUND] …"), exit code exitcode::kMemoryBound, and
// the crash marker in place, so that the next start sets the package aside.
//
// The bound is the process's data size (RLIMIT_DATA: its private writable
// memory, the heap, thread stacks and the GL driver's buffers alike); an
// allocation that would pass it fails, and the failure of an allocation
// the C++ runtime makes (operator new) ends the process. Under the address
// sanitizer, whose shadow memory alone is terabytes of data size, the bound
// counts the heap's live bytes through the sanitizer's allocation hooks
// instead, and an allocation that takes the count past it ends the process
// the same way. What the C allocator refuses to C code (the GL driver,
// the Lua runtime, whose scripts get a memory error) is that code's to
// handle; the next allocation of the engine's meets the bound.

#include <cstdint>
#include <string>

namespace sdk {

// The bound's default, in bytes (1.5 GiB), the settings table's for
// talvo.home_screen_memory_limit. The home screen's user unit takes its
// MemoryMax= from this line as the build reads it: keep it one line, the
// figure in plain digits.
constexpr uint64_t kHomeScreenMemoryLimit = 1610612736;

// How the bound is kept in this process.
enum class MemoryBoundKind {
    DataSize,     // the process's data size (RLIMIT_DATA)
    CountedHeap,  // the heap's live bytes, counted (address sanitizer)
    None,         // not kept (the reason is logged)
};

// Bounds the process's memory at talvo.home_screen_memory_limit from now
// on (the home screen's start; once a process). *how says how, for the log.
MemoryBoundKind boundHomeScreenMemory(std::string* how = nullptr);

// The same bound for the catalogue application, whose preview plays
// packages as the home screen does: its last line names the application
// and the package its preview played, and no crash marker is read (the
// application keeps none; the home screen's, on the same device root, is
// not the application's).
MemoryBoundKind boundApplicationMemory(std::string* how = nullptr);

// What the bound counts now, in bytes: the data size, or the heap's live
// bytes under the address sanitizer.
uint64_t boundedMemoryInUse();

}  // namespace sdk

#endif
