#ifndef SDK_FOUNDATION_NSDATE_H
#define SDK_FOUNDATION_NSDATE_H

#include "Foundation/NSObject.h"

#include <string>

typedef double NSTimeInterval;

// A point in time, kept as seconds since 1 January 1970. "Now" is the
// time of day of the sdk clock (sdk::Clock), so under the stepped clock
// a test moves dates forward without waiting.
class NSDate : public NSObject {
public:
    // Autoreleased.
    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static NSDate* dateWithTimeIntervalSince1970(NSTimeInterval seconds);

    NSTimeInterval timeIntervalSince1970() const { return m_dSince1970; }
    // Negative for a date in the past.
    NSTimeInterval timeIntervalSinceNow() const;
    NSTimeInterval timeIntervalSinceDate(const NSDate* other) const;

    std::string description() const override;
    const char* className() const override { return "NSDate"; }

    // Seconds since 1970 now, on the sdk clock.
    static NSTimeInterval now();

private:
    explicit NSDate(NSTimeInterval since1970) : m_dSince1970(since1970) {}
    NSTimeInterval m_dSince1970;
};

#endif
