/*
 * Copies the platform clock's time into fixed-width fields and turns two such readings into a
 * millisecond gap.
 */
#include "platform/CCTime.h"

#include "Foundation/SDKClock.h"

#include <sys/time.h>

NS_CC_BEGIN

int CCTime::gettimeofdayTalvo2d(cc_timeval* now, void* zone) {
    (void)zone;
    if (!now) return 0;
    struct timeval tv;
    sdk::Clock::timeOfDay(&tv);
    now->tv_sec = static_cast<int64_t>(tv.tv_sec);
    now->tv_usec = static_cast<int32_t>(tv.tv_usec);
    return 0;
}

double CCTime::timersubTalvo2d(cc_timeval* start, cc_timeval* end) {
    if (!start || !end) return 0;
    // Seconds and microseconds both become milliseconds first, so no borrow is needed: 1 s 900000
    // us to 2 s 100000 us gives 2100 - 1900 = 200. An end before start gives a negative result.
    return (static_cast<double>(end->tv_sec) * 1000.0 + static_cast<double>(end->tv_usec) / 1000.0) -
           (static_cast<double>(start->tv_sec) * 1000.0 + static_cast<double>(start->tv_usec) / 1000.0);
}

NS_CC_END
