#ifndef TALVO2D_PLATFORM_CCTIME_H
#define TALVO2D_PLATFORM_CCTIME_H

#include "platform/CCPlatformMacros.h"

#include <cstdint>

NS_CC_BEGIN

// A time of day: seconds and microseconds.
struct cc_timeval {
    int64_t tv_sec;
    int32_t tv_usec;
};

class CCTime {
public:
    // Fills now (when not null) with the time of day; zone is ignored.
    // Under the platform's stepped clock this is the virtual time, so
    // frame timing can be tested without waiting. Always returns 0.
    static int gettimeofdayTalvo2d(cc_timeval* now, void* zone);
    // Milliseconds from start to end; 0 when either is null.
    static double timersubTalvo2d(cc_timeval* start, cc_timeval* end);
};

NS_CC_END

#endif
