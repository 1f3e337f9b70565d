#include "PreViewController.h"

#include "PreTalvoWallpaper.h"

#include "TalvoAppDelegate.h"

#include "TalvoConstants.h"
#include "TalvoUtils.h"
#include "TalvoWallpaperNotification.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "SpringBoardServices/SpringBoardServices.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

#include <dlfcn.h>

namespace talvopapers {

std::atomic<int> PreViewController::s_settingInFlight{0};

namespace {

std::function<UIViewController*()> g_guidePageMaker;

// The set-wallpaper work step, run on the page's background queue.
class WorkStep : public NSOperation {
public:
    explicit WorkStep(std::function<void()> work) : m_work(std::move(work)) {}
    void main() override { m_work(); }

private:
    std::function<void()> m_work;
};

NSOperationQueue* settingQueue() {
    static NSOperationQueue* queue = new NSOperationQueue();
    return queue;
}

// The buttons stand over the playing wallpaper, dark or bright: light
// titles on a dark translucent bar read over any of them.
UIButton* makeBarButton(const std::string& title) {
    UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setTitleForState(title, UIControlStateNormal);
    b->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    b->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.6));
    return b;
}

}  // namespace

PreViewController::PreViewController() = default;

PreViewController::~PreViewController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void PreViewController::setGuidePageMaker(std::function<UIViewController*()> maker) {
    g_guidePageMaker = std::move(maker);
}

void PreViewController::viewDidLoad() {
    UIView* v = view();
    v->setBackgroundColor(UIColor::whiteColor());
    const CGFloat height = v->bounds().size.height;

    m_pCancel = makeBarButton(NSLocalizedString("BtnTitlePreivewBack"));
    m_pCancel->setFrame(CGRectMake(0, height - 44, 320, 44));
    m_pCancel->addTargetActionForControlEvents(this, [this](UIControl* c) { cancelBtnClicked(c); },
                                               UIControlEventTouchUpInside);
    v->addSubview(m_pCancel);
    m_pCancel->setFrame(CGRectMake(0, height - 44, 159, 44));

    m_pConfirm = makeBarButton(NSLocalizedString("BtnTitlePreivewOK"));
    m_pConfirm->setFrame(CGRectMake(161, height - 44, 159, 44));
    m_pConfirm->addTargetActionForControlEvents(this, [this](UIControl* c) { okBtnClicked(c); },
                                                UIControlEventTouchUpInside);
    v->addSubview(m_pConfirm);

    SDKProgressHUD* hud = new SDKProgressHUD();
    hud->initWithView(v);
    hud->setLabelText(NSLocalizedString("HudLoading"));
    hud->setDimBackground(true);
    hud->setTag(kLoadingHUDTag);
    v->addSubview(hud);
    hud->show(true);
    hud->release();

    auto onStatus = [this](const NSNotification& n) { appStatusChange(n); };
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, onStatus, NotiNameAppEnterBackground, nullptr);
    center->addObserverSelectorNameObject(this, onStatus, NotiNameAppEnterForeground, nullptr);
}

void PreViewController::viewWillAppear(bool animated) {
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(true, animated);
}

void PreViewController::viewDidAppear(bool) { initPreviewWallpaper(); }

void PreViewController::viewWillDisappear(bool animated) {
    // Removing the preview view frees it, and with it its engine.
    if (UIView* preview = view()->viewWithTag(kPreviewTag)) preview->removeFromSuperview();
    if (UIView* note = view()->viewWithTag(kNotRunnableTag)) note->removeFromSuperview();
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, animated);
}

void PreViewController::initPreviewWallpaper() {
    UIView* v = view();
    PreTalvoWallpaper* preview = new PreTalvoWallpaper();
    preview->initWithFrame(v->bounds());
    v->insertSubviewAtIndex(preview, 0);
    preview->setTag(kPreviewTag);
    preview->release();
    m_bRunnable = preview->showWallpaperWithID(m_sWallpaperID);
    if (!m_bRunnable) showNotRunnable();
    m_pConfirm->setEnabled(m_bRunnable);
    m_pConfirm->setTitleColorForState(m_bRunnable ? UIColor::whiteColor() : UIColor::grayColor(),
                                      UIControlStateNormal);
    if (UIView* hud = v->viewWithTag(kLoadingHUDTag)) hud->removeFromSuperview();
}

// A package that cannot run would otherwise leave a blank page whose
// confirm button sets a wallpaper the home screen cannot show either.
void PreViewController::showNotRunnable() {
    NSLog("PreViewController: wallpaper %s cannot run; it cannot be set", m_sWallpaperID.c_str());
    UIView* v = view();
    if (v->viewWithTag(kNotRunnableTag)) return;
    UILabel* note = new UILabel();
    note->initWithFrame(CGRectMake(20, v->bounds().size.height / 2 - 40, v->bounds().size.width - 40, 80));
    note->setText(NSLocalizedString("dMessagePreviewCannotRun"));
    note->setTextColor(UIColor::whiteColor());
    note->setTextAlignment(NSTextAlignmentCenter);
    note->setNumberOfLines(0);
    note->setTag(kNotRunnableTag);
    v->addSubview(note);
    note->release();
}

