#include "UIKit/UIAlertView.h"

#include "Foundation/NSLog.h"

#include <algorithm>
#include <mutex>

namespace {
std::mutex g_mutex;
std::vector<sdk::AlertRecord> g_shown;
std::vector<UIAlertView*> g_visible;
}  // namespace

UIAlertView* UIAlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
    const char* title, const char* message, UIAlertViewDelegate* delegate, const char* cancelButtonTitle,
    const std::vector<std::string>& otherButtonTitles) {
    initWithFrame(CGRectZero);
    m_sTitle = title ? title : "";
    m_sMessage = message ? message : "";
    m_bHasTitle = title != nullptr;
    m_bHasMessage = message != nullptr;
    m_pDelegate = delegate;
    if (cancelButtonTitle) {
        m_nCancelButtonIndex = 0;
        m_buttons.push_back(cancelButtonTitle);
    }
    for (const std::string& b : otherButtonTitles) m_buttons.push_back(b);
    return this;
}

std::string UIAlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? m_buttons[static_cast<size_t>(index)] : std::string();
}

void UIAlertView::show() {
    if (m_bVisible) return;
    m_bVisible = true;
    retain();
    sdk::AlertRecord r;
    r.title = m_sTitle;
    r.message = m_sMessage;
    r.buttons = m_buttons;
    r.hasTitle = m_bHasTitle;
    r.hasMessage = m_bHasMessage;
    r.hasDelegate = m_pDelegate != nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_shown.push_back(r);
        g_visible.push_back(this);
    }
    std::string buttons;
    for (const std::string& b : m_buttons) buttons += (buttons.empty() ? "" : ", ") + b;
    NSLog("UIAlertView: \"%s\" \"%s\" [%s]", m_sTitle.c_str(), m_sMessage.c_str(), buttons.c_str());
}

void UIAlertView::dismissWithClickedButtonIndexAnimated(int buttonIndex, bool) {
    if (!m_bVisible) return;
    m_bVisible = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_visible.erase(std::remove(g_visible.begin(), g_visible.end(), this), g_visible.end());
    }
    if (m_pDelegate) m_pDelegate->alertViewDidDismissWithButtonIndex(this, buttonIndex);
    release();
}

namespace sdk {

std::vector<AlertRecord> shownAlerts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_shown;
}

void clearShownAlerts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shown.clear();
}

size_t visibleAlertCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_visible.size();
}

bool pressAlertButton(int buttonIndex) {
    UIAlertView* a;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_visible.empty()) return false;
        a = g_visible.back();
    }
    a->retain();
    if (a->delegate()) a->delegate()->alertViewClickedButtonAtIndex(a, buttonIndex);
    a->dismissWithClickedButtonIndexAnimated(buttonIndex, true);
    a->release();
    return true;
}

void dismissVisibleAlerts() {
    for (;;) {
        UIAlertView* a;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_visible.empty()) return;
            a = g_visible.back();
        }
        a->dismissWithClickedButtonIndexAnimated(a->cancelButtonIndex(), false);
    }
}

}  // namespace sdk
