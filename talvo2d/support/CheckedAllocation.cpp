/*
 * Wraps the C allocator so that a request can also be refused by a size threshold shared by the
 * whole process. The allocating functions report failure as null, and the caller then picks
 * between refusing its call and ending the process.
 */
#include "support/CheckedAllocation.h"

#include "platform/CCCommon.h"
#include "support/InputCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

NS_CC_BEGIN

namespace {
std::atomic<size_t> s_failAbove{kNoAllocationFails};

// A request of exactly the threshold still passes; the default is the largest size_t, which no
// request exceeds.
bool refusedBySeam(size_t bytes) { return bytes > s_failAbove.load(std::memory_order_relaxed); }
}  // namespace

void* ccMalloc(size_t bytes) {
    if (refusedBySeam(bytes)) return nullptr;
    return std::malloc(bytes);
}

void* ccCalloc(size_t count, size_t size) {
    const size_t bytes = ccArrayBytes(count, size);
    // Two nonzero factors give 0 bytes only on overflow, while a request with a zero factor still
    // goes on to calloc.
    if ((bytes == 0 && count != 0 && size != 0) || refusedBySeam(bytes)) return nullptr;
    return std::calloc(count, size);
}

void* ccRealloc(void* block, size_t bytes) {
    if (refusedBySeam(bytes)) return nullptr;
    return std::realloc(block, bytes);
}

char* ccStrdup(const char* text) {
    const size_t length = std::strlen(text);
    // The extra byte holds the terminator: "abc" asks for 4 bytes.
    char* copy = static_cast<char*>(ccMalloc(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

size_t ccArrayBytes(size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return 0;
    return bytes;
}

void refuseOutOfMemory(const char* call) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "%s was refused: there is not enough memory for it; nothing it would have changed was changed",
                  call ? call : "?");
    refuseInPlainWords(message);
}

void endOutOfMemory(const char* what) {
    CCLog("%s: out of memory", what ? what : "?");
    // Should the handler return, abort still ends the process.
    if (std::new_handler handler = std::get_new_handler()) handler();
    std::abort();
}

void failAllocationsAbove(size_t bytes) { s_failAbove.store(bytes, std::memory_order_relaxed); }

NS_CC_END
