#include "TalvoWallpaperView.h"
#include "Foundation/PackageContract.h"

#include "App2DDelegate.h"
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "PackageCrashGuard.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "Foundation/PropertyList.h"
#include "LuaBudget.h"
#include "platform/CCCommon.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/EAGLView.h"

#include <algorithm>
#include <vector>

using namespace talvo2d;

const char* const dAnalyticsAppVersion = "1.0.0";
const char* const dAnalyticsApiKey = "TalvoAnalyticsApiKey";

namespace {

App2DDelegate& engineAppDelegate() {
    static App2DDelegate delegate;
    return delegate;
}

// The package the home screen's start plays for the chosen one: the
// chosen package, unless it brought the home screen down before and was
// not chosen again since; then the default one (never set aside).
std::string packageToStart(const std::string& chosen) {
    PackageCrashGuard::enable();
    std::string justNow;
    const std::vector<std::string> aside = PackageCrashGuard::setAsideAtStart(&justNow);
    const auto says = [](const std::string& id) {
        return "TalvoWallpaper: package " + id +
               " was playing when the home screen went down; it is set aside until chosen again";
    };
    const bool chosenAside = std::find(aside.begin(), aside.end(), chosen) != aside.end();
    if (!justNow.empty() && justNow != chosen) CCLog("%s", says(justNow).c_str());
    if (!chosenAside) return chosen;
    CCLog("%s, and the default %s plays", says(chosen).c_str(), sdk::package::kDefaultPackageId);
    return sdk::package::kDefaultPackageId;
}

}  // namespace

NSArray TalvoWallpaperView::presetWallpaperOptions() {
    NSDictionary options;
    options["kSBUIMagicWallpaperThumbnailNameKey"] = NSValue("talvo-wallpaper");
    options[sdk::package::kMessageKeyWallpaperID] = NSValue("SBWallpaperSetting");
    return NSArray{NSValue(options)};
}

TalvoWallpaperView::TalvoWallpaperView() : EngineView("TalvoWallpaper"), _delegate(nullptr) {}

UIView* TalvoWallpaperView::initWithFrame(const CGRect& frame) {
    CCLogTrace("------------------------------------TalvoWallpaper::initWithFrame[begin][%p]", static_cast<void*>(this));
    App2DDelegate& app = engineAppDelegate();
    takeEngine();
    // A home screen that stops coming back to its frames, whatever holds
    // it (drawing, a stop, a system call), ends itself: its next start
    // then sets the package it worked on aside.
    talvo_lua::LuaBudget::watchFrameLoop(double(sdk::Settings::shared().wholeNumberForKey("talvo.frame_loop_limit_ms")) / 1000.0);
    CCDirectorCaller::setPassHook(&talvo_lua::LuaBudget::frameLoopReturned);
    if (UIView::initWithFrame(frame)) {
        addGLView();
        app.run();
        std::string current;
        const std::string* wallpaperId = nullptr;
        sdk::PlistValue prefs;
        if (sdk::readPropertyListFile(sdk::package::preferencesPath(), prefs, 1 << 20)) {
            const sdk::PlistValue* v = prefs.find(sdk::package::kPrefKeyCurrentWallpaperID);
            if (v && v->kind == sdk::PlistValue::Kind::String) {
                current = v->string;
                wallpaperId = &current;
            } else if (v && v->isNumber()) {
                current = v->numberText();
                wallpaperId = &current;
            }
        }
        // A package that was playing when the home screen went down is not
        // started by its starts again, whatever the saved choice says.
        const std::string chosen = wallpaperId ? *wallpaperId : sdk::package::kDefaultPackageId;
        const std::string shown = packageToStart(chosen);
        if (shown == chosen)
            showWallpaperWithID(wallpaperId);
        else if (!shown.empty())
            showWallpaperWithID(&shown);
        setTouchView(this);
    }
    CCLogTrace("------------------------------------TalvoWallpaper::initWithFrame[end]");
    return this;
}

TalvoWallpaperView::~TalvoWallpaperView() {
    CCLogTrace("---- TalvoWallpaper::dealloc[begin] %p", static_cast<void*>(this));
    if (ownsEngine()) destroyContext();
    CCLogTrace("---- TalvoWallpaper::dealloc[end]");
}

void TalvoWallpaperView::layoutSubviews() {
    CCLogTrace("---- TalvoWallpaper::layoutSubviews[begin]");
    UIView::layoutSubviews();
    CCLogTrace("--- -TalvoWallpaper::layoutSubviews[end]");
}

void TalvoWallpaperView::setWallpaperVariant(long) { CCLogTrace("TalvoWallpaper::setWallpaperVariant"); }

