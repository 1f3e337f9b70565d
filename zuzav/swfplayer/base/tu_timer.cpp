#include "base/tu_timer.h"

#include <cerrno>

#include <sys/time.h>
#include <unistd.h>

#include "base/swfplayer_log.h"

namespace tu_timer {

namespace {

struct start_time {
    time_t seconds;
    unsigned short milliseconds;
};
start_time s_start_time = {0, 0};

start_time now() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return start_time{tv.tv_sec, static_cast<unsigned short>(tv.tv_usec / 1000)};
}

}  // namespace

void init_timer() { s_start_time = now(); }

unsigned int get_ticks() {
    const start_time t = now();
    const long long ms = static_cast<long long>(t.seconds - s_start_time.seconds) * 1000 +
                         (static_cast<int>(t.milliseconds) - static_cast<int>(s_start_time.milliseconds));
    return static_cast<unsigned int>(ms);
}

namespace {
systime_source s_systime_source = nullptr;
}  // namespace

time_t get_systime() { return s_systime_source ? s_systime_source() : time(nullptr); }

void set_systime_source(systime_source source) { s_systime_source = source; }

void sleep(int milliseconds) {
    if (milliseconds <= 0) return;
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

unsigned long long get_profile_ticks() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<unsigned long long>(tv.tv_sec) * 1000000ULL + static_cast<unsigned long long>(tv.tv_usec);
}

double profile_ticks_to_seconds(unsigned long long ticks) { return ticks / 1000000.0; }

double profile_ticks_to_milliseconds(unsigned long long ticks) { return ticks / 1000.0; }

}  // namespace tu_timer

tu_datetime::tu_datetime() : m_time(tu_timer::get_systime()) {}

double tu_datetime::get_time() const { return static_cast<double>(m_time) * 1000.0; }

void tu_datetime::set_time(double milliseconds) {
    // A script's Date value: NaN and values beyond the time range would
    // make the conversion undefined.
    const double seconds = milliseconds / 1000.0;
    if (!(seconds > -9.2e18 && seconds < 9.2e18)) {
        swfplayer::log_error("tu_datetime: %g ms is not a time; kept the old one\n", milliseconds);
        return;
    }
    m_time = static_cast<time_t>(seconds);
}

// localtime_r into a record of our own: the C library's shared record
// would be overwritten by any other caller between the break-down and
// the recomputation.
int tu_datetime::get(part p) {
    struct tm tm_buf;
    if (localtime_r(&m_time, &tm_buf) == nullptr) return -1;
    switch (p) {
        case PART_YEAR: return tm_buf.tm_year;
        case PART_FULL_YEAR:
            // Years near the end of the int range would wrap.
            return tm_buf.tm_year > 2147483647 - 1900 ? 2147483647 : tm_buf.tm_year + 1900;
        case PART_MONTH: return tm_buf.tm_mon;
        case PART_DAY: return tm_buf.tm_mday;
        case PART_WEEKDAY: return tm_buf.tm_wday;
        case PART_HOURS: return tm_buf.tm_hour;
        case PART_MINUTES: return tm_buf.tm_min;
        case PART_SECONDS: return tm_buf.tm_sec;
    }
    swfplayer::log_error("tu_datetime: no date part %d\n", static_cast<int>(p));
    return -1;
}

void tu_datetime::set(part p, int value) {
    struct tm tm_buf;
    if (localtime_r(&m_time, &tm_buf) == nullptr) return;
    switch (p) {
        case PART_YEAR: tm_buf.tm_year = value; break;
        case PART_FULL_YEAR:
            // A script's year: keep value - 1900 from wrapping.
            tm_buf.tm_year = value < -2147483647 + 1900 ? -2147483647 : value - 1900;
            break;
        case PART_MONTH: tm_buf.tm_mon = value; break;
        case PART_DAY: tm_buf.tm_mday = value; break;
        case PART_WEEKDAY: tm_buf.tm_wday = value; break;
        case PART_HOURS: tm_buf.tm_hour = value; break;
        case PART_MINUTES: tm_buf.tm_min = value; break;
        case PART_SECONDS: tm_buf.tm_sec = value; break;
        default:
            swfplayer::log_error("tu_datetime: no date part %d\n", static_cast<int>(p));
            return;
    }
    // A date the C library cannot represent (mktime fails with
    // EOVERFLOW) keeps the old time rather than becoming -1 s.
    errno = 0;
    const time_t t = mktime(&tm_buf);
    if (t == static_cast<time_t>(-1) && errno == EOVERFLOW) {
        swfplayer::log_error("tu_datetime: date part %d = %d is out of range; time kept\n", static_cast<int>(p), value);
        return;
    }
    m_time = t;
}
