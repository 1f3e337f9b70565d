#ifndef SDK_UIKIT_UIGESTURERECOGNIZER_H
#define SDK_UIKIT_UIGESTURERECOGNIZER_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIResponder.h"

#include <functional>
#include <map>
#include <vector>

class UIEvent;
class UIGestureRecognizer;
class UITouch;
class UIView;

// Asked before a recogniser leaves Possible for Began or Recognized; a
// recogniser told no fails instead.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) { return true; }
};

typedef int UIGestureRecognizerState;
enum {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

// Reads touches before the views do and turns them into a gesture. The
// state machine is the platform's: a discrete gesture goes from Possible
// to Recognized or Failed; a continuous one from Possible to Began, then
// Changed, then Ended (or Cancelled). Actions run at Recognized and at
// every step of a continuous gesture. Once a recogniser has recognised,
// the view its touches began in hears touchesCancelled (when
// cancelsTouchesInView, the default) and nothing more of those touches.
// After the last touch ends the recogniser is Possible again.
class UIGestureRecognizer : public NSObject {
public:
    using Action = std::function<void(UIGestureRecognizer*)>;
    UIGestureRecognizer() = default;
    UIGestureRecognizer* init() { return this; }
    explicit UIGestureRecognizer(Action action) { addTargetAction(nullptr, std::move(action)); }

    // target identifies the action for removeTarget (null: none).
    void addTargetAction(const void* target, Action action);
    void removeTarget(const void* target);

    UIGestureRecognizerState state() const { return m_nState; }
    UIView* view() const { return m_pView; }
    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool e);
    UIGestureRecognizerDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(UIGestureRecognizerDelegate* d) { m_pDelegate = d; }
    bool cancelsTouchesInView() const { return m_bCancelsTouchesInView; }
    void setCancelsTouchesInView(bool c) { m_bCancelsTouchesInView = c; }
    // Kept for code that sets it; ended touches are never held back here.
    bool delaysTouchesEnded() const { return m_bDelaysTouchesEnded; }
    void setDelaysTouchesEnded(bool d) { m_bDelaysTouchesEnded = d; }
    // The centroid of the recogniser's touches (the last one once they ended).
    CGPoint locationInView(const UIView* view) const;
    size_t numberOfTouches() const { return m_touches.size(); }

    virtual void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event);
    virtual void reset() {}

    // Asked by code that arbitrates between recognisers; the stand-in
    // routes every recogniser and only answers.
    virtual bool canBePreventedByGestureRecognizer(UIGestureRecognizer* other) { return true; }
    virtual bool canPreventGestureRecognizer(UIGestureRecognizer* other) { return true; }
    virtual bool shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer* other) { return false; }
    virtual bool shouldBeRequiredToFailByGestureRecognizer(UIGestureRecognizer* other) { return false; }

    // Moves the state machine; runs the actions where the platform does.
    // Public so that a recogniser defined outside a subclass (a hook's) can
    // be driven.
    void setState(UIGestureRecognizerState s);

    // Used by UIView.
    void setView(UIView* v) { m_pView = v; }
    const char* className() const override { return "UIGestureRecognizer"; }

protected:
    std::vector<UITouch*> m_touches;
    CGPoint m_tLastWindowLocation;

private:
    friend struct GestureRouting;
    UIGestureRecognizerState m_nState = UIGestureRecognizerStatePossible;
    UIView* m_pView = nullptr;
    bool m_bEnabled = true;
    bool m_bCancelsTouchesInView = true;
    bool m_bDelaysTouchesEnded = true;
    UIGestureRecognizerDelegate* m_pDelegate = nullptr;
    std::vector<std::pair<const void*, Action>> m_actions;
};

// Recognised when the finger lifts within 10 points of where it went
// down, numberOfTapsRequired times.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    int numberOfTapsRequired() const { return m_nTaps; }
    void setNumberOfTapsRequired(int n) { m_nTaps = n > 0 ? n : 1; }
    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;
    const char* className() const override { return "UITapGestureRecognizer"; }

private:
    CGPoint m_tStart;
    int m_nTaps = 1;
    int m_nSeen = 0;
};

typedef unsigned UISwipeGestureRecognizerDirection;
enum : UISwipeGestureRecognizerDirection {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

// Recognised when the finger travels at least 50 points, mostly in an
// allowed direction, within 0.5 s; fails when it turns aside or is slow.
class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    UISwipeGestureRecognizerDirection direction() const { return m_nDirection; }
    void setDirection(UISwipeGestureRecognizerDirection d) { m_nDirection = d; }
    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    const char* className() const override { return "UISwipeGestureRecognizer"; }

private:
    bool check(CGPoint p, double t, bool final);
    CGPoint m_tStart;
    double m_dStart = 0;
    UISwipeGestureRecognizerDirection m_nDirection = UISwipeGestureRecognizerDirectionRight;
};

// Begins once the finger has moved 10 points; Changed with each move,
// Ended when it lifts. Translation is measured from the start.
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    CGPoint translationInView(const UIView* view) const;
    void setTranslationInView(CGPoint translation, const UIView* view);
    // Points per second over the last move.
    CGPoint velocityInView(const UIView* view) const { return m_tVelocity; }
    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;
    const char* className() const override { return "UIPanGestureRecognizer"; }

private:
    CGPoint m_tStart, m_tPrevious, m_tVelocity;
    double m_dPrevious = 0;
};

namespace sdk {
// The touch injector's side: offers a phase of touches to the
// recognisers of each touch's view and its superviews (collected when
// the touch began), then returns the touches the views should still
// hear. Touches taken by a recogniser reach their view once more as
// cancelled (in cancelledForViews).
UITouchSet routeTouchesToRecognizers(const UITouchSet& touches, int phase, UIEvent* event,
                                     UITouchSet* cancelledForViews);
}  // namespace sdk

#endif
