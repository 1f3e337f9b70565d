#ifndef SDK_QUARTZCORE_SDKANIMATOR_H
#define SDK_QUARTZCORE_SDKANIMATOR_H

#include <cstddef>
#include <functional>
#include <map>

class NSTimer;

namespace sdk {

// The frame pulse of view animations, layer animations and scroll
// deceleration: while anything is animating, a repeating timer on the
// main run loop (common modes) runs every step once per frame. Time is
// sdk::Clock's, so under the stepped clock an animation advances exactly
// as far as the run loop is stepped and nothing depends on the speed of
// the machine. Main thread only.
class Animator {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;
    // A step gets the clock's time and returns false once it is done.
    using Step = std::function<bool(double now)>;

    static Animator& shared();
    // Runs from the next frame on; returns an id for remove().
    unsigned add(Step step);
    // Drops a step without running it again (safe from inside a step).
    void remove(unsigned id);
    size_t activeCount() const { return m_steps.size(); }
    // Runs every step once at now (the timer does this each frame).
    void tick(double now);

private:
    Animator() = default;
    void ensureTimer();
    std::map<unsigned, Step> m_steps;
    unsigned m_nNext = 1;
    NSTimer* m_pTimer = nullptr;
};

// Timing curves as the platform defines them: cubic Béziers from (0,0)
// to (1,1) with two control points.
struct TimingCurve {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    // Progress for a time fraction t in 0..1.
    double apply(double t) const;
    static TimingCurve linear() { return {0, 0, 1, 1}; }
    static TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static TimingCurve easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
};

}  // namespace sdk

#endif
