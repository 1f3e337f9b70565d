/*
 * Builds an alert out of ordinary views, puts it on screen and tracks it until it is dismissed.
 * Showing takes a reference to the alert and enters it in two global lists under one mutex: a
 * bounded history of records and the alerts now visible. A press tells the delegate first and then
 * takes the same path as a direct dismissal, which removes the alert from the visible list and
 * gives that reference back. The functions in sdk work from the end of that list, where the newest
 * alert is.
 */
#include "UIKit/UIAlertView.h"

#include "Foundation/NSLog.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
std::mutex g_alertMutex;
std::vector<sdk::AlertRecord> g_shown;
// Raw pointers, kept valid by the reference that show() takes; dismissal erases the entry before
// giving that reference up.
std::vector<UIAlertView*> g_visible;
}  // namespace

UIAlertView* UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
    const char* title, const char* message, UIAlertViewDelegate* delegate, const char* cancelButtonTitle,
    const std::vector<std::string>& otherButtonTitles) {
    initWithFrame(CGRectZero);
    m_sTitle = title ? title : "";
    m_sMessage = message ? message : "";
    // A null title is stored as empty text, so these flags are what still tells null from "" in
    // the alert's record.
    m_bHasTitle = title != nullptr;
    m_bHasMessage = message != nullptr;
    m_pDelegate = delegate;
    if (cancelButtonTitle) {
        // The cancel button takes index 0 and moves the others up: with two others they are 1 and
        // 2. Without one the index stays -1 and the others start at 0.
        m_nCancelButtonIndex = 0;
        m_buttons.push_back(cancelButtonTitle);
    }
    for (const std::string& b : otherButtonTitles) m_buttons.push_back(b);
    return this;
}

std::string UIAlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? m_buttons[static_cast<size_t>(index)] : std::string();
}

// The alert as the screen shows it: the key window (or, without one, the
// screen) dimmed, and in its middle a light rounded box with the title,
// the message and a row of buttons (two side by side, otherwise one under
// another, the cancel button last). A tap on a button presses it, as
// sdk::pressAlertButton does; the dimmed rest of the screen takes no
// touches.
void UIAlertView::buildOnScreen(UIWindow* window) {
    const CGRect screen = window ? window->bounds() : UIScreen::mainScreen()->bounds();
    setFrame(screen);
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.4));
    // On a screen 320 wide the box is 270 and its text 238; on one 300 wide the box shrinks to
    // 260, leaving 20 on each side.
    const CGFloat boxWidth = std::min<CGFloat>(270, screen.size.width - 40), pad = 16, textWidth = boxWidth - 2 * pad;
    CGFloat y = pad + 4;
    UIView* box = new UIView();
    box->initWithFrame(CGRectZero);
    // Each label moves the shared y down by its height plus a gap of 4, so the next one lands
    // beneath it. Empty text takes no room at all.
    auto addLabel = [&](const std::string& text, CGFloat size, bool bold) {
        if (text.empty()) return;
        const CGSize fit = sdk::measureText(text, size, bold, textWidth);
        const CGFloat h = std::ceil(fit.height) + 2;
        UILabel* label = new UILabel();
        label->initWithFrame(CGRectMake(pad, y, textWidth, h));
        label->setText(text);
        label->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
        label->setTextColor(UIColor::blackColor());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        box->addSubview(label);
        label->release();
        y += h + 4;
    };
    addLabel(m_sTitle, 17, true);
    addLabel(m_sMessage, 13, false);
    // The last label already left a gap of 4, so this brings the space above the buttons to the
    // full 16.
    y += pad - 4;
    // The cancel button closes the row (or stands right of the other one).
    std::vector<int> order;
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != m_nCancelButtonIndex) order.push_back(i);
    if (m_nCancelButtonIndex >= 0) {
        // Of exactly two buttons, cancel is placed first and so gets the left half. With three,
        // indexes 0, 1, 2 with cancel at 0 are stacked as 1, 2, 0.
        if (numberOfButtons() == 2) order.insert(order.begin(), m_nCancelButtonIndex);
        else order.push_back(m_nCancelButtonIndex);
    }
    const bool sideBySide = order.size() == 2;
    const CGFloat rowHeight = 44;
    auto separator = [&](CGRect r) {
        UIView* line = new UIView();
        line->initWithFrame(r);
        line->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.75, 0.75, 0.78, 1));
        box->addSubview(line);
        line->release();
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const int index = order[k];
        CGRect frame = sideBySide ? CGRectMake(k * boxWidth / 2, y, boxWidth / 2, rowHeight)
                                  : CGRectMake(0, y + k * rowHeight, boxWidth, rowHeight);
        // Stacked buttons each get a line above them; a side-by-side pair shares one line across
        // the box and gets an upright one between the halves.
        if (!sideBySide || k == 0) separator(CGRectMake(0, frame.origin.y, boxWidth, 0.5));
        if (sideBySide && k == 1) separator(CGRectMake(frame.origin.x, y, 0.5, rowHeight));
        UIButton* button = UIButton::buttonWithType(UIButtonTypeSystem);
        button->setFrame(frame);
        button->setTitleForState(m_buttons[static_cast<size_t>(index)], UIControlStateNormal);
        // The captured index is the button's place in m_buttons, not its position on screen, so
        // the delegate gets the right number however the row was ordered.
        button->addTargetActionForControlEvents(
            this,
            [this, index](UIControl*) {
                // The tapped button is still finishing its touch: the alert
                // and its buttons go when the run loop's pass is over.
                retain();
                pressButton(index);
                autorelease();
            },
            UIControlEventTouchUpInside);
        box->addSubview(button);
    }
    // From here y is the height of the whole box: a pair adds 44, three stacked buttons add 132.
    y += sideBySide ? rowHeight : rowHeight * static_cast<CGFloat>(order.size());
    box->setFrame(CGRectMake(std::round((screen.size.width - boxWidth) / 2),
                                  std::round((screen.size.height - y) / 2), boxWidth, y));
    box->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    box->layer()->setCornerRadius(12);
    // The buttons reach the box's edges, so without clipping they could draw over its rounded
    // bottom corners.
    box->layer()->setMasksToBounds(true);
    addSubview(box);
    box->release();
    if (window) window->addSubview(this);
}

