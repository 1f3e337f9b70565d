#include "TalvoWallpaperView.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "App2DDelegate.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "Foundation/PropertyList.h"
#include "UIKit/UIScreen.h"
#include "ZEZavoDAV.h"
#include "platform/CCCommon.h"
#include "platform/ios/EAGLView.h"
#include "script_support/CCScriptEngineManager.h"

#include <cstdint>

using namespace talvo2d;

const char* const dSettingsFilePath = "/var/mobile/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist";
const char* const dSettingsWallpaperID = "currentWallpaperID";
const char* const dDefaultWallpaperID = "4524";
const char* const dRootPath = "/var/mobile/Documents/Talvo";
const char* const dAnalyticsAppVersion = "1.0.0";
const char* const dAnalyticsApiKey = "TalvoAnalyticsApiKey";

namespace {

// Set while an engine started by a wallpaper view exists, so that freeing
// a view can ask for the director's owner without building a director.
bool s_engineRunning = false;

App2DDelegate& engineAppDelegate() {
    static App2DDelegate delegate;
    return delegate;
}

}  // namespace

NSArray TalvoWallpaperView::presetWallpaperOptions() {
    NSDictionary options;
    options["kSBUIMagicWallpaperThumbnailNameKey"] = NSValue("talvo-wallpaper");
    options["wallpaper-id"] = NSValue("SBWallpaperSetting");
    return NSArray{NSValue(options)};
}

TalvoWallpaperView::TalvoWallpaperView() : _glView(nullptr), _animating(false), _delegate(nullptr) {}

UIView* TalvoWallpaperView::initWithFrame(const CGRect& frame) {
    CCLog("------------------------------------TalvoWallpaper::initWithFrame[begin][%p]", static_cast<void*>(this));
    App2DDelegate& app = engineAppDelegate();
    _animating = true;
    destroyContext();
    CCDirector::sharedDirector()->setOwner(reinterpret_cast<uintptr_t>(this));
    s_engineRunning = true;
    if (UIView::initWithFrame(frame)) {
        // Depth and stencil (GL_DEPTH24_STENCIL8_OES): SWF masks draw into
        // the stencil buffer and do nothing without one.
        _glView = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
            UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x88F0, false, nullptr, false, 0);
        if (_glView) {
            _glView->retain();
            addSubview(_glView);
        } else {
            CCLog("TalvoWallpaper: the GL view could not be made");
        }
        app.run();
        std::string current;
        const std::string* wallpaperId = nullptr;
        sdk::PlistValue prefs;
        if (sdk::readPropertyListFile(sdk::devicePath(dSettingsFilePath), prefs, 1 << 20)) {
            const sdk::PlistValue* v = prefs.find(dSettingsWallpaperID);
            if (v && v->kind == sdk::PlistValue::Kind::String) {
                current = v->string;
                wallpaperId = &current;
            } else if (v && v->isNumber()) {
                current = v->numberText();
                wallpaperId = &current;
            }
        }
        showWallpaperWithID(wallpaperId);
        setTouchView(this);
    }
    CCLog("------------------------------------TalvoWallpaper::initWithFrame[end]");
    return this;
}

TalvoWallpaperView::~TalvoWallpaperView() {
    CCLog("---- TalvoWallpaper::dealloc[begin] %p", static_cast<void*>(this));
    if (s_engineRunning && CCDirector::sharedDirector()->getOwner() == reinterpret_cast<uintptr_t>(this))
        destroyContext();
    CCLog("---- TalvoWallpaper::dealloc[end]");
    if (_glView) {
        _glView->setTouchView(nullptr);
        _glView->removeFromSuperview();
        _glView->release();
        _glView = nullptr;
        // Freeing a GL view may leave no context current; the engine of a
        // newer view goes on drawing with its own.
        EAGLView* running = s_engineRunning ? EAGLView::sharedEGLView() : nullptr;
        if (running && running->context()) EAGLContext::setCurrentContext(running->context());
    }
}

void TalvoWallpaperView::layoutSubviews() {
    CCLog("---- TalvoWallpaper::layoutSubviews[begin]");
    UIView::layoutSubviews();
    CCLog("--- -TalvoWallpaper::layoutSubviews[end]");
}

void TalvoWallpaperView::setWallpaperVariant(long) { CCLog("TalvoWallpaper::setWallpaperVariant"); }