void PreViewController::appStatusChange(const NSNotification& notification) {
    auto* preview = dynamic_cast<PreTalvoWallpaper*>(view()->viewWithTag(kPreviewTag));
    if (!preview) return;
    preview->setAnimating(notification.name() != NotiNameAppEnterBackground);
}

void PreViewController::cancelBtnClicked(UIControl*) {
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PreViewController::okBtnClicked(UIControl*) {
    if (!m_bRunnable) {
        NSLog("PreViewController: wallpaper %s cannot run; not set", m_sWallpaperID.c_str());
        return;
    }
    if (TalvoUtils::sharedPreferences()->boolForKey(dSettingsKeyIsWallpaperRunning))
        notiWallpaperChanged();
    else
        handleWallpaperNotRunning();
}

void PreViewController::handleWallpaperNotRunning() {
    UIAlertView* alert = new UIAlertView();
    alert->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        NSLocalizedString("ToastTitle").c_str(), NSLocalizedString("dMessageNotRunning").c_str(), this,
        NSLocalizedString("dTitleCancelBtn").c_str(),
        {NSLocalizedString("dMessageNotRunningHelpBtnTitle"), NSLocalizedString("dMessageNotRunningSetBtnTitle")});
    alert->show();
    alert->release();
}

void PreViewController::alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    if (buttonIndex == 2) {
        if (TalvoUtils::setCurrentWallpaper(m_sWallpaperID)) goToPreferences();
    } else if (buttonIndex == 1) {
        goToGuide();
    }
}

void PreViewController::notiWallpaperChanged() {
    if (m_sWallpaperID.empty()) {
        NSLog("PreViewController: no wallpaper id; nothing is set");
        return;
    }
    UINavigationController* nav = navigationController();
    UIView* host = nav ? nav->view() : view();
    SDKProgressHUD* hud = new SDKProgressHUD();
    hud->initWithView(host);
    hud->setLabelText(NSLocalizedString("dHudSettingMessage"));
    hud->setDimBackground(true);
    host->addSubview(hud);
    hud->show(true);
    // The work and completion steps hold the page and the HUD until the
    // completion has run on the main thread.
    retain();
    ++s_settingInFlight;
    const std::string id = m_sWallpaperID;
    WorkStep* step = new WorkStep([this, hud, id] {
        bool started = false;
        if (TalvoUtils::setCurrentWallpaper(id)) started = TalvoWallpaperNotification::sharedInstance()->changeWallpaperWithID(id);
        NSRunLoop::mainRunLoop()->performBlock([this, hud, started] { settingFinished(hud, started); });
    });
    settingQueue()->addOperation(step);
    step->release();
}

void PreViewController::settingFinished(UIView* hud, bool started) {
    if (auto* progress = dynamic_cast<SDKProgressHUD*>(hud)) {
        progress->setRemoveFromSuperViewOnHide(false);
        progress->hide(true);
    }
    hud->removeFromSuperview();
    hud->release();
    UINavigationController* nav = navigationController();
    UIView* host = nav ? nav->view() : view();
    // Success is said only when the plug-in answered that the package
    // started; the preferences hold the id either way.
    if (started)
        sdk::makeToast(host, NSLocalizedString("dHudSuccess"), 0.5, "center", "");
    else
        sdk::makeToast(host, NSLocalizedString("dHudSetFailed"), 2.0, "center", "");
    if (nav) nav->popViewControllerAnimated(true);
    --s_settingInFlight;
    release();
}

void PreViewController::goToPreferences() {
    const std::string library = sdk::privateFrameworkLibrary(sdk::kSpringBoardServicesPath);
    void* framework = library.empty() ? nullptr : dlopen(library.c_str(), RTLD_LAZY);
    if (!framework) {
        NSLog("PreViewController: SpringBoardServices cannot be loaded; Settings not launched");
        return;
    }
    typedef int (*LaunchFunction)(const char* identifier, bool suspended);
    auto launch = reinterpret_cast<LaunchFunction>(dlsym(framework, "SBSLaunchApplicationWithIdentifier"));
    if (launch)
        launch("com.apple.Preferences", false);
    else
        NSLog("PreViewController: SBSLaunchApplicationWithIdentifier not found; Settings not launched");
    dlclose(framework);
}

void PreViewController::goToGuide() {
    UINavigationController* nav = navigationController();
    if (!g_guidePageMaker || !nav) {
        NSLog("PreViewController: no guide page here");
        return;
    }
    UIViewController* guide = g_guidePageMaker();
    if (!guide) return;
    nav->pushViewControllerAnimated(guide, true);
    guide->release();
}

}  // namespace talvopapers
