#include "TalvoGestureRecognizer.h"

#include "TalvoSystemInfo.h"

#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

namespace TalvoSBTweak {

UIView* TalvoGestureRecognizer::touchViewWithTouch(UITouch* touch) const {
    if (uiLockedState()) {
        id manager = objc_msgSendClass<id>(objc_getClass("SBLockScreenManager"), "sharedInstance");
        return dynamic_cast<UIView*>(objc_msgSend<id>(manager, "lockScreenView"));
    }
    return touch->view();
}

bool TalvoGestureRecognizer::checkTouchLegalTouchView(UITouch* touch, UIView* touchView) const {
    const double y = touch->locationInView(touchView).y;
    const double bottom = TalvoSystemInfo::isIphone5() ? 528 : 440;
    return y >= 40 && y <= bottom;
}

void TalvoGestureRecognizer::forward(const char* selector, const UITouchSet& touches, UIEvent* event) {
    UIView* touchView = touchViewWithTouch(touches[0]);
    id controller = objc_msgSendClass<id>(objc_getClass("SBWallpaperController"), "sharedInstance");
    objc_msgSend(controller, selector, &touches, static_cast<id>(event), static_cast<id>(touchView));
}

void TalvoGestureRecognizer::touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    touchShouldPass = checkTouchLegalTouchView(touches[0], touchViewWithTouch(touches[0]));
    if (touchShouldPass) forward("handleTalvoTouchesBegan:withEvent:withTouchView:", touches, event);
}

void TalvoGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (state() != UIGestureRecognizerStatePossible || touches.empty()) return;
    if (touchShouldPass) forward("handleTalvoTouchesMoved:withEvent:withTouchView:", touches, event);
}

void TalvoGestureRecognizer::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    if (touchShouldPass) forward("handleTalvoTouchesEnded:withEvent:withTouchView:", touches, event);
}

void TalvoGestureRecognizer::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (touches.empty()) return;
    if (touchShouldPass) forward("handleTalvoTouchesCancelled:withEvent:withTouchView:", touches, event);
}

}  // namespace TalvoSBTweak
