#ifndef SDK_PROCESSALLOCATOR_SANITIZERALLOCATOR_H
#define SDK_PROCESSALLOCATOR_SANITIZERALLOCATOR_H

// Under the address sanitizer its allocator takes the C allocator's entry
// points: the heap's count and the memory bound read it through its own
// interface instead. TALVO_SANITIZER_ALLOCATOR is defined in that build.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TALVO_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVO_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef TALVO_SANITIZER_ALLOCATOR
// The sanitizer's allocator interface (its header is not installed with
// every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
size_t __sanitizer_get_current_allocated_bytes();
}
#endif

#endif
