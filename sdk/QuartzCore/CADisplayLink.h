#ifndef SDK_QUARTZCORE_CADISPLAYLINK_H
#define SDK_QUARTZCORE_CADISPLAYLINK_H

#include "Foundation/NSRunLoop.h"

#include <functional>
#include <type_traits>

// Seconds on the clock that display links and timers use (sdk::Clock):
// monotonic in real time, virtual when stepped.
double CACurrentMediaTime();

// A timer locked to the display's 60 Hz refresh. It fires every
// frameInterval-th refresh (a frame interval below 1 counts as 1, above
// 60 as 60) while it is scheduled in the run loop's current mode and not
// paused. Refreshes are counted from the moment it is added to a run
// loop; refreshes missed while the loop was busy are skipped.
class CADisplayLink : public sdk::RunLoopTimedSource {
public:
    typedef std::function<void(CADisplayLink*)> Action;
    static constexpr int kRefreshRate = 60;

    // Autoreleased. The target is retained until the link is invalidated,
    // as the platform does, when it is an NSObject.
    template <class T>
    static CADisplayLink* displayLinkWithTargetSelector(T* target, void (T::*selector)(CADisplayLink*)) {
        NSObject* owner = nullptr;
        if constexpr (std::is_base_of<NSObject, T>::value) owner = target;
        return displayLinkWithAction([target, selector](CADisplayLink* l) { (target->*selector)(l); }, owner);
    }
    static CADisplayLink* displayLinkWithAction(Action action, NSObject* retainedTarget = nullptr);

    void addToRunLoopForMode(NSRunLoop* runLoop, const std::string& mode);
    void removeFromRunLoopForMode(NSRunLoop* runLoop, const std::string& mode);
    // Unschedules from every run loop and drops the target.
    void invalidate();

    int frameInterval() const { return m_nFrameInterval; }
    void setFrameInterval(int interval);
    bool isPaused() const { return m_bPaused; }
    void setPaused(bool paused);
    // Time of the refresh that the last firing belongs to.
    double timestamp() const { return m_dTimestamp; }
    // Time between refreshes.
    double duration() const { return 1.0 / kRefreshRate; }
    // Firings so far.
    unsigned long long fireCount() const { return m_ulFireCount; }

    double nextFireDate() const override;
    void fireAt(double now) override;
    bool isValid() const override { return m_bValid; }
    void scheduledAt(double now) override;
    const char* className() const override { return "CADisplayLink"; }
    ~CADisplayLink() override;

private:
    CADisplayLink(Action action, NSObject* target);
    double refreshDate(long long refresh) const;
    void skipMissed(double now);

    Action m_action;
    NSObject* m_pTarget;
    int m_nFrameInterval = 1;
    bool m_bPaused = false;
    bool m_bValid = true;
    bool m_bScheduled = false;
    double m_dEpoch = 0;
    long long m_llRefresh = 0;  // refresh of the last firing, counted from the epoch
    double m_dTimestamp = 0;
    unsigned long long m_ulFireCount = 0;
    std::vector<std::pair<NSRunLoop*, std::string>> m_runLoops;
};

#endif