bool TalvoWallpaperView::showWallpaperWithID(const std::string* wallpaperId) {
    std::string id = wallpaperId ? *wallpaperId : dDefaultWallpaperID;
    if (!App2DDelegate::isWallpaperID(id)) {
        // Refused, and said so: the running wallpaper stays.
        CCLog("showWallpaperWithID: the id is not a number; refused");
        return false;
    }
    CCLog("showWallpaperWithID %s begin", id.c_str());
    App2DDelegate* app = static_cast<App2DDelegate*>(CCApplication::sharedApplication());
    const std::string root = sdk::devicePath(dRootPath);
    const bool shown = app->runWallpaperWithID(id.c_str(), root.c_str());
    if (!shown && app->lastStartWasStopped() && id != dDefaultWallpaperID) {
        // The package was stopped while starting (over a budget, or it
        // ended itself): the home screen shows the default one instead.
        CCLog("showWallpaperWithID: package %s was stopped; showing %s", id.c_str(), dDefaultWallpaperID);
        app->runWallpaperWithID(dDefaultWallpaperID, root.c_str());
    }
    CCLog("showWallpaperWithID %s end", id.c_str());
    return shown;
}

void TalvoWallpaperView::destroyContext() {
    CCLog("---- TalvoWallpaper::destroyContext[begin]");
    CCDirector::sharedDirector()->syncEnd();
    s_engineRunning = false;
    ZEZavoDAV::end();
    CCScriptEngineManager::purgeSharedManager();
    stopServer();
    CCLog("---- TalvoWallpaper::destroyContext[end]");
}

void TalvoWallpaperView::setAnimating(bool animating) {
    CCLog("---- TalvoWallpaper::setAnimating[animating=%d]", animating ? 1 : 0);
    if (animating == _animating) return;
    _animating = animating;
    App2DDelegate* app = static_cast<App2DDelegate*>(CCApplication::sharedApplication());
    if (animating)
        app->applicationWillEnterForeground();
    else
        app->applicationDidEnterBackground();
    CCLog("---- TalvoWallpaper::setAnimating[end]");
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
    CCLog("================= TalvoWallpaper touchesBegan");
    if (_glView) _glView->touchesBeganWithEvent(touches, event);
}

void TalvoWallpaperView::touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesMovedWithEvent(touches, event);
}

void TalvoWallpaperView::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesEndedWithEvent(touches, event);
}

void TalvoWallpaperView::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {
    CCLog("================= TalvoWallpaper touchesCancelled");
    if (_glView) _glView->touchesCancelledWithEvent(touches, event);
}

void TalvoWallpaperView::startAnalytics() {
    // The analytics client is a stand-in that records the session start;
    // the API key is looked up but never written anywhere.
    const bool haveKey = !sdk::Settings::shared().stringForKey(dAnalyticsApiKey).empty();
    CCLog("analytics: crash reporting on, version %s, session started%s", dAnalyticsAppVersion,
          haveKey ? "" : " (no API key in the settings file)");
}

void TalvoWallpaperView::startService() {
    CCLog("startService[begin]");
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo");
    center->runServerOnCurrentThread();
    center->registerForMessageNameTargetSelector(
        "TalvoPaperMSG", [this](const std::string& name, const NSDictionary& userInfo) {
            return handleClientCommandWithUserInfo(name, userInfo);
        });
    CCLog("startService[end]");
}

void TalvoWallpaperView::stopServer() {
    CCLog("stopServer[begin]");
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo");
    center->unregisterForMessageName("TalvoPaperMSG");
    center->stopServer();
    CCLog("stopServer[end]");
}

NSDictionary TalvoWallpaperView::handleClientCommandWithUserInfo(const std::string&, const NSDictionary& userInfo) {
    CCLog("handleClientCommand");
    auto it = userInfo.find("wallpaper-id");
    std::string id;
    const bool hasId = it != userInfo.end();
    if (hasId && it->second.kind() == NSValue::Kind::String) id = it->second.stringValue();
    // A request without an id shows the default package; an id that is
    // not a string of digits is refused (Status 0).
    const bool shown = showWallpaperWithID(hasId ? &id : nullptr);
    CCLog("handleClientCommand[end]");
    NSDictionary reply;
    // A failed start is reported as such.
    reply["Status"] = NSValue::numberWithInteger(shown ? 1 : 0);
    return reply;
}
