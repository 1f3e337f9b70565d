#ifndef SDK_UIKIT_UIALERTVIEW_H
#define SDK_UIKIT_UIALERTVIEW_H

#include "UIKit/UIView.h"

#include <string>
#include <vector>

class UIAlertView;
class UIWindow;

// Told which button closed the alert. Optional methods do nothing.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) {}
};

// An alert box. show() logs the alert, records it (sdk::shownAlerts()
// keeps the newest few) and, when there is a key window, draws itself over it, where a tap on a
// button presses it; without one (the home screen's wallpaper shows its
// alerts so) it is laid out over the screen's bounds for the host that
// composites the screen to draw (sdk::windowlessAlerts()). A host or test
// presses a button with sdk::pressAlertButton(). The button indexes are the platform's: the
// cancel button first, then the other buttons in order.
class UIAlertView : public UIView {
public:
    UIAlertView* initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        const char* title, const char* message, UIAlertViewDelegate* delegate, const char* cancelButtonTitle,
        const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return m_sTitle; }
    const std::string& message() const { return m_sMessage; }
    int cancelButtonIndex() const { return m_nCancelButtonIndex; }
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    std::string buttonTitleAtIndex(int index) const;
    UIAlertViewDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(UIAlertViewDelegate* d) { m_pDelegate = d; }
    bool isVisible() const { return m_bVisible; }

    // Shown alerts are retained until dismissed, as the platform's
    // window keeps them.
    void show();
    void dismissWithClickedButtonIndexAnimated(int buttonIndex, bool animated);
    // The delegate hears of the press, then the alert goes.
    void pressButton(int buttonIndex);

    const char* className() const override { return "UIAlertView"; }

private:
    void buildOnScreen(UIWindow* window);

    std::string m_sTitle;
    std::string m_sMessage;
    UIAlertViewDelegate* m_pDelegate = nullptr;
    std::vector<std::string> m_buttons;
    int m_nCancelButtonIndex = -1;
    bool m_bVisible = false;
    bool m_bHasTitle = false;
    bool m_bHasMessage = false;
};

namespace sdk {
// What an alert showed, kept after it is gone.
struct AlertRecord {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    bool hasTitle = false;
    bool hasMessage = false;
    // Whether a delegate was to hear of the button press.
    bool hasDelegate = false;
};
// The kMostShownAlerts newest alerts shown, oldest first.
const size_t kMostShownAlerts = 64;
std::vector<AlertRecord> shownAlerts();
void clearShownAlerts();
// Alerts on screen, oldest first.
size_t visibleAlertCount();
// Alerts on screen that no window holds, oldest first, laid out over the
// screen's bounds: a host that composites the screen draws them last.
std::vector<UIAlertView*> windowlessAlerts();
// Presses a button of the newest alert on screen; false when there is none.
bool pressAlertButton(int buttonIndex);
// Takes every alert off the screen unanswered, newest first (as when the
// process goes away): delegates hear of the dismissal by the cancel
// button's index, and of no button press.
void dismissVisibleAlerts();
}  // namespace sdk

#endif
