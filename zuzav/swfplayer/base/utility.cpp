/*
 * Ends the program on a broken contract, reports refused allocations, and clamps or converts
 * numbers.
 */
#include "base/utility.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

void tu_assert_failed(const char* function, const char* file, int line, const char* expression) {
    std::fprintf(stderr, "assertion failed in %s (%s:%d): %s\n", function, file, line, expression);
    std::fflush(stderr);
    std::abort();
}

void tu_out_of_memory(const char* what) {
    std::fprintf(stderr, "%s: out of memory\n", what);
    std::fflush(stderr);
    // The handler may exit or throw; if it returns, the allocation is not retried.
    if (std::new_handler handler = std::get_new_handler()) handler();
    throw std::bad_alloc();
}

float fclamp(float x, float xmin, float xmax) {
    TU_ASSERT(xmin <= xmax);
    // A NaN x comes out as xmax, because fmin answers its second argument.
    return swfplayer::fmax(xmin, swfplayer::fmin(x, xmax));
}

int iclamp(int i, int min, int max) {
    TU_ASSERT(min <= max);
    if (i < min) return min;
    if (i > max) return max;
    return i;
}

int fchop(float f) {
    if (std::isnan(f)) return 0;
    // INT_MAX has no exact float, so the test is against 2^31; the largest float below it,
    // 2147483520, still casts correctly.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}

float swfplayer::log2(float f) {
    return static_cast<float>(std::log(static_cast<double>(f)) / static_cast<double>(0.6931471824645996));
}