bool TalvoWallpaperView::showWallpaperWithID(const std::string* wallpaperId) {
    std::string id = wallpaperId ? *wallpaperId : sdk::package::kDefaultPackageId;
    if (!App2DDelegate::isWallpaperID(id)) {
        // Refused, and said so: the running wallpaper stays.
        CCLog("showWallpaperWithID: the id is not a number; refused");
        return false;
    }
    CCLogTrace("showWallpaperWithID %s begin", id.c_str());
    App2DDelegate* app = static_cast<App2DDelegate*>(CCApplication::sharedApplication());
    const std::string root = sdk::package::packagesRoot();
    const bool shown = app->runWallpaperWithID(id.c_str(), root.c_str());
    if (!shown && app->lastStartWasStopped() && id != sdk::package::kDefaultPackageId) {
        // The package was stopped while starting (over a budget, or it
        // ended itself): the home screen shows the default one instead.
        CCLog("showWallpaperWithID: package %s was stopped; showing %s", id.c_str(), sdk::package::kDefaultPackageId);
        app->runWallpaperWithID(sdk::package::kDefaultPackageId, root.c_str());
    } else if (!shown && app->lastStartWasMissing()) {
        // A package that is not installed leaves the screen as it was: the
        // last package that played goes on, or the default one starts.
        if (!app->playingId().empty()) {
            CCLog("showWallpaperWithID: package %s is missing; package %s plays on", id.c_str(),
                  app->playingId().c_str());
        } else if (id != sdk::package::kDefaultPackageId) {
            CCLog("showWallpaperWithID: package %s is missing; showing %s", id.c_str(), sdk::package::kDefaultPackageId);
            app->runWallpaperWithID(sdk::package::kDefaultPackageId, root.c_str());
        } else {
            CCLog("showWallpaperWithID: package %s is missing; nothing plays", id.c_str());
        }
    }
    CCLogTrace("showWallpaperWithID %s end", id.c_str());
    return shown;
}

void TalvoWallpaperView::destroyContext() {
    CCLogTrace("---- TalvoWallpaper::destroyContext[begin]");
    EngineView::destroyContext();
    stopServer();
    CCLogTrace("---- TalvoWallpaper::destroyContext[end]");
}

void TalvoWallpaperView::setAnimating(bool animating) {
    CCLogTrace("---- TalvoWallpaper::setAnimating[animating=%d]", animating ? 1 : 0);
    if (!changeAnimating(animating)) return;
    CCLogTrace("---- TalvoWallpaper::setAnimating[end]");
}

void TalvoWallpaperView::setTouchView(UIView* view) {
    if (!_glView) return;
    // The GL view keeps its touch view alive. Handing it this view would
    // make the two hold each other and neither would ever be freed; the
    // GL view fills this view from its origin, so its own coordinates
    // are this view's coordinates and it stands in for it.
    _glView->setTouchView(view == this ? nullptr : view);
}

void TalvoWallpaperView::touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {
    CCLogTrace("================= TalvoWallpaper touchesBegan");
    EngineView::touchesBeganWithEvent(touches, event);
}

void TalvoWallpaperView::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {
    CCLogTrace("================= TalvoWallpaper touchesCancelled");
    EngineView::touchesCancelledWithEvent(touches, event);
}

void TalvoWallpaperView::startAnalytics() {
    // The analytics client is a stand-in that records the session start;
    // the API key is looked up but never written anywhere.
    const bool haveKey = !sdk::Settings::shared().stringForKey(dAnalyticsApiKey).empty();
    CCLogTrace("analytics: crash reporting on, version %s, session started%s", dAnalyticsAppVersion,
          haveKey ? "" : " (no API key in the settings file)");
}

void TalvoWallpaperView::startService() {
    CCLogTrace("startService[begin]");
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterName);
    center->runServerOnCurrentThread();
    center->registerForMessageNameTargetSelector(
        sdk::package::kMessageChangeWallpaper, [this](const std::string& name, const NSDictionary& userInfo) {
            return handleClientCommandWithUserInfo(name, userInfo);
        });
    CCLogTrace("startService[end]");
}

void TalvoWallpaperView::stopServer() {
    CCLogTrace("stopServer[begin]");
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(sdk::package::kMessageCenterName);
    center->unregisterForMessageName(sdk::package::kMessageChangeWallpaper);
    center->stopServer();
    CCLogTrace("stopServer[end]");
}

NSDictionary TalvoWallpaperView::handleClientCommandWithUserInfo(const std::string&, const NSDictionary& userInfo) {
    CCLogTrace("handleClientCommand");
    auto it = userInfo.find(sdk::package::kMessageKeyWallpaperID);
    std::string id;
    const bool hasId = it != userInfo.end();
    if (hasId && it->second.kind() == NSValue::Kind::String) id = it->second.stringValue();
    // A request without an id shows the default package; an id that is
    // not a string of digits is refused (Status 0).
    // The application chose it: a package set aside plays again.
    if (hasId) PackageCrashGuard::chosenAgain(id);
    const bool shown = showWallpaperWithID(hasId ? &id : nullptr);
    CCLogTrace("handleClientCommand[end]");
    NSDictionary reply;
    // A failed start is reported as such.
    reply["Status"] = NSValue::numberWithInteger(shown ? 1 : 0);
    return reply;
}
