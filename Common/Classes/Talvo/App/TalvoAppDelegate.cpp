/*
 * Starts the application and answers its system events. Launch sets up analytics, the post session
 * and the share client, then builds the window: the grid in a navigation controller, with the
 * category drawer beneath it in a sliding controller. Later, incoming URLs either raise the
 * restart alert or go to the share client, background and foreground changes are passed on as
 * notifications, and termination saves the store. A file-level pointer lets other code reach the
 * delegate.
 */
#include "TalvoAppDelegate.h"

#include "CategoryViewController.h"
#include "DetailViewController.h"
#include "TalvoAppServices.h"
#include "ThumbnailViewController.h"

#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoPostUtils.h"
#include "TalvoUtils.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "UIKit/SDKSlidingViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <strings.h>

namespace talvopapers {

const char* const NotiNameAppEnterBackground = "AppEnterBackground";
const char* const NotiNameAppEnterForeground = "AppEnterForeground";
const char* const AppURLScheme = "talvopapers";
const char* const AppURLRespring = "respring";

namespace {
// Not an owning reference: the constructor sets it and the destructor clears it.
TalvoAppDelegate* s_delegate = nullptr;

}  // namespace

TalvoAppDelegate::TalvoAppDelegate() { s_delegate = this; }

TalvoAppDelegate::~TalvoAppDelegate() {
    // Cleared only if it still points here; a delegate built later would have replaced it and must
    // stay reachable.
    if (s_delegate == this) s_delegate = nullptr;
    sdkRelease(m_pSliding);
    sdkRelease(m_pWindow);
}

// Null before a delegate is built and after it is destroyed, so callers have to check, as the
// feedback page does before its toast.
TalvoAppDelegate* TalvoAppDelegate::appDelegate() { return s_delegate; }

bool TalvoAppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication*, const NSDictionary&) {
    m_pWindow = new UIWindow();
    m_pWindow->initWithFrame(UIScreen::mainScreen()->bounds());

    // Usage analytics (a local stand-in; the key is the settings file's).
    TalvoAnalytics* analytics = TalvoAnalytics::sharedInstance();
    analytics->setCrashReportEnabled(true);
    analytics->setAppVersion(AppVersion);
    analytics->startWithAppkey(catalogue_settings::value(AnalyticsApiKey));

    TalvoUtils::checkFirstRun();
    TalvoPostUtils* session = TalvoPostUtils::sharedInstance();
    session->setGridPage(ThumbnailViewController::sharedInstance());
    session->startNetworkMonitor();

    TalvoShareClient* share = TalvoShareClient::sharedInstance();
    share->setAppKey(catalogue_settings::value(ShareAppKey));
    share->setWeChat(catalogue_settings::value(WeChatAppKey), catalogue_settings::value(WeChatAppSecret),
                     catalogue_settings::value(ShareRedirectURL));

    // The pages: the grid in a navigation controller over the drawer.
    ThumbnailViewController* grid = ThumbnailViewController::sharedInstance();
    // The grid reaches the detail page through this hook. The detail page's header already
    // includes the grid's, so a direct include the other way would be circular.
    grid->openDetailPage = DetailViewController::openFromGrid;
    UINavigationController* nav = new UINavigationController();
    nav->initWithRootViewController(grid);
    UICollectionViewFlowLayout* drawerLayout = new UICollectionViewFlowLayout();
    drawerLayout->setItemSize(CGSizeMake(80, 80));
    drawerLayout->setMinimumInteritemSpacing(0);
    drawerLayout->setMinimumLineSpacing(1);
    CategoryViewController* drawer = new CategoryViewController();
    drawer->initWithCollectionViewLayout(drawerLayout);
    drawerLayout->release();
    m_pSliding = SDKSlidingViewController::slidingWithTopViewController(nav);
    // Kept in a member and released in the destructor, so it needs a reference of its own.
    m_pSliding->retain();
    m_pSliding->setUnderLeftViewController(drawer);
    m_pSliding->setAnchorRightPeekAmount(100);
    m_pSliding->setTopViewAnchoredGesture(SDKSlidingAnchoredGesturePanning | SDKSlidingAnchoredGestureTapping);
    // The drawer's pan gesture sits on the grid's own view, not on the navigation controller's, so
    // pages pushed over the grid do not get it. Asking for view() here also loads the grid's view
    // during launch.
    grid->view()->addGestureRecognizer(m_pSliding->panGesture());
    sdk::traceLog("slideVC %s", m_pSliding->description().c_str());
    // The sliding controller has taken both pages by now, so the references from new are given
    // back.
    nav->release();
    drawer->release();

    // The root controller is set before the window is shown, so the first display already has the
    // pages.
    m_pWindow->setRootViewController(m_pSliding);
    m_pWindow->setBackgroundColor(UIColor::whiteColor());
    m_pWindow->makeKeyAndVisible();
    return true;
}

