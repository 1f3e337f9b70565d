/*
 * Fires an action on a grid of refreshes counted from the moment the link is first scheduled.
 * Dates are worked out from the refresh count rather than summed up, so rounding does not build
 * up. nextFireDate tells when the link is due, and fireAt moves the count on and runs the action.
 */
#include "QuartzCore/CADisplayLink.h"

#include "Foundation/SDKClock.h"

#include <limits>

double CACurrentMediaTime() { return sdk::Clock::now(); }

CADisplayLink::CADisplayLink(Action action, NSObject* target) : m_action(std::move(action)), m_pTarget(target) {
    if (m_pTarget) m_pTarget->retain();
}

CADisplayLink::~CADisplayLink() {
    if (m_pTarget) m_pTarget->release();
}

CADisplayLink* CADisplayLink::displayLinkWithAction(Action action, NSObject* retainedTarget) {
    CADisplayLink* l = new CADisplayLink(std::move(action), retainedTarget);
    l->autorelease();
    return l;
}

void CADisplayLink::addToRunLoopForMode(NSRunLoop* runLoop, const std::string& mode) {
    if (!runLoop || !m_bValid) return;
    m_runLoops.emplace_back(runLoop, mode);
    runLoop->addTimedSourceForMode(this, mode);
}

void CADisplayLink::removeFromRunLoopForMode(NSRunLoop* runLoop, const std::string& mode) {
    retain();
    for (size_t i = 0; i < m_runLoops.size(); ++i) {
        if (m_runLoops[i].first == runLoop && m_runLoops[i].second == mode) {
            m_runLoops.erase(m_runLoops.begin() + static_cast<long>(i));
            break;
        }
    }
    if (runLoop) runLoop->removeTimedSourceForMode(this, mode);
    release();
}

void CADisplayLink::invalidate() {
    if (!m_bValid) return;
    m_bValid = false;
    // Cleared before the target's release, which may run other code or drop the link itself; no
    // member is touched after it.
    m_action = nullptr;
    // The run loops drop the link on their next pass; the target goes now,
    // which breaks the cycle when the target holds the link.
    NSObject* t = m_pTarget;
    m_pTarget = nullptr;
    if (t) t->release();
}

void CADisplayLink::setFrameInterval(int interval) {
    // An interval of 0 would keep the loop in skipMissed from ending.
    if (interval < 1) interval = 1;
    if (interval > kRefreshRate) interval = kRefreshRate;
    m_nFrameInterval = interval;
}

void CADisplayLink::setPaused(bool paused) {
    // Passes over the refreshes that fell in the pause, keeping the grid, so that the link is not
    // overdue as it resumes.
    if (m_bPaused && !paused) skipMissed(sdk::Clock::now());
    m_bPaused = paused;
}

double CADisplayLink::refreshDate(long long refresh) const {
    return m_dEpoch + static_cast<double>(refresh) / kRefreshRate;
}

void CADisplayLink::scheduledAt(double now) {
    if (m_bScheduled) return;
    m_bScheduled = true;
    m_dEpoch = now;
    m_llRefresh = 0;
}

double CADisplayLink::nextFireDate() const {
    if (!m_bValid || m_bPaused || !m_bScheduled) return std::numeric_limits<double>::infinity();
    return refreshDate(m_llRefresh + m_nFrameInterval);
}

// With interval 2, count 12 and now between refreshes 15 and 16, the count stops at 14.
void CADisplayLink::skipMissed(double now) {
    while (refreshDate(m_llRefresh + m_nFrameInterval) <= now) m_llRefresh += m_nFrameInterval;
}

void CADisplayLink::fireAt(double now) {
    if (!m_bValid || m_bPaused) return;
    m_llRefresh += m_nFrameInterval;
    // A loop that fell behind fires once for the latest refresh.
    skipMissed(now);
    m_dTimestamp = refreshDate(m_llRefresh);
    ++m_ulFireCount;
    retain();
    // The copy and the retain keep the callable and the link alive if the action invalidates or
    // removes the link while it runs.
    Action a = m_action;
    if (a) a(this);
    release();
}
