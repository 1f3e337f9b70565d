// The home screen's hook library. Loaded by the substrate into the home
// screen, it adds methods to the home screen's classes and replaces some
// of theirs: touches on the icon pages and the lock screen reach the
// plug-in's wallpaper view, the plug-in's services start once the device
// is unlocked and at every later full wallpaper update that shows it, and
// the shared preferences record whether its wallpaper is on screen.
#include "MessageCache.h"
#include "TalvoGestureRecognizer.h"
#include "TalvoSBTweakSettings.h"
#include "TalvoSystemInfo.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "Substrate/Substrate.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

#include <vector>

namespace TalvoSBTweak {

const char* const dRespringURL = "talvopapers://respring";

std::string preferencesPath() { return sdk::package::preferencesPath(); }

namespace {

// Process-wide state: set once by the home screen's calls, never reset.
bool uiLocked = false;
bool serviceStarted = false;
bool firstUpdatePassed = false;

// The home screen's own implementations of the nine replaced methods.
IMP orig_updateWallpaperForLocations = nullptr;
IMP orig_unlockUIFromSource = nullptr;
IMP orig_postLockCompletedNotification = nullptr;
IMP orig_iconListInitWithFrame = nullptr;
IMP orig_lockScreenInitWithFrame = nullptr;
IMP orig_reenableGestureRecognizer = nullptr;
IMP orig_cancelGestureRecognizer = nullptr;
IMP orig_slideUpGestureDidCleanup = nullptr;
IMP orig_slideUpGestureDidBegin = nullptr;

Class wallpaperViewClass() {
    static Class c = nullptr;
    if (!c) c = objc_getClass("SBFProceduralWallpaperView");
    return c;
}
Class wallpaperControllerClass() {
    static Class c = nullptr;
    if (!c) c = objc_getClass("SBWallpaperController");
    return c;
}

// Added methods.

id proceduralWallpaper(id self, SEL) {
    static IvarCache wallpaper("_proceduralWallpaper");
    return cachedIvarObject(wallpaper, Receiver(self));
}

// Asked on every forwarded touch: the variables, the class test and the
// message go through caches (MessageCache.h), and the wallpaper's
// description, a string made anew per call, is compared once per object.
id sharedWallpaperView(id self, SEL) {
    static IvarCache sharedView("_sharedWallpaperView");
    static IvarCache viewClass(nullptr);
    static SendCache procedural;
    static struct {
        id wallpaper = nullptr;
        const char* className = nullptr;
        bool ours = false;
    } tested;
    const Receiver view(cachedIvarObject(sharedView, Receiver(self)));
    if (!view.self || cachedClassOf(viewClass, view) != wallpaperViewClass()) return nullptr;
    id wallpaper = cachedSend<id>(procedural, view, "proceduralWallpaper");
    if (!wallpaper) return nullptr;
    if (tested.wallpaper != wallpaper || tested.className != wallpaper->className()) {
        tested.wallpaper = wallpaper;
        tested.className = wallpaper->className();
        tested.ours = wallpaper->description() == "TalvoWallpaperView";
    }
    return tested.ours ? wallpaper : nullptr;
}

// Writes the one key through the defaults' locked update of the file, so
// that a key the application writes at the same time is not lost.
void recordWallpaperRunning(bool running) {
    NSUserDefaults* prefs = (new NSUserDefaults())->initWithSuiteName(dSettingsDomain);
    if (!prefs) return;
    prefs->setBoolForKey(running, dSettingsKeyIsWallpaperRunning);
    prefs->release();
}

bool readPreferences(NSDictionary* out) {
    NSValue prefs;
    if (!sdk::readPropertyListFile(preferencesPath(), &prefs) || !prefs.dictionaryValue()) return false;
    *out = *prefs.dictionaryValue();
    return true;
}

void handleSettingsInit(id self, SEL) {
    NSDictionary prefs;
    if (!readPreferences(&prefs)) return;
    auto firstSet = prefs.find(dSettingsKeyIsWallpaperFirstSet);
    if (firstSet != prefs.end() && firstSet->second.boolValue()) {
        NSLog("----------------- first set");
        recordWallpaperRunning(true);
        NSURL* url = NSURL::URLWithString(dRespringURL);
        UIApplication* app = UIApplication::sharedApplication();
        if (app->canOpenURL(url)) app->openURL(url);
    } else {
        recordWallpaperRunning(true);
    }
}

void handleSettingsDealloc(id self, SEL) {
    NSDictionary prefs;
    if (readPreferences(&prefs)) recordWallpaperRunning(false);
}

// One phase's messages to the wallpaper view.
struct PhaseSends {
    SEL touchSelector;
    SendCache sharedView, setTouchView, touch;
    explicit PhaseSends(SEL selector) : touchSelector(selector) {}
};

void forwardTouches(PhaseSends& sends, id controller, const UITouchSet* touches, id event, id touchView) {
    const Receiver view(cachedSend<id>(sends.sharedView, controller, "sharedWallpaperView"));
    if (!view.self) return;
    cachedSend(sends.setTouchView, view, "setTouchView:", touchView);
    // The view's class is read again: setTouchView: may have changed the
    // runtime (a hook's own set-up).
    cachedSend(sends.touch, Receiver(view.self), sends.touchSelector, touches, event);
}
void handleTouchesBegan(id self, SEL, const UITouchSet* touches, id event, id touchView) {
    static PhaseSends sends("touchesBegan:withEvent:");
    forwardTouches(sends, self, touches, event, touchView);
}
void handleTouchesMoved(id self, SEL, const UITouchSet* touches, id event, id touchView) {
    static PhaseSends sends("touchesMoved:withEvent:");
    forwardTouches(sends, self, touches, event, touchView);
}
void handleTouchesEnded(id self, SEL, const UITouchSet* touches, id event, id touchView) {
    static PhaseSends sends("touchesEnded:withEvent:");
    forwardTouches(sends, self, touches, event, touchView);
}
void handleTouchesCancelled(id self, SEL, const UITouchSet* touches, id event, id touchView) {
    static PhaseSends sends("touchesCancelled:withEvent:");
    forwardTouches(sends, self, touches, event, touchView);
}

id lockScreenView(id self, SEL) {
    id controller = objc_msgSend<id>(self, "lockScreenViewController");
    return controller ? objc_msgSend<id>(controller, "view") : nullptr;
}

void startServices(id view) {
    objc_msgSend(view, "startAnalytics");
    objc_msgSend(view, "startService");
}

// Replacements.

void updateWallpaperForLocations(id self, SEL cmd, int locations, id completion) {
    objc_callIMP(orig_updateWallpaperForLocations, self, cmd, locations, completion);
    if (locations != 3) return;
    // The update the home screen makes as it starts finds no services to
    // start yet.
    if (!firstUpdatePassed) {
        firstUpdatePassed = true;
        return;
    }
    if (id view = objc_msgSend<id>(self, "sharedWallpaperView")) {
        startServices(view);
        objc_msgSend(self, "handleSettingsInit");
    } else {
        objc_msgSend(self, "handleSettingsDealloc");
    }
}

void unlockUIFromSource(id self, SEL cmd, int source, id options) {
    objc_callIMP(orig_unlockUIFromSource, self, cmd, source, options);
    id controller = objc_msgSendClass<id>(wallpaperControllerClass(), "sharedInstance");
    id view = objc_msgSend<id>(controller, "sharedWallpaperView");
    if (view && !serviceStarted) {
        startServices(view);
        serviceStarted = true;
    }
}

void postLockCompletedNotification(id self, SEL cmd, bool locked) {
    objc_callIMP(orig_postLockCompletedNotification, self, cmd, locked);
    uiLocked = objc_msgSend<bool>(self, "isUILocked");
}

id installRecognizer(id created) {
    UIView* view = dynamic_cast<UIView*>(created);
    if (!view) return created;
    TalvoGestureRecognizer* recognizer = new TalvoGestureRecognizer();
    recognizer->init();
    recognizer->setDelaysTouchesEnded(false);
    recognizer->setCancelsTouchesInView(false);
    view->addGestureRecognizer(recognizer);
    recognizer->release();
    view->setMultipleTouchEnabled(true);
    return created;
}
id iconListInitWithFrame(id self, SEL cmd, CGRect frame) {
    return installRecognizer(objc_callIMP<id>(orig_iconListInitWithFrame, self, cmd, frame));
}
id lockScreenInitWithFrame(id self, SEL cmd, CGRect frame) {
    return installRecognizer(objc_callIMP<id>(orig_lockScreenInitWithFrame, self, cmd, frame));
}

// Keeps the first of the library's own recognisers on the lock-screen
// view and takes off any further ones; the home screen's own recognisers
// (its slide-up and the like) are not ours to remove.
void pruneRecognizers(id self) {
    UIView* view = dynamic_cast<UIView*>(self);
    if (!view) return;
    const std::vector<UIGestureRecognizer*> recognizers = view->gestureRecognizers();
    bool keptOne = false;
    for (UIGestureRecognizer* g : recognizers) {
        if (!dynamic_cast<TalvoGestureRecognizer*>(g)) continue;
        if (keptOne) view->removeGestureRecognizer(g);
        keptOne = true;
    }
}
void reenableGestureRecognizer(id self, SEL cmd, id recognizer) {
    pruneRecognizers(self);
    objc_callIMP(orig_reenableGestureRecognizer, self, cmd, recognizer);
}
void cancelGestureRecognizer(id self, SEL cmd, id recognizer) {
    pruneRecognizers(self);
    objc_callIMP(orig_cancelGestureRecognizer, self, cmd, recognizer);
}
void slideUpGestureDidCleanup(id self, SEL cmd) {
    pruneRecognizers(self);
    objc_callIMP(orig_slideUpGestureDidCleanup, self, cmd);
}
void slideUpGestureDidBegin(id self, SEL cmd) {
    pruneRecognizers(self);
    objc_callIMP(orig_slideUpGestureDidBegin, self, cmd);
}

template <class Fn>
void add(const char* className, SEL name, Fn fn) {
    Class cls = objc_getClass(className);
    if (!cls)
        NSLog("TalvoSBTweak: no class %s to add %s to", className, name);
    else
        objc::addMethod(cls, name, fn);
}

template <class Fn>
void hook(const char* className, SEL name, Fn fn, IMP* original) {
    MSHookMessageEx(objc_getClass(className), name, reinterpret_cast<IMP>(fn), original);
}

// The set-up, in the order the library has always made it; a class or
// method the home screen lacks leaves its step without effect.
__attribute__((constructor)) void installHooks() {
    TalvoSystemInfo::registerWithRuntime();
    add("SBFProceduralWallpaperView", "proceduralWallpaper", &proceduralWallpaper);
    hook("SBWallpaperController", "_updateWallpaperForLocations:withCompletion:", &updateWallpaperForLocations,
         &orig_updateWallpaperForLocations);
    add("SBWallpaperController", "handleSettingsInit", &handleSettingsInit);
    add("SBWallpaperController", "handleSettingsDealloc", &handleSettingsDealloc);
    add("SBWallpaperController", "sharedWallpaperView", &sharedWallpaperView);
    add("SBWallpaperController", "handleTalvoTouchesBegan:withEvent:withTouchView:", &handleTouchesBegan);
    add("SBWallpaperController", "handleTalvoTouchesMoved:withEvent:withTouchView:", &handleTouchesMoved);
    add("SBWallpaperController", "handleTalvoTouchesEnded:withEvent:withTouchView:", &handleTouchesEnded);
    add("SBWallpaperController", "handleTalvoTouchesCancelled:withEvent:withTouchView:", &handleTouchesCancelled);
    hook("SBLockScreenManager", "unlockUIFromSource:withOptions:", &unlockUIFromSource, &orig_unlockUIFromSource);
    hook("SBLockScreenManager", "_postLockCompletedNotification:", &postLockCompletedNotification,
         &orig_postLockCompletedNotification);
    add("SBLockScreenManager", "lockScreenView", &lockScreenView);
    hook("SBRootIconListView", "initWithFrame:", &iconListInitWithFrame, &orig_iconListInitWithFrame);
    hook("SBLockScreenView", "initWithFrame:", &lockScreenInitWithFrame, &orig_lockScreenInitWithFrame);
    hook("SBLockScreenView", "reenableGestureRecognizer:", &reenableGestureRecognizer,
         &orig_reenableGestureRecognizer);
    hook("SBLockScreenView", "cancelGestureRecognizer:", &cancelGestureRecognizer, &orig_cancelGestureRecognizer);
    hook("SBLockScreenView", "slideUpGestureDidCleanup", &slideUpGestureDidCleanup, &orig_slideUpGestureDidCleanup);
    hook("SBLockScreenView", "slideUpGestureDidBegin", &slideUpGestureDidBegin, &orig_slideUpGestureDidBegin);
}

}  // namespace

bool uiLockedState() { return uiLocked; }

}  // namespace TalvoSBTweak
