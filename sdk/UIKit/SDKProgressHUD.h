#ifndef SDK_UIKIT_SDKPROGRESSHUD_H
#define SDK_UIKIT_SDKPROGRESSHUD_H

#include "UIKit/UIView.h"

#include <string>
#include <vector>

// The progress overlay: covers a view (optionally dimming it) with a dark
// rounded box holding a spinner and an optional text, and swallows the
// touches that land on it.
class SDKProgressHUD : public UIView {
public:
    SDKProgressHUD* initWithView(UIView* view);
    bool dimBackground() const { return m_bDim; }
    void setDimBackground(bool d) { m_bDim = d; }
    const std::string& labelText() const { return m_sLabel; }
    void setLabelText(const std::string& t) { m_sLabel = t; }
    bool removeFromSuperViewOnHide() const { return m_bRemoveOnHide; }
    void setRemoveFromSuperViewOnHide(bool r) { m_bRemoveOnHide = r; }
    // Fades in (or appears) / out over 0.3 s.
    void show(bool animated);
    void hide(bool animated);
    std::string displayedText() const override { return m_sLabel; }
    const char* className() const override { return "SDKProgressHUD"; }

private:
    bool m_bDim = false;
    bool m_bRemoveOnHide = true;
    std::string m_sLabel;
};

// The toast: a short message box shown over a view for a while.
class SDKToastView : public UIView {
public:
    const std::string& title() const { return m_sTitle; }
    const std::string& message() const { return m_sMessage; }
    void setTexts(const std::string& title, const std::string& message);
    std::string displayedText() const override;
    const char* className() const override { return "SDKToastView"; }

private:
    std::string m_sTitle, m_sMessage;
};

namespace sdk {
// Shows a toast on the view at position "top", "center" or "bottom" for
// duration seconds of the clock (then it fades out), and records it.
SDKToastView* makeToast(UIView* view, const std::string& message, double duration, const std::string& position,
                        const std::string& title);
// The height in points of a toast's title and message inside a box of the
// width (10 points of margin each side), the gap between them included.
double toastTextHeight(const std::string& title, const std::string& message, double width);
struct ToastRecord {
    std::string title, message, position;
    double duration = 0;
};
std::vector<ToastRecord> shownToasts();
void clearShownToasts();
}  // namespace sdk

#endif
