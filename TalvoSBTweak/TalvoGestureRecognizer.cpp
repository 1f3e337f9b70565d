/*
 * Passes touch sequences on to the shared wallpaper controller, one message per phase. The began
 * phase tests the first touch's height and keeps the verdict in touchShouldPass; later phases read
 * it without testing again, so a drag that leaves the legal band is still forwarded. The touch
 * view is looked up anew in each phase and so follows the lock state.
 */
#include "TalvoGestureRecognizer.h"

#include "MessageCache.h"
#include "TalvoSystemInfo.h"

#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

namespace TalvoSBTweak {

UIView* TalvoGestureRecognizer::touchViewWithTouch(UITouch* touch) const {
    if (uiLockedState()) {
        static ClassSendCache manager("SBLockScreenManager");
        static SendCache lockScreenView;
        id shared = cachedClassSend<id>(manager, "sharedInstance");
        // A nil manager or a result that is not a UIView gives null; the touch's own view is no
        // fallback here.
        return dynamic_cast<UIView*>(cachedSend<id>(lockScreenView, shared, "lockScreenView"));
    }
    return touch->view();
}

bool TalvoGestureRecognizer::checkTouchLegalTouchView(UITouch* touch, UIView* touchView) const {
    const double y = touch->locationInView(touchView).y;
    // A touch at y = 500 passes with the limit 528 but not with 440.
    const double bottom = TalvoSystemInfo::isIphone5() ? 528 : 440;
    return y >= 40 && y <= bottom;
}

// Callers must rule out an empty set first, as touches[0] picks the view.
void TalvoGestureRecognizer::forward(SendCache& send, const char* selector, const UITouchSet& touches,
                                     UIEvent* event) {
    static ClassSendCache wallpaperController("SBWallpaperController");
    UIView* touchView = touchViewWithTouch(touches[0]);
    id controller = cachedClassSend<id>(wallpaperController, "sharedInstance");
    // The casts matter: cachedSend builds the looked-up signature from its argument types, and the
    // added handlers take id.
    cachedSend(send, controller, selector, &touches, static_cast<id>(event), static_cast<id>(touchView));
}

void TalvoGestureRecognizer::touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    touchShouldPass = checkTouchLegalTouchView(touches[0], touchViewWithTouch(touches[0]));
    if (touchShouldPass) {
        // Each phase needs its own cache: the key is receiver class and generation, not the
        // selector, so a shared one could call another phase's handler.
        static SendCache send;
        forward(send, "handleTalvoTouchesBegan:withEvent:withTouchView:", touches, event);
    }
}

void TalvoGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {
    // Ended and cancelled have no such state test, so a sequence's finish is still reported.
    if (state() != UIGestureRecognizerStatePossible || touches.empty()) return;
    if (touchShouldPass) {
        static SendCache send;
        forward(send, "handleTalvoTouchesMoved:withEvent:withTouchView:", touches, event);
    }
}

void TalvoGestureRecognizer::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    if (touchShouldPass) {
        static SendCache send;
        forward(send, "handleTalvoTouchesEnded:withEvent:withTouchView:", touches, event);
    }
}

void TalvoGestureRecognizer::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    if (touchShouldPass) {
        static SendCache send;
        forward(send, "handleTalvoTouchesCancelled:withEvent:withTouchView:", touches, event);
    }
}

}  // namespace TalvoSBTweak
