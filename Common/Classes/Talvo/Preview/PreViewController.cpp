/*
 * Runs the life of one preview page, from starting the package to setting it as the wallpaper. The
 * preview view is made each time the page appears and removed when it disappears; its start
 * decides m_bRunnable, which the confirm button and okBtnClicked obey. Confirming either queues a
 * background step that stores the id and asks the running wallpaper to change, with
 * settingFinished reporting on the main thread, or shows an alert that leads to the guide or to
 * Settings. The loading HUD, the preview and the failure note are not kept in members but found
 * again by their tags.
 */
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
#include "Foundation/PackageProblems.h"
#include "SpringBoardServices/SpringBoardServices.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

#include <dlfcn.h>
#include <string>
#include <vector>

namespace talvopapers {

// Raised before a step is queued and lowered at the end of settingFinished, so it counts steps
// across all pages.
std::atomic<int> PreViewController::s_settingInFlight{0};

namespace {

// Empty until setGuidePageMaker is called, and goToGuide tests it first. The maker hands over a
// reference that goToGuide releases after the push.
std::function<UIViewController*()> g_guidePageMaker;

// The set-wallpaper work step, run on the page's background queue.
class WorkStep : public NSOperation {
public:
    explicit WorkStep(std::function<void()> work) : m_work(std::move(work)) {}
    void main() override { m_work(); }

private:
    std::function<void()> m_work;
};

// One queue shared by all pages, made on first use and never released, so a step does not depend
// on the page for its queue.
NSOperationQueue* settingQueue() {
    static NSOperationQueue* queue = new NSOperationQueue();
    return queue;
}

// A problem as one line for the screen, as the home screen's last line
// says it: its first line, with a short rest (a binding's argument list)
// joined on; a long rest (a traceback) is the log's.
std::string problemLine(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    // With <= an empty text or one ending in a newline gets a last empty part, which is then
    // dropped. For "ab\n" the starts are 0 and 3; the next, 4, is past the size of 3 and ends the
    // loop.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(from, end - from);
        const size_t first = part.find_first_not_of(" \t\r");
        const size_t last = part.find_last_not_of(" \t\r");
        // Parts are trimmed, and blank ones are left out, so parts.front() is the first line with
        // any content.
        if (first != std::string::npos) parts.push_back(part.substr(first, last - first + 1));
        from = end + 1;
    }
    if (parts.empty()) return "";
    std::string rest;
    for (size_t i = 1; i < parts.size(); ++i) rest += (rest.empty() ? "" : " ") + parts[i];
    const size_t kShortRest = 160;
    // For example "a:3: bad\n  (x, y)" becomes "a:3: bad (x, y)". A joined rest of 160 characters
    // is still added; with 161 only the first line is returned.
    return rest.empty() || rest.size() > kShortRest ? parts.front() : parts.front() + " " + rest;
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

// The observers' handler captures this, so it must be unregistered before the page's memory goes.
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
    // Cancel covers 0 to 159 and confirm 161 to 320, which leaves a gap of 2 points in a bar 320
    // wide.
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
    // The superview holds the HUD from here on; initPreviewWallpaper finds it by its tag and
    // removes it.
    hud->release();

    auto onStatus = [this](const NSNotification& n) { appStatusChange(n); };
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, onStatus, NotiNameAppEnterBackground, nullptr);
    center->addObserverSelectorNameObject(this, onStatus, NotiNameAppEnterForeground, nullptr);
}

void PreViewController::viewWillAppear(bool animated) {
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(true, animated);
}

// The start runs synchronously on the main thread, so it waits until the page and its HUD are up.
// Coming back from a pushed page, such as the guide, appears again and starts the package anew,
// since viewWillDisappear removed the earlier preview.
void PreViewController::viewDidAppear(bool) { initPreviewWallpaper(); }

void PreViewController::viewWillDisappear(bool animated) {
    // Removing the preview view frees it, and with it its engine.
    if (UIView* preview = view()->viewWithTag(kPreviewTag)) preview->removeFromSuperview();
    // Without this a note from the last start would still be found by its tag at the next one, and
    // showNotRunnable would keep the old text.
    if (UIView* note = view()->viewWithTag(kNotRunnableTag)) note->removeFromSuperview();
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, animated);
}

void PreViewController::initPreviewWallpaper() {
    UIView* v = view();
    PreTalvoWallpaper* preview = new PreTalvoWallpaper();
    preview->initWithFrame(v->bounds());
    // Index 0 puts the preview beneath the buttons and the HUD, which viewDidLoad added earlier.
    v->insertSubviewAtIndex(preview, 0);
    preview->setTag(kPreviewTag);
    // The page's view now owns the preview, which keeps the pointer valid for the lines below.
    preview->release();
    NSLog("PreViewController: previewing wallpaper %s", m_sWallpaperID.c_str());
    const bool started = preview->showWallpaperWithID(m_sWallpaperID);
    // A start whose set-up failed may still show a part (its background):
    // it is not what the home screen would play, and is not set.
    m_sSetUpProblem = started ? preview->setUpProblem() : "";
    // There are three outcomes: a package that did not start is not runnable and has an empty
    // problem, one that started with a problem is not runnable and keeps its text, and one that
    // started without any can be confirmed.
    m_bRunnable = started && m_sSetUpProblem.empty();
    if (!m_bRunnable) showNotRunnable(m_sSetUpProblem);
    m_pConfirm->setEnabled(m_bRunnable);
    m_pConfirm->setTitleColorForState(m_bRunnable ? UIColor::whiteColor() : UIColor::grayColor(),
                                      UIControlStateNormal);
    // Added once in viewDidLoad, so on later appearances there is no HUD to find.
    if (UIView* hud = v->viewWithTag(kLoadingHUDTag)) hud->removeFromSuperview();
}

