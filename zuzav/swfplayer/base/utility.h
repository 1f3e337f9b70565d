#ifndef ZUZAV_BASE_UTILITY_H
#define ZUZAV_BASE_UTILITY_H

// Small helpers the whole player leans on: the assertion that stops the
// program on a broken contract, and the float and integer helpers.
//
// TU_ASSERT guards programming errors only (an index a caller computed
// wrongly, a missing object). It stays on in optimised builds. Anything a
// movie, a file or a script can reach is checked with an ordinary test
// that logs and refuses instead: a downloaded movie must never take the
// host process down.

#include <cstddef>

[[noreturn]] void tu_assert_failed(const char* function, const char* file, int line, const char* expression);

#define TU_ASSERT(expr) ((expr) ? (void)0 : tu_assert_failed(__func__, __FILE__, __LINE__, #expr))

// A container the allocator refused room does what a failed operator new
// does (the new handler runs: where the home screen's memory bound is
// kept, it ends the process naming the package; then std::bad_alloc), and
// never writes through the null it was given.
[[noreturn]] void tu_out_of_memory(const char* what);

template <class T>
inline void tu_swap(T* a, T* b) {
    T temp(*a);
    *a = *b;
    *b = temp;
}

namespace swfplayer {

// Not the C library's fmin/fmax: a NaN operand makes the comparison
// false, so fmin answers its second argument and fmax its first. They
// live in the player's namespace because <math.h> puts the standard
// float overloads into the global one, where these would clash.
inline float fmin(float a, float b) { return a < b ? a : b; }
inline float fmax(float a, float b) { return a < b ? b : a; }

// ln(x) / ln(2) with ln(2) rounded to float, as the table sizing expects
// (exact for powers of two; log2(2^21 - 1) rounds to 21).
float log2(float f);

}  // namespace swfplayer

float fclamp(float x, float xmin, float xmax);
int iclamp(int i, int min, int max);

// Truncation toward zero that saturates: NaN gives 0, values beyond the
// int range the nearest bound (a plain cast is undefined there).
int fchop(float f);

#endif
