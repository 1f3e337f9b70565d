#ifndef TALVO2D_SUPPORT_CHECKEDALLOCATION_H
#define TALVO2D_SUPPORT_CHECKEDALLOCATION_H

#include "platform/CCPlatformMacros.h"

#include <cstddef>

NS_CC_BEGIN

// Memory the engine asks for on a package's behalf, in sizes the package
// decides (an array's slots, a key, a name, a buffer). The allocator may
// refuse such a request (the process's data size bound, the package's own
// limit): each of these then returns null, and its caller refuses the call
// that wanted the memory (refuseOutOfMemory) and leaves its object as it
// was. A result is never used before it is checked.
void* ccMalloc(size_t bytes);
// Null too when count * size does not fit in a size_t.
void* ccCalloc(size_t count, size_t size);
// On null, block is untouched and still the caller's.
void* ccRealloc(void* block, size_t bytes);
// A copy of the NUL-terminated text, or null.
char* ccStrdup(const char* text);

// The bytes of count elements of size, or 0 when that does not fit in a
// size_t (no request of 0 bytes is ever wanted by a growing store).
size_t ccArrayBytes(size_t count, size_t size);

// Refuses the call that found no memory: inside a script call a script
// error, "<call> was refused: there is not enough memory for it; ...",
// otherwise that log line.
void refuseOutOfMemory(const char* call);

// For what cannot be refused (a removal that must not be lost): says
// "<what>: out of memory" and ends the process as a failed operator new
// does (the new handler, the memory bound's where one is kept).
[[noreturn]] void endOutOfMemory(const char* what);

// For the tests that show a refused allocation is refused: from now on
// every request through the functions above for more than bytes fails,
// as the allocator's would (kNoAllocationFails: none does, the default).
constexpr size_t kNoAllocationFails = ~size_t(0);
void failAllocationsAbove(size_t bytes);

NS_CC_END

#endif
