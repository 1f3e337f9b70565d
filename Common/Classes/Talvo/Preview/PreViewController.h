#ifndef TALVO_PREVIEW_PREVIEWCONTROLLER_H
#define TALVO_PREVIEW_PREVIEWCONTROLLER_H

#include "UIKit/UIAlertView.h"
#include "UIKit/UIViewController.h"

#include <atomic>
#include <functional>
#include <string>

class NSNotification;
class UIButton;
class UIControl;

namespace talvopapers {

// The live preview page: a downloaded package plays full screen in the
// application's engine behind a cancel and a confirm button. Confirming
// sets it as the wallpaper through the shared preferences and the
// change-wallpaper message when the plug-in's wallpaper is on screen;
// otherwise an alert leads to the guide or to the Settings application.
// A package that cannot run says so, and its confirm button is off; so
// does one whose set-up failed (a script error during its start), with
// the failure's line, as the home screen would not play it as meant.
class PreViewController : public UIViewController, public UIAlertViewDelegate {
public:
    static constexpr int kPreviewTag = 301;
    static constexpr int kLoadingHUDTag = 302;
    static constexpr int kNotRunnableTag = 303;

    PreViewController();
    ~PreViewController() override;

    const std::string& wallpaperID() const { return m_sWallpaperID; }
    void setWallpaperID(const std::string& id) { m_sWallpaperID = id; }
    // Whether the package previewed last started and its set-up reported
    // no failure (false before): whether it can be set.
    bool isRunnable() const { return m_bRunnable; }
    // The failure its set-up reported ("" when none, or when it did not
    // start at all).
    const std::string& setUpProblem() const { return m_sSetUpProblem; }
    UIButton* cancelButton() const { return m_pCancel; }
    UIButton* confirmButton() const { return m_pConfirm; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initPreviewWallpaper();
    void appStatusChange(const NSNotification& notification);
    void cancelBtnClicked(UIControl* sender);
    void okBtnClicked(UIControl* sender);
    void handleWallpaperNotRunning();
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    void notiWallpaperChanged();
    void goToPreferences();
    void goToGuide();

    // The guide page is another part of the application's; unset, the
    // alert's guide button is logged and does nothing.
    static void setGuidePageMaker(std::function<UIViewController*()> maker);
    // Set-wallpaper work steps that have not finished their completion
    // (a program waits on them before it looks at the result).
    static int settingInFlight() { return s_settingInFlight.load(); }

    const char* className() const override { return "PreViewController"; }

private:
    void showNotRunnable(const std::string& problem);
    void settingFinished(UIView* hud, bool started);

    std::string m_sWallpaperID;
    std::string m_sSetUpProblem;
    bool m_bRunnable = false;
    UIButton* m_pCancel = nullptr;
    UIButton* m_pConfirm = nullptr;
    static std::atomic<int> s_settingInFlight;
};

}  // namespace talvopapers

#endif
