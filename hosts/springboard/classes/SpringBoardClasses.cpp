#include "SpringBoardClasses.h"

#include "SBFProceduralWallpaperView.h"
#include "SBLockScreenManager.h"
#include "SBLockScreenView.h"
#include "SBWallpaperController.h"

#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UIGestureRecognizer.h"

namespace {

template <class T>
T* as(id self) {
    return dynamic_cast<T*>(self);
}

id proceduralWallpaperIvar(id self) { return as<SBFProceduralWallpaperView>(self)->proceduralWallpaper(); }
id sharedWallpaperViewIvar(id self) { return as<SBWallpaperController>(self)->sharedWallpaperView(); }

id controllerSharedInstance(Class, SEL) { return SBWallpaperController::sharedInstance(); }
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
id lockScreenInitWithFrame(id self, SEL, CGRect frame) {
    UIView* view = as<UIView>(self)->initWithFrame(frame);
    // The home screen's own slide-up recogniser.
    UIGestureRecognizer* slideUp = (new UIGestureRecognizer())->init();
    view->addGestureRecognizer(slideUp);
    slideUp->release();
    return view;
}
void recognizerNotice(id, SEL, id) {}
void slideUpNotice(id, SEL) {}

Class make(const char* superclass, const char* name) {
    Class cls = objc_allocateClassPair(objc_getClass(superclass), name, 0);
    objc_registerClassPair(cls);
    return cls;
}

}  // namespace

void registerSpringBoardClasses() {
    if (objc_getClass("SBWallpaperController")) return;

    Class wallpaperView = make("UIView", "SBFProceduralWallpaperView");
    class_addIvar(wallpaperView, "_proceduralWallpaper", &proceduralWallpaperIvar);

    Class controller = make("NSObject", "SBWallpaperController");
    class_addIvar(controller, "_sharedWallpaperView", &sharedWallpaperViewIvar);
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