void UIAlertView::pressButton(int buttonIndex) {
    if (!m_bVisible) return;
    // Dismissal gives up the reference from show(), so this one keeps the alert alive until the
    // method ends. If the delegate dismisses the alert itself while hearing of the click, the call
    // below finds it no longer visible and returns, and the dismissal is reported only once.
    retain();
    if (m_pDelegate) m_pDelegate->alertViewClickedButtonAtIndex(this, buttonIndex);
    dismissWithClickedButtonIndexAnimated(buttonIndex, true);
    release();
}

void UIAlertView::show() {
    if (m_bVisible) return;
    m_bVisible = true;
    // Matched by the release at the end of the dismissal. The visibility check above keeps this to
    // one reference and one list entry per showing.
    retain();
    buildOnScreen(UIApplication::sharedApplication()->keyWindow());
    sdk::AlertRecord r;
    r.title = m_sTitle;
    r.message = m_sMessage;
    r.buttons = m_buttons;
    r.hasTitle = m_bHasTitle;
    r.hasMessage = m_bHasMessage;
    r.hasDelegate = m_pDelegate != nullptr;
    {
        std::lock_guard<std::mutex> lock(g_alertMutex);
        // The newest only: a process that shows alerts for ever keeps
        // a bounded record of them.
        if (g_shown.size() >= sdk::kMostShownAlerts) g_shown.erase(g_shown.begin());
        g_shown.push_back(std::move(r));
        g_visible.push_back(this);
    }
    std::string buttons;
    for (const std::string& b : m_buttons) buttons += (buttons.empty() ? "" : ", ") + b;
    NSLog("UIAlertView: \"%s\" \"%s\" [%s]", m_sTitle.c_str(), m_sMessage.c_str(), buttons.c_str());
}

void UIAlertView::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool) {
    if (!m_bVisible) return;
    // Cleared before any delegate code runs, so a nested dismissal or press returns at once and
    // the reference is not released twice.
    m_bVisible = false;
    {
        std::lock_guard<std::mutex> lock(g_alertMutex);
        g_visible.erase(std::remove(g_visible.begin(), g_visible.end(), this), g_visible.end());
    }
    if (superview()) removeFromSuperview();
    if (m_pDelegate) m_pDelegate->alertViewDidDismissWithButtonIndex(this, buttonIndex);
    // This may be the last reference, so nothing after it may touch the alert.
    release();
}

namespace sdk {

std::vector<AlertRecord> shownAlerts() {
    std::lock_guard<std::mutex> lock(g_alertMutex);
    return g_shown;
}

void clearShownAlerts() {
    std::lock_guard<std::mutex> lock(g_alertMutex);
    g_shown.clear();
}

size_t visibleAlertCount() {
    std::lock_guard<std::mutex> lock(g_alertMutex);
    return g_visible.size();
}

bool pressAlertButton(int buttonIndex) {
    UIAlertView* a;
    {
        std::lock_guard<std::mutex> lock(g_alertMutex);
        if (g_visible.empty()) return false;
        a = g_visible.back();
    }
    // Called with the mutex free, because the dismissal that follows locks it again and std::mutex
    // is not recursive.
    a->pressButton(buttonIndex);
    return true;
}

std::vector<UIAlertView*> windowlessAlerts() {
    std::lock_guard<std::mutex> lock(g_alertMutex);
    std::vector<UIAlertView*> out;
    for (UIAlertView* a : g_visible)
        if (!a->superview()) out.push_back(a);
    // The pointers are not retained for the caller; they hold good only as long as the alerts stay
    // up or the caller retains them.
    return out;
}

void dismissVisibleAlerts() {
    // The list is read afresh on each pass because a dismissal shortens it and a delegate may
    // change it; an alert shown from such a callback is dismissed too. Alerts without a cancel
    // button report -1.
    for (;;) {
        UIAlertView* a;
        {
            std::lock_guard<std::mutex> lock(g_alertMutex);
            if (g_visible.empty()) return;
            a = g_visible.back();
        }
        a->dismissWithClickedButtonIndexAnimated(a->cancelButtonIndex(), false);
    }
}

}  // namespace sdk
