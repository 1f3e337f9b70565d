#include "QuartzCore/SDKAnimator.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "Foundation/SDKClock.h"

#include <cmath>
#include <vector>

namespace sdk {

Animator& Animator::shared() {
    static Animator* animator = new Animator();
    return *animator;
}

unsigned Animator::add(Step step) {
    unsigned id = m_nNext++;
    m_steps[id] = std::move(step);
    ensureTimer();
    return id;
}

void Animator::remove(unsigned id) { m_steps.erase(id); }

void Animator::ensureTimer() {
    if (m_pTimer) return;
    m_pTimer = NSTimer::timerWithTimeIntervalRepeatsBlock(kFrameInterval, true, [this](NSTimer*) {
        tick(Clock::now());
    });
    m_pTimer->retain();
    NSRunLoop::mainRunLoop()->addTimedSourceForMode(m_pTimer, NSRunLoopCommonModes);
}

void Animator::tick(double now) {
    // Steps may add or remove steps: run the ones present now, by id.
    std::vector<unsigned> ids;
    for (auto& kv : m_steps) ids.push_back(kv.first);
    for (unsigned id : ids) {
        auto it = m_steps.find(id);
        if (it == m_steps.end()) continue;
        Step step = it->second;  // a copy: the step may remove itself
        if (!step(now)) m_steps.erase(id);
    }
    if (m_steps.empty() && m_pTimer) {
        m_pTimer->invalidate();
        m_pTimer->release();
        m_pTimer = nullptr;
    }
}

double TimingCurve::apply(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Solve x(s) = t for the curve parameter s by bisection (monotonic in
    // x for control points inside 0..1), then return y(s).
    auto bez = [](double a, double b, double s) {
        double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bez(x1, x2, s) < t) lo = s;
        else hi = s;
    }
    return bez(y1, y2, s);
}

}  // namespace sdk
