/*
 * Decides what a tap on a grid item leads to. installLivePreview sets the engine's flavour, lets
 * the crash guard set packages aside, and then gives the grid its handler. For each tap the
 * handler asks the guard: an ordinary package has its page pushed at once, while one set aside
 * goes to an alert, and its second button leads to the same push.
 */
#include "LivePreview.h"

#include "PreViewController.h"

#include "ThumbnailViewController.h"

#include "PackageCrashGuard.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationController.h"
#include "platform/CCPlatformMacros.h"

#include <string>

namespace talvopapers {

namespace {

void openPreview(ThumbnailViewController* page, const std::string& wallpaperID) {
    UINavigationController* nav = page->navigationController();
    // Without a navigation controller there is nothing to push onto, and the tap has no effect.
    if (!nav) return;
    PreViewController* preview = new PreViewController();
    preview->init();
    preview->setWallpaperID(wallpaperID);
    nav->pushViewControllerAnimated(preview, true);
    // The navigation controller retains what it shows, so giving up the reference from new lets
    // the page be freed once it is popped.
    preview->release();
}

// The question asked for a package that took the application down while
// it was previewed: its preview opens only when the user says so.
class PreviewAgainQuestion : public UIAlertViewDelegate {
public:
    void ask(ThumbnailViewController* page, const std::string& wallpaperID) {
        m_page = page;
        m_id = wallpaperID;
        UIAlertView* alert = new UIAlertView();
        alert->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            NSLocalizedString("ToastTitle").c_str(), NSLocalizedString("dMessagePreviewWentDown").c_str(), this,
            NSLocalizedString("dTitleCancelBtn").c_str(), {NSLocalizedString("BtnTitleDetailPreview")});
        alert->show();
        alert->release();
    }
    void alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex) override {
        // Index 0 is the cancel button and 1 the only other one; any other answer returns before
        // the guard is told.
        if (buttonIndex != 1 || m_id.empty()) return;
        PackageCrashGuard::chosenAgain(m_id);
        openPreview(m_page, m_id);
    }

private:
    // Not retained, so the page has to live until the alert is answered.
    ThumbnailViewController* m_page = nullptr;
    std::string m_id;
};

PreviewAgainQuestion& previewAgainQuestion() {
    // Static because the alert calls its delegate long after ask() has returned. A further ask()
    // overwrites the page and id of the one before.
    static PreviewAgainQuestion question;
    return question;
}

}  // namespace

void installLivePreview(ThumbnailViewController* grid) {
    talvo2d::setPluginFlavour(false);
    // A package the application was previewing when it last went down (a
    // crash, a signal, its memory bound) is named, and set aside.
    PackageCrashGuard::enableForPreview();
    std::string justNow;
    PackageCrashGuard::setAsideAtStart(&justNow);
    if (!justNow.empty())
        NSLog(
            "TalvoPapers: package %s was previewed when the application went down; it is not previewed again "
            "until asked for",
            justNow.c_str());
    grid->openPreviewPage = [](ThumbnailViewController* page, const std::string& wallpaperID) {
        if (PackageCrashGuard::isSetAside(wallpaperID)) {
            NSLog(
                "TalvoPapers: package %s took the application down when it was last previewed; asking before "
                "its preview",
                wallpaperID.c_str());
            previewAgainQuestion().ask(page, wallpaperID);
            return;
        }
        openPreview(page, wallpaperID);
    };
}

}  // namespace talvopapers
