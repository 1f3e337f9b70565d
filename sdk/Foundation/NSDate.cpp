/*
 * Keeps a date as a double count of seconds since 1970. The factories all end in
 * dateWithTimeIntervalSince1970, which returns an autoreleased object, and whatever depends on the
 * present goes through now() and so follows the sdk clock.
 */
#include "Foundation/NSDate.h"

#include "Foundation/SDKClock.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

NSTimeInterval NSDate::now() {
    struct timeval tv;
    sdk::Clock::timeOfDay(&tv);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

NSDate* NSDate::date() { return dateWithTimeIntervalSince1970(now()); }

NSDate* NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
    return dateWithTimeIntervalSince1970(now() + seconds);
}

NSDate* NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    NSDate* d = new NSDate(seconds);
    d->autorelease();
    return d;
}

NSTimeInterval NSDate::timeIntervalSinceNow() const { return m_dSince1970 - now(); }

NSTimeInterval NSDate::timeIntervalSinceDate(const NSDate* other) const {
    // A null other gives 0, the same answer as two equal dates.
    return other ? m_dSince1970 - other->m_dSince1970 : 0;
}

std::string NSDate::description() const {
    // The platform's form: "2014-01-01 00:00:00 +0000".
    time_t t = static_cast<time_t>(m_dSince1970);
    struct tm tm;
    char text[40];
    if (!gmtime_r(&t, &tm) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm)) return "NSDate";
    return text;
}
