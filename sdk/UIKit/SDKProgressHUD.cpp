/*
 * Fades a progress overlay in and out and shows toasts that remove themselves. Both detach their
 * view at the end of the fade and hold a reference until then. Each toast is also added to a
 * process-wide list under a mutex, which callers can copy or clear.
 */
#include "UIKit/SDKProgressHUD.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSTimer.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/SDKViewCompositor.h"

#include <algorithm>
#include <cmath>

#include <mutex>

// Starts invisible and is not added to the view here: the caller adds it, then calls show.
SDKProgressHUD* SDKProgressHUD::initWithView(UIView* view) {
    initWithFrame(view ? view->bounds() : CGRectZero);
    setAlpha(0);
    return this;
}

void SDKProgressHUD::show(bool animated) {
    if (animated) UIView::animateWithDurationAnimations(0.3, [this] { setAlpha(1); });
    else setAlpha(1);
}

void SDKProgressHUD::hide(bool animated) {
    // Balanced by the release in done. Removal from the superview may drop the last other
    // reference, and done still uses this object.
    retain();
    auto done = [this](bool) {
        if (m_bRemoveOnHide) removeFromSuperview();
        release();
    };
    if (animated) UIView::animateWithDurationAnimationsCompletion(0.3, [this] { setAlpha(0); }, done);
    else {
        setAlpha(0);
        done(true);
    }
}

void SDKToastView::setTexts(const std::string& title, const std::string& message) {
    m_sTitle = title;
    m_sMessage = message;
}

std::string SDKToastView::displayedText() const {
    return m_sTitle.empty() ? m_sMessage : m_sTitle + "\n" + m_sMessage;
}

namespace {
std::mutex s_toastMutex;
std::vector<sdk::ToastRecord> s_toasts;
}

namespace sdk {

SDKToastView* makeToast(UIView* view, const std::string& message, double duration, const std::string& position,
                        const std::string& title) {
    {
        // The inner block frees the lock before any view work. A toast is recorded even when there
        // is no view to show it on.
        std::lock_guard<std::mutex> lock(s_toastMutex);
        s_toasts.push_back({title, message, position, duration});
    }
    NSLog("toast: %s", message.c_str());
    if (!view) return nullptr;
    SDKToastView* toast = new SDKToastView();
    CGSize b = view->bounds().size;
    // As high as its lines need (the title on one, the message on up to
    // three), so that no line is cut.
    const CGFloat w = std::min<CGFloat>(b.width - 40, 260);
    const CGFloat h = std::ceil(sdk::toastTextHeight(title, message, w) + 20);
    // A position other than "top" or "bottom" is centred. The bounds origin is added below so that
    // the toast lands in the visible part of a scrolled view.
    CGFloat y = position == "top" ? 40 : position == "bottom" ? b.height - 40 - h : (b.height - h) / 2;
    toast->initWithFrame(CGRectMake((b.width - w) / 2 + view->bounds().origin.x, y + view->bounds().origin.y, w, h));
    toast->setTexts(title, message);
    toast->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.8));
    toast->layer()->setCornerRadius(10);
    toast->setUserInteractionEnabled(false);
    view->addSubview(toast);
    toast->release();
    // This reference belongs to the timer and the fade after it, and is released once the toast is
    // gone. The returned pointer carries none for the caller.
    toast->retain();
    NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(duration > 0 ? duration : 0, false, [toast](NSTimer*) {
        UIView::animateWithDurationAnimationsCompletion(0.2, [toast] { toast->setAlpha(0); }, [toast](bool) {
            toast->removeFromSuperview();
            toast->release();
        });
    });
    return toast;
}

std::vector<ToastRecord> shownToasts() {
    std::lock_guard<std::mutex> lock(s_toastMutex);
    return s_toasts;
}

void clearShownToasts() {
    std::lock_guard<std::mutex> lock(s_toastMutex);
    s_toasts.clear();
}

}  // namespace sdk
