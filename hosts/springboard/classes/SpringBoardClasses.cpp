/*
 * Bridges the runtime's classes to the C++ objects behind them. Registration gives each class its
 * selectors and variables, and each is a small function that casts self to the C++ type and calls
 * the matching member. A message such as "lockUIFromSource:withOptions:" thus reaches
 * SBLockScreenManager through an entry that a hook library can replace, which a direct C++ call
 * would bypass. Registration therefore has to come before the hook libraries load and before the
 * first message is sent.
 */
#include "SpringBoardClasses.h"

#include "SBFProceduralWallpaperView.h"
#include "SBLockScreenManager.h"
#include "SBLockScreenView.h"
#include "SBWallpaperController.h"

#include "HostLog.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UIGestureRecognizer.h"

namespace {

// Null when the object is of another type. The method functions below use the result at once, so
// each may be registered only on a class whose objects really are a T; the variable getters go
// through checked() instead.
template <class T>
T* as(id self) {
    return dynamic_cast<T*>(self);
}

// The runtime hands a variable's getter any object whose class name
// declares the variable; what the object really is is checked before it is
// read. A forwarded touch asks for both variables on every move, of the
// one controller and the view it shares: those two are known by address
// (typed pointers the home screen holds), and only another object pays
// for the full type test.
template <class T>
T* checked(id self, const char* kind) {
    T* object = dynamic_cast<T*>(self);
    // A nil self gives nil without a log line; only a real object of the wrong type is reported.
    if (!object && self)
        host::hostLog("an object of class %s is no %s: its variable reads as nil", self->className(), kind);
    return object;
}

SBWallpaperController* asController(id self) {
    SBWallpaperController* shared = SBWallpaperController::sharedInstance();
    if (self == shared) return shared;
    return checked<SBWallpaperController>(self, "SBWallpaperController");
}

SBFProceduralWallpaperView* asWallpaperView(id self) {
    SBFProceduralWallpaperView* shared = SBWallpaperController::sharedInstance()->sharedWallpaperView();
    if (shared && self == shared) return shared;
    return checked<SBFProceduralWallpaperView>(self, "SBFProceduralWallpaperView");
}

id proceduralWallpaperIvar(id self) {
    SBFProceduralWallpaperView* view = asWallpaperView(self);
    return view ? view->proceduralWallpaper() : nullptr;
}
id sharedWallpaperViewIvar(id self) {
    SBWallpaperController* controller = asController(self);
    return controller ? controller->sharedWallpaperView() : nullptr;
}

id controllerSharedInstance(Class, SEL) { return SBWallpaperController::sharedInstance(); }
// Like every method function here, it takes self and the selector first, then the message's
// arguments in the order of the selector's parts: the locations, then the completion.
void updateWallpaper(id self, SEL, int locations, id completion) {
    as<SBWallpaperController>(self)->updateWallpaperForLocationsWithCompletion(locations, completion);
}

id managerSharedInstance(Class, SEL) { return SBLockScreenManager::sharedInstance(); }
bool isUILocked(id self, SEL) { return as<SBLockScreenManager>(self)->isUILocked(); }
id lockScreenViewController(id self, SEL) { return as<SBLockScreenManager>(self)->lockScreenViewController(); }
void lockUI(id self, SEL, int source, id options) { as<SBLockScreenManager>(self)->lockUIFromSource(source, options); }
void unlockUI(id self, SEL, int source, id options) {
    as<SBLockScreenManager>(self)->unlockUIFromSource(source, options);
}
void postLockCompleted(id self, SEL, bool locked) {
    as<SBLockScreenManager>(self)->postLockCompletedNotification(locked);
}
id lockScreenControllerView(id self, SEL) { return as<SBLockScreenViewController>(self)->view(); }

id viewInitWithFrame(id self, SEL, CGRect frame) { return as<UIView>(self)->initWithFrame(frame); }
// Unlike the icon page's version, this one also puts the recogniser on, so a lock view that is set
// up without this message has none.
id lockScreenInitWithFrame(id self, SEL, CGRect frame) {
    UIView* view = as<UIView>(self)->initWithFrame(frame);
    // The home screen's own slide-up recogniser.
    UIGestureRecognizer* slideUp = (new UIGestureRecognizer())->init();
    view->addGestureRecognizer(slideUp);
    // Gives up the reference that new made here; the view is left as the recogniser's holder.
    slideUp->release();
    return view;
}
// Empty on purpose: registering them gives the selectors a method to be called or patched, though
// the home screen itself does nothing on these notices.
void recognizerNotice(id, SEL, id) {}
void slideUpNotice(id, SEL) {}

// The superclass is looked up by name, so it must be registered already. Methods and variables are
// added after the pair is registered. Apple's runtime would refuse a variable that late, but here
// a variable is a getter function, not storage in the object.
Class make(const char* superclass, const char* name) {
    Class cls = objc_allocateClassPair(objc_getClass(superclass), name, 0);
    objc_registerClassPair(cls);
    return cls;
}

}  // namespace

void registerSpringBoardClasses() {
    // One class stands for the whole set: once it is found, a second call leaves everything as it
    // is, including methods patched since.
    if (objc_getClass("SBWallpaperController")) return;

    Class wallpaperView = make("UIView", "SBFProceduralWallpaperView");
    class_addIvar(wallpaperView, "_proceduralWallpaper", &proceduralWallpaperIvar);

    Class controller = make("NSObject", "SBWallpaperController");
    class_addIvar(controller, "_sharedWallpaperView", &sharedWallpaperViewIvar);
    // Class methods go on the metaclass, since "sharedInstance" is sent to the class and not to an
    // object.
    objc::addMethod(objc_getMetaClass("SBWallpaperController"), "sharedInstance", &controllerSharedInstance);
    objc::addMethod(controller, "_updateWallpaperForLocations:withCompletion:", &updateWallpaper);

    Class lockController = make("NSObject", "SBLockScreenViewController");
    objc::addMethod(lockController, "view", &lockScreenControllerView);

    Class manager = make("NSObject", "SBLockScreenManager");
    objc::addMethod(objc_getMetaClass("SBLockScreenManager"), "sharedInstance", &managerSharedInstance);
    objc::addMethod(manager, "isUILocked", &isUILocked);
    objc::addMethod(manager, "lockScreenViewController", &lockScreenViewController);
    objc::addMethod(manager, "lockUIFromSource:withOptions:", &lockUI);
    objc::addMethod(manager, "unlockUIFromSource:withOptions:", &unlockUI);
    objc::addMethod(manager, "_postLockCompletedNotification:", &postLockCompleted);

    Class iconList = make("UIView", "SBRootIconListView");
    objc::addMethod(iconList, "initWithFrame:", &viewInitWithFrame);

    Class lockView = make("UIView", "SBLockScreenView");
    objc::addMethod(lockView, "initWithFrame:", &lockScreenInitWithFrame);
    objc::addMethod(lockView, "reenableGestureRecognizer:", &recognizerNotice);
    objc::addMethod(lockView, "cancelGestureRecognizer:", &recognizerNotice);
    objc::addMethod(lockView, "slideUpGestureDidCleanup", &slideUpNotice);
    objc::addMethod(lockView, "slideUpGestureDidBegin", &slideUpNotice);
}
