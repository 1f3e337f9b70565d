/*
 * Answers every time query from the system's clocks or, in stepped mode, from a virtual time kept
 * in the globals below. One mutex guards the mode, the virtual time and the epoch together, so a
 * reader never sees a new mode with an old time.
 */
#include "Foundation/SDKClock.h"

#include <cmath>
#include <mutex>
#include <sys/time.h>
#include <time.h>

namespace sdk {
namespace {
std::mutex g_clockMutex;
bool g_stepped = false;
double g_virtualNow = 0;
double g_epoch = 0;
}  // namespace

double Clock::now() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_stepped) return g_virtualNow;
    }
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void Clock::timeOfDay(struct timeval* tv) {
    if (!tv) return;
    std::unique_lock<std::mutex> lock(g_clockMutex);
    if (!g_stepped) {
        // The system call needs none of the shared state, so the lock is given up first.
        lock.unlock();
        gettimeofday(tv, nullptr);
        return;
    }
    // Whole and fractional parts are added apart so that microseconds
    // stay exact for large epochs.
    double whole = std::floor(g_epoch) + std::floor(g_virtualNow);
    double frac = (g_epoch - std::floor(g_epoch)) + (g_virtualNow - std::floor(g_virtualNow));
    // Rounding, or two fractions that add up to a second or more, can carry: epoch 10.75 plus 1.5
    // gives whole 11 and 1250000 microseconds, hence 12 s and 250000.
    long long usec = std::llround(frac * 1e6);
    long long sec = static_cast<long long>(whole) + usec / 1000000;
    usec %= 1000000;
    tv->tv_sec = static_cast<time_t>(sec);
    tv->tv_usec = static_cast<suseconds_t>(usec);
}

bool Clock::isStepped() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_stepped;
}

void Clock::useSteppedClock(double epochSeconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_stepped = true;
    g_virtualNow = 0;
    g_epoch = epochSeconds;
}

void Clock::useRealClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_stepped = false;
}

void Clock::advanceTo(double t) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // A t at or before the present virtual time is ignored, which keeps now() from going back.
    if (g_stepped && t > g_virtualNow) g_virtualNow = t;
}

void Clock::advanceBy(double seconds) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_stepped && seconds > 0) g_virtualNow += seconds;
}

}  // namespace sdk
