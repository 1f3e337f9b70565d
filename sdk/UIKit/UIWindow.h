#ifndef SDK_UIKIT_UIWINDOW_H
#define SDK_UIKIT_UIWINDOW_H

#include "UIKit/UIView.h"

class UIViewController;

// The root of a view tree on screen. Window coordinates are its own.
class UIWindow : public UIView {
public:
    ~UIWindow() override;
    // The page whose view fills the window (retained); it is told of its
    // appearance when the window is made visible (or at once when it
    // already is).
    UIViewController* rootViewController() const { return m_pRoot; }
    void setRootViewController(UIViewController* controller);
    UIWindow* window() const override { return const_cast<UIWindow*>(this); }
    // Becomes the application's key window and shows itself.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    const char* className() const override { return "UIWindow"; }

private:
    UIViewController* m_pRoot = nullptr;
    bool m_bShown = false;
};

// Keyboard notifications and their user-info keys.
extern const char* const UIKeyboardWillShowNotification;
extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidHideNotification;
extern const char* const UIKeyboardFrameBeginUserInfoKey;  // CGRect value, screen coordinates
extern const char* const UIKeyboardFrameEndUserInfoKey;    // CGRect value, screen coordinates
extern const char* const UIKeyboardAnimationDurationUserInfoKey;  // double

namespace sdk {
// The keyboard's height in points, at the bottom of the screen.
constexpr double kKeyboardHeight = 216;
// Posts what the platform posts when the keyboard slides in (will show,
// did show) or out (will hide, did hide), on the default notification
// centre: the keyboard is kKeyboardHeight points high at the bottom of
// the screen.
void simulateKeyboardShow(double duration = 0.25);
void simulateKeyboardHide(double duration = 0.25);
}  // namespace sdk

#endif
