#ifndef SDK_UIKIT_SDKTOUCHINJECTOR_H
#define SDK_UIKIT_SDKTOUCHINJECTOR_H

#include "Foundation/CGGeometry.h"
#include "UIKit/UITouch.h"

#include <map>
#include <vector>

class UIView;

namespace sdk {

// One finger in one step of a touch sequence: a number chosen by the
// caller and a position in the root view's space.
struct TouchPoint {
    int finger;
    CGPoint location;
};

// Plays touch sequences into a view tree the way the platform delivers
// them: a finger that begins is hit-tested in the root view and keeps
// its view and its UITouch object until it ends or is cancelled; each
// step calls the touch callback of every view involved once, with the
// touches of that view. Tests and hosts drive the engine's view with it.
class TouchInjector {
public:
    explicit TouchInjector(UIView* root);
    ~TouchInjector();
    TouchInjector(const TouchInjector&) = delete;
    TouchInjector& operator=(const TouchInjector&) = delete;

    // Delivers every touch to this view instead of the hit-tested one
    // (null: hit-test again).
    void setFixedTarget(UIView* view);

    // Fingers already down (began) or not down (moved, ended, cancelled)
    // are skipped with a log line.
    void began(const std::vector<TouchPoint>& points);
    void moved(const std::vector<TouchPoint>& points);
    void ended(const std::vector<TouchPoint>& points);
    void cancelled(const std::vector<TouchPoint>& points);
    // Began and ended at one point with one finger.
    void tap(CGPoint location, int finger = 1);
    // Began at from, steps moves ending at to, ended at to.
    void drag(CGPoint from, CGPoint to, int steps, int finger = 1);

    UITouch* touchForFinger(int finger) const;
    size_t activeTouchCount() const { return m_active.size(); }

private:
    void deliver(const UITouchSet& touches, UITouchPhase phase);

    UIView* m_pRoot;
    UIView* m_pFixedTarget = nullptr;
    std::map<int, UITouch*> m_active;
    UIEvent* m_pEvent;
};

}  // namespace sdk

#endif
