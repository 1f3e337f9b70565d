#ifndef SDK_UIKIT_UIGESTURERECOGNIZER_H
#define SDK_UIKIT_UIGESTURERECOGNIZER_H

#include "UIKit/UIResponder.h"

class UIView;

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

// Watches the touches of its view and of the view's subviews. The touch
// delivery hands a touch phase to the recognisers of the hit view and of
// its superviews (innermost first) before the view itself; once no
// finger is down, a recogniser that left the possible state is reset.
// Touches always reach the view as well: the stand-in neither delays nor
// cancels them, whatever the two switches say.
class UIGestureRecognizer : public NSObject {
public:
    UIGestureRecognizer* init() { return this; }

    // Not retained: the view holds its recognisers.
    UIView* view() const { return m_pView; }
    UIGestureRecognizerState state() const { return m_nState; }
    void setState(UIGestureRecognizerState s) { m_nState = s; }
    bool delaysTouchesEnded() const { return m_bDelaysTouchesEnded; }
    void setDelaysTouchesEnded(bool d) { m_bDelaysTouchesEnded = d; }
    bool cancelsTouchesInView() const { return m_bCancelsTouchesInView; }
    void setCancelsTouchesInView(bool c) { m_bCancelsTouchesInView = c; }

    virtual void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {}
    virtual void reset() {}

    virtual bool canBePreventedByGestureRecognizer(UIGestureRecognizer* other) { return true; }
    virtual bool canPreventGestureRecognizer(UIGestureRecognizer* other) { return true; }
    virtual bool shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer* other) { return false; }
    virtual bool shouldBeRequiredToFailByGestureRecognizer(UIGestureRecognizer* other) { return false; }

    const char* className() const override { return "UIGestureRecognizer"; }

private:
    friend class UIView;
    UIView* m_pView = nullptr;
    UIGestureRecognizerState m_nState = UIGestureRecognizerStatePossible;
    bool m_bDelaysTouchesEnded = true;
    bool m_bCancelsTouchesInView = true;
};

#endif
