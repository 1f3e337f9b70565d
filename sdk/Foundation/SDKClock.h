#ifndef SDK_FOUNDATION_SDKCLOCK_H
#define SDK_FOUNDATION_SDKCLOCK_H

struct timeval;

namespace sdk {

// The one clock behind run-loop timers, display links, the engine's time
// of day and CACurrentMediaTime. In real mode it is the monotonic clock
// (and the wall clock for the time of day); in stepped mode it is a
// virtual clock that only moves when the run loop steps it or a test
// advances it, so frame-driven behaviour can be tested without waiting.
class Clock {
public:
    // Seconds on the monotonic (or virtual) clock.
    static double now();
    // Time of day. In stepped mode: the stepped epoch plus the virtual time.
    static void timeOfDay(struct timeval* tv);

    static bool isStepped();
    // Switches to the virtual clock, starting at 0 seconds; the time of
    // day then starts at epochSeconds (seconds since 1970).
    static void useSteppedClock(double epochSeconds = 1388534400.0);
    static void useRealClock();
    // Moves the virtual clock forward to t (never backwards). No effect
    // in real mode.
    static void advanceTo(double t);
    static void advanceBy(double seconds);
};

}  // namespace sdk

#endif
