#ifndef TALVOSBTWEAK_TALVOGESTURERECOGNIZER_H
#define TALVOSBTWEAK_TALVOGESTURERECOGNIZER_H

#include "UIKit/UIGestureRecognizer.h"

class UITouch;
class UIView;

namespace TalvoSBTweak {

struct SendCache;

// Put on every icon page and lock-screen view: hands the touch sequences
// that begin at a legal height to the wallpaper controller, which passes
// them to the plug-in's wallpaper view. It never changes its own state
// and neither blocks nor waits for another recogniser.
class TalvoGestureRecognizer : public UIGestureRecognizer {
public:
    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;

    bool canBePreventedByGestureRecognizer(UIGestureRecognizer*) override { return false; }
    bool canPreventGestureRecognizer(UIGestureRecognizer*) override { return false; }
    bool shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer*) override { return false; }
    bool shouldBeRequiredToFailByGestureRecognizer(UIGestureRecognizer*) override { return false; }

    // The lock-screen view while the device is locked, else the touch's own.
    UIView* touchViewWithTouch(UITouch* touch) const;
    // The touch's y in the touch view lies in [40, 440], or [40, 528] on
    // a tall screen; x is not tested.
    bool checkTouchLegalTouchView(UITouch* touch, UIView* touchView) const;

    const char* className() const override { return "TalvoGestureRecognizer"; }

private:
    void forward(SendCache& send, const char* selector, const UITouchSet& touches, UIEvent* event);

    bool touchShouldPass = false;
};

// Whether the device was locked at the last lock completion.
bool uiLockedState();

}  // namespace TalvoSBTweak

#endif