// A package that cannot run would otherwise leave a blank page whose
// confirm button sets a wallpaper the home screen cannot show either; one
// whose set-up failed would show a part of itself as if it were whole.
// The latter's note says the failure's line (file, line and cause) over
// whatever it still draws.
void PreViewController::showNotRunnable(const std::string& problem) {
    const std::string line = problemLine(sdk::package::inAuthorWords(problem));
    if (line.empty())
        NSLog("PreViewController: wallpaper %s cannot run; it cannot be set", m_sWallpaperID.c_str());
    else
        NSLog("PreViewController: wallpaper %s does not play as meant: %s; it cannot be set", m_sWallpaperID.c_str(),
              line.c_str());
    UIView* v = view();
    if (v->viewWithTag(kNotRunnableTag)) return;
    UILabel* note = new UILabel();
    const CGFloat height = line.empty() ? 80 : 200;
    // Centred on the page: in a view 480 high the 200-point note starts at 240 - 100 = 140, with
    // 20 points free on either side.
    note->initWithFrame(CGRectMake(20, v->bounds().size.height / 2 - height / 2, v->bounds().size.width - 40, height));
    if (line.empty()) {
        note->setText(NSLocalizedString("dMessagePreviewCannotRun"));
    } else {
        note->setText(NSLocalizedString("dMessagePreviewSetUpFailed") + "\n\n" + line);
        note->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.6));
    }
    note->setTextColor(UIColor::whiteColor());
    note->setTextAlignment(NSTextAlignmentCenter);
    // Zero means no limit on lines, so a long failure line wraps instead of being cut after the
    // first.
    note->setNumberOfLines(0);
    note->setTag(kNotRunnableTag);
    v->addSubview(note);
    note->release();
}

void PreViewController::appStatusChange(const NSNotification& notification) {
    auto* preview = dynamic_cast<PreTalvoWallpaper*>(view()->viewWithTag(kPreviewTag));
    // The cast gives null when no view has the tag, which is the case before the first appearance
    // and after the page disappears.
    if (!preview) return;
    // Both observed notifications end here: entering the background stops the animation, and the
    // other one resumes it.
    preview->setAnimating(notification.name() != NotiNameAppEnterBackground);
}

void PreViewController::cancelBtnClicked(UIControl*) {
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PreViewController::okBtnClicked(UIControl*) {
    // Checked here as well as on the button, because this method is public and can be called
    // without a tap.
    if (!m_bRunnable) {
        if (m_sSetUpProblem.empty())
            NSLog("PreViewController: wallpaper %s cannot run; not set", m_sWallpaperID.c_str());
        else
            NSLog("PreViewController: wallpaper %s does not play as meant; not set", m_sWallpaperID.c_str());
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
    // Button indices follow the order of the titles: 0 cancels and does nothing, 1 opens the
    // guide, 2 stores the id and opens Settings. Settings is opened only if the id could be
    // stored; no change message is sent on this path.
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
    // A copy for the background step, which therefore does not read m_sWallpaperID while the main
    // thread may change it.
    const std::string id = m_sWallpaperID;
    WorkStep* step = new WorkStep([this, hud, id] {
        bool started = false;
        // The id is stored first and the change asked for only if that worked; otherwise started
        // stays false and the failure toast is shown.
        if (TalvoUtils::setCurrentWallpaper(id)) started = TalvoWallpaperNotification::sharedInstance()->changeWallpaperWithID(id);
        // Views may be touched only on the main thread, so the result is carried back to its run
        // loop.
        NSRunLoop::mainRunLoop()->performBlock([this, hud, started] { settingFinished(hud, started); });
    });
    settingQueue()->addOperation(step);
    step->release();
}

void PreViewController::settingFinished(UIView* hud, bool started) {
    if (auto* progress = dynamic_cast<SDKProgressHUD*>(hud)) {
        // The HUD is taken out and released just below, so the hide must not also remove it when
        // its animation ends.
        progress->setRemoveFromSuperViewOnHide(false);
        progress->hide(true);
    }
    hud->removeFromSuperview();
    hud->release();
    UINavigationController* nav = navigationController();
    // The toast goes on the navigation controller's view when there is one, as that view stays
    // when the page is popped.
    UIView* host = nav ? nav->view() : view();
    // Success is said only when the plug-in answered that the package
    // started; the preferences hold the id either way.
    if (started)
        sdk::makeToast(host, NSLocalizedString("dHudSuccess"), 0.5, "center", "");
    else
        sdk::makeToast(host, NSLocalizedString("dHudSetFailed"), 2.0, "center", "");
    if (nav) nav->popViewControllerAnimated(true);
    // Lowered after the toast and the pop, so a reader that sees 0 finds both already requested.
    --s_settingInFlight;
    // Balances the retain in notiWallpaperChanged. It may free the page, so it has to be the last
    // step.
    release();
}

void PreViewController::goToPreferences() {
    // The library is looked up and opened at run time, so where it cannot be found or loaded the
    // page only logs and stays as it is.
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
    // Reached whether or not the function was found, to balance the dlopen.
    dlclose(framework);
}

void PreViewController::goToGuide() {
    UINavigationController* nav = navigationController();
    if (!g_guidePageMaker || !nav) {
        NSLog("PreViewController: no guide page here");
        return;
    }
    UIViewController* guide = g_guidePageMaker();
    // The maker may return null, and then no page is pushed.
    if (!guide) return;
    nav->pushViewControllerAnimated(guide, true);
    guide->release();
}

}  // namespace talvopapers