bool TalvoAppDelegate::handleURL(NSURL* url) {
    // Only the application's own scheme (schemes ignore case); the host is
    // compared exactly.
    if (url && strcasecmp(url->scheme().c_str(), AppURLScheme) == 0 && url->host() == AppURLRespring) {
        UIAlertView* alert = new UIAlertView();
        alert->initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            localized("dMessageTitle").c_str(), localized("dMessageFirstSet").c_str(), this,
            localized("dMessageFirstSetOKBtnTitle").c_str(), {});
        // Showing the alert restarts nothing; that waits for the button, which calls
        // alertViewClickedButtonAtIndex on this delegate.
        alert->show();
        alert->release();
        return true;
    }
    return TalvoShareClient::sharedInstance()->handleOpenURL(url);
}

// Both system entry points for URLs end in handleURL, so they behave alike; the source application
// is ignored.
bool TalvoAppDelegate::applicationOpenURLSourceApplicationAnnotation(UIApplication*, NSURL* url, const std::string&) {
    return handleURL(url);
}

bool TalvoAppDelegate::applicationHandleOpenURL(UIApplication*, NSURL* url) {
    sdk::traceLog("==================== handleOpenURL");
    return handleURL(url);
}

// The index is ignored because the alert raised in handleURL has a single button. The restart is
// requested only if wallpaperAfterFirstSet() returns true.
void TalvoAppDelegate::alertViewClickedButtonAtIndex(UIAlertView*, int) {
    // The home screen restarts through its own messaging socket; nothing
    // here runs a command.
    if (TalvoUtils::wallpaperAfterFirstSet()) requestHomeScreenRestart();
}

void TalvoAppDelegate::applicationDidEnterBackground(UIApplication*) {
    // Posted with a null object, so observers tell this event apart by its name alone.
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(NotiNameAppEnterBackground, nullptr);
}

void TalvoAppDelegate::applicationWillEnterForeground(UIApplication*) {
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(NotiNameAppEnterForeground, nullptr);
}

void TalvoAppDelegate::applicationDidBecomeActive(UIApplication*) {
    TalvoShareClient::sharedInstance()->applicationDidBecomeActive();
}

// The result is ignored, as the process is ending and no retry could follow.
void TalvoAppDelegate::applicationWillTerminate(UIApplication*) { saveContext(); }

std::string TalvoAppDelegate::applicationDocumentsDirectory() const { return TalvoUtils::documentPath(); }

int TalvoAppDelegate::managedObjectModel() const { return TalvoCoreData::schemaVersion(); }

std::string TalvoAppDelegate::persistentStoreCoordinator() const { return managedObjectContext()->storePath(); }

TalvoStoreContext* TalvoAppDelegate::managedObjectContext() const { return TalvoCoreData::getAppContext(); }

// Returns true when there was nothing to save; otherwise the result is that of the store's save().
bool TalvoAppDelegate::saveContext() {
    TalvoStoreContext* context = managedObjectContext();
    // Each batch is committed as it is written: a save only finishes one
    // left open. A store that cannot be saved is logged; the process goes
    // on (the store is a cache of the server's catalogue).
    if (!context->hasChanges()) return true;
    return context->save();
}

}  // namespace talvopapers
