#ifndef SDK_UIKIT_UITOUCH_H
#define SDK_UIKIT_UITOUCH_H

#include "Foundation/CGGeometry.h"
#include "UIKit/UIResponder.h"

class UIView;
class UIWindow;

typedef int UITouchPhase;
enum {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

// One finger on the screen. The same object stands for the finger from
// its beginning to its end, so its address is a stable identity.
// Positions are kept in window coordinates (the space of the topmost
// superview of the touched view).
class UITouch : public NSObject {
public:
    UITouch(UIView* view, CGPoint windowLocation, double timestamp);
    ~UITouch() override;

    // In the view's space; a null view gives window coordinates.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    UITouchPhase phase() const { return m_nPhase; }
    double timestamp() const { return m_dTimestamp; }
    int tapCount() const { return m_nTapCount; }
    // The view the touch began in.
    UIView* view() const { return m_pView; }
    UIWindow* window() const;

    // Used by the injector (sdk::TouchInjector).
    void moveTo(CGPoint windowLocation, UITouchPhase phase, double timestamp);
    void setTapCount(int n) { m_nTapCount = n; }

    const char* className() const override { return "UITouch"; }

private:
    UIView* m_pView;
    CGPoint m_tLocation;
    CGPoint m_tPrevious;
    UITouchPhase m_nPhase = UITouchPhaseBegan;
    double m_dTimestamp;
    int m_nTapCount = 1;
};

typedef int UIEventType;
enum { UIEventTypeTouches = 0, UIEventTypeMotion = 1 };

// The touch event of one delivery: every touch currently down.
class UIEvent : public NSObject {
public:
    UIEventType type() const { return UIEventTypeTouches; }
    double timestamp() const { return m_dTimestamp; }
    const UITouchSet& allTouches() const { return m_touches; }
    UITouchSet touchesForView(const UIView* view) const;

    void setTouches(const UITouchSet& touches, double timestamp) {
        m_touches = touches;
        m_dTimestamp = timestamp;
    }
    const char* className() const override { return "UIEvent"; }

private:
    UITouchSet m_touches;
    double m_dTimestamp = 0;
};

#endif
