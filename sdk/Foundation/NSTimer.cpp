/*
 * Implements a timer that a run loop polls through nextFireDate() and triggers through fireAt(),
 * which sets the next date of a repeating timer and then calls fire(). An invalid timer reports an
 * infinite date, so it is never due.
 */
#include "Foundation/NSTimer.h"

#include "Foundation/SDKClock.h"

#include <cmath>
#include <limits>

namespace {
// The platform's floor for intervals; keeps a zero interval from
// firing without end under the stepped clock.
constexpr double kMinInterval = 0.0001;
}

NSTimer::NSTimer(double interval, bool repeats, Block block)
    : m_dInterval(std::isfinite(interval) && interval > kMinInterval ? interval : kMinInterval),
      m_bRepeats(repeats),
      m_dFireDate(sdk::Clock::now() + m_dInterval),
      m_block(std::move(block)) {
    m_bDateSet = true;
}

NSTimer* NSTimer::timerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block) {
    NSTimer* t = new NSTimer(interval, repeats, std::move(block));
    t->autorelease();
    return t;
}

NSTimer* NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block) {
    NSTimer* t = timerWithTimeIntervalRepeatsBlock(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop()->addTimedSourceForMode(t, NSDefaultRunLoopMode);
    return t;
}

void NSTimer::fire() {
    if (!m_bValid) return;
    retain();
    // The block may call invalidate(), which clears m_block; running a copy keeps the closure
    // alive until it returns.
    Block b = m_block;
    if (b) b(this);
    if (!m_bRepeats) invalidate();
    release();
}

void NSTimer::invalidate() {
    m_bValid = false;
    m_block = nullptr;
}

double NSTimer::nextFireDate() const {
    return m_bValid ? m_dFireDate : std::numeric_limits<double>::infinity();
}

void NSTimer::scheduledAt(double now) {
    if (!m_bDateSet) m_dFireDate = now + m_dInterval;
}

void NSTimer::fireAt(double now) {
    if (m_bRepeats) {
        double next = m_dFireDate + m_dInterval;
        // Jumps to the first date after now on the timer's own grid: with interval 1, last date 10
        // and now 12.5, next goes from 11 to 13.
        if (next <= now) next += std::floor((now - next) / m_dInterval + 1) * m_dInterval;
        m_dFireDate = next;
    }
    fire();
}
