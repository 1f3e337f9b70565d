#ifndef ZUZAV_BASE_TU_TIMER_H
#define ZUZAV_BASE_TU_TIMER_H

// A millisecond clock counted from a start recorded once, a microsecond
// clock for profiling, the calendar time, a sleep, and tu_datetime: one
// calendar time in whole seconds whose parts are read and changed in
// local time.

#include <ctime>

namespace tu_timer {

void init_timer();
// Milliseconds since init_timer (since the epoch before it), in 32 bits.
unsigned int get_ticks();
time_t get_systime();
// Tests fix the calendar clock with a source of their own; null returns
// to the system's clock.
typedef time_t (*systime_source)();
void set_systime_source(systime_source source);
void sleep(int milliseconds);
unsigned long long get_profile_ticks();
double profile_ticks_to_seconds(unsigned long long ticks);
double profile_ticks_to_milliseconds(unsigned long long ticks);

}  // namespace tu_timer

class tu_datetime {
public:
    enum part {
        PART_YEAR = 0,
        PART_FULL_YEAR = 1,
        PART_MONTH = 2,
        PART_DAY = 3,
        PART_WEEKDAY = 4,
        PART_HOURS = 5,
        PART_MINUTES = 6,
        PART_SECONDS = 7
    };

    tu_datetime();

    double get_time() const;
    void set_time(double milliseconds);

    // The part in local time; -1 when the time cannot be broken down.
    // A part outside 0 to 7 (a caller's mistake) gives -1 too.
    int get(part p);
    // Changes the part in local time and recomputes the time (mktime
    // normalises out-of-range fields and ignores the weekday).
    void set(part p, int value);

private:
    time_t m_time;
};

#endif
