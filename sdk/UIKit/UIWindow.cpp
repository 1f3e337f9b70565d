/*
 * Connects a window to its root page and to the application's key window, and posts simulated
 * keyboard notifications. m_bShown decides who tells the root page that it appears: until the
 * window is first shown, setRootViewController only installs the view, and makeKeyAndVisible makes
 * the appearance calls later. After that, replacing the root makes them at once. The keyboard
 * functions share one helper that builds the frames and posts the will and did pair.
 */
#include "UIKit/UIWindow.h"

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"

const char* const UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

UIWindow::~UIWindow() {
    // The application must not go on pointing to a destroyed window.
    if (UIApplication::sharedApplication()->keyWindow() == this) UIApplication::sharedApplication()->setKeyWindow(nullptr);
    sdkRelease(m_pRoot);
}

void UIWindow::setRootViewController(UIViewController* controller) {
    if (controller == m_pRoot) return;
    // Retained before the old page's callbacks run, which could otherwise release the new
    // controller.
    sdkRetain(controller);
    if (m_pRoot) {
        // The old page's view leaves the tree between its will and did callbacks; the new page's
        // view is added in the same way below.
        if (m_bShown) m_pRoot->beginAppearanceTransition(false, false);
        m_pRoot->view()->removeFromSuperview();
        if (m_bShown) m_pRoot->endAppearanceTransition();
        m_pRoot->release();
    }
    m_pRoot = controller;
    if (!controller) return;
    // The first view() call loads the page; its frame is set before it joins the window, so the
    // appearance callbacks see the final size.
    controller->view()->setFrame(bounds());
    if (m_bShown) controller->beginAppearanceTransition(true, false);
    addSubview(controller->view());
    if (m_bShown) controller->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    UIApplication::sharedApplication()->setKeyWindow(this);
    setHidden(false);
    // A repeated call still takes key status and unhides the window, but does not announce the
    // page again.
    if (m_bShown) return;
    m_bShown = true;
    if (m_pRoot) {
        m_pRoot->beginAppearanceTransition(true, false);
        m_pRoot->endAppearanceTransition();
    }
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow() == this; }

namespace sdk {
namespace {
// On a screen 320 by 480, the shown frame is (0, 264, 320, 216) and the hidden one starts at y =
// 480, just below the edge. Showing goes from hidden to shown, and hiding swaps the two.
void postKeyboard(const char* will, const char* did, bool showing, double duration) {
    CGRect screen = UIScreen::mainScreen()->bounds();
    CGRect shown = CGRectMake(0, screen.size.height - kKeyboardHeight, screen.size.width, kKeyboardHeight);
    CGRect hidden = CGRectMake(0, screen.size.height, screen.size.width, kKeyboardHeight);
    NSDictionary info;
    info[UIKeyboardFrameBeginUserInfoKey] = NSValue::valueWithCGRect(showing ? hidden : shown);
    info[UIKeyboardFrameEndUserInfoKey] = NSValue::valueWithCGRect(showing ? shown : hidden);
    info[UIKeyboardAnimationDurationUserInfoKey] = NSValue::numberWithDouble(duration);
    NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(will, nullptr, info);
    // Follows directly with the same info: the duration is only reported to observers, not waited
    // for.
    NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(did, nullptr, info);
}
}  // namespace

void simulateKeyboardShow(double duration) {
    postKeyboard(UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, true, duration);
}
void simulateKeyboardHide(double duration) {
    postKeyboard(UIKeyboardWillHideNotification, UIKeyboardDidHideNotification, false, duration);
}
}  // namespace sdk
