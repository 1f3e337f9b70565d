#ifndef SDK_FOUNDATION_NSTIMER_H
#define SDK_FOUNDATION_NSTIMER_H

#include "Foundation/NSRunLoop.h"

#include <functional>

// A run-loop timer. Dates are sdk::Clock seconds. A repeating timer's
// next date is the previous one plus the interval; dates missed while
// the loop was busy are skipped, not caught up.
class NSTimer : public sdk::RunLoopTimedSource {
public:
    typedef std::function<void(NSTimer*)> Block;

    // Autoreleased; not scheduled.
    static NSTimer* timerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block);
    // Autoreleased and scheduled on the current run loop in the default mode.
    static NSTimer* scheduledTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block);

    // Runs the block now; a one-shot timer becomes invalid.
    void fire();
    void invalidate();
    bool isValid() const override { return m_bValid; }
    double timeInterval() const { return m_dInterval; }
    double fireDate() const { return m_dFireDate; }
    void setFireDate(double date) { m_dFireDate = date; }

    double nextFireDate() const override;
    void fireAt(double now) override;
    void scheduledAt(double now) override;
    const char* className() const override { return "NSTimer"; }

private:
    NSTimer(double interval, bool repeats, Block block);

    double m_dInterval;
    bool m_bRepeats;
    bool m_bValid = true;
    bool m_bDateSet = false;
    double m_dFireDate = 0;
    Block m_block;
};

#endif
