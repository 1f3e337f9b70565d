/*
 * Builds the window's stack of views and turns wallpaper events and scenario steps into messages
 * to the home screen's classes. A lock or unlock is sent through the runtime to the lock-screen
 * manager, whose onChange comes back to showLockScreen to add or remove the lock view. The first
 * wallpaper starts the home screen; later ones only replace the view shown. The manager and the
 * wallpaper controller outlive this object, so the destructor takes back what it gave them.
 */
#include "SpringBoardHome.h"

#include "SBFProceduralWallpaperView.h"
#include "SBLockScreenManager.h"
#include "SBLockScreenView.h"
#include "SBWallpaperController.h"

#include "ObjCRuntime/ObjCRuntime.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {
// The full update: home screen and lock screen.
const int kAllLocations = 3;
}  // namespace

SpringBoardHome::SpringBoardHome(bool startsUnlocked)
    : m_pWindow(static_cast<UIWindow*>((new UIWindow())->initWithFrame(UIScreen::mainScreen()->bounds()))),
      m_pWallpaperView(new SBFProceduralWallpaperView()),
      m_bStartsUnlocked(startsUnlocked) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    m_pWallpaperView->initWithFrame(screen);
    m_pWindow->addSubview(m_pWallpaperView);
    SBRootIconListView* page = new SBRootIconListView();
    // Sent as a message so that a patched initWithFrame: runs. It may answer nil or another
    // object, hence the type test on the result.
    m_pIconList = dynamic_cast<SBRootIconListView*>(objc_msgSend<id>(page, "initWithFrame:", screen));
    if (m_pIconList)
        m_pWindow->addSubview(m_pIconList);
    else
        page->release();
    SBWallpaperController::sharedInstance()->setSharedWallpaperView(m_pWallpaperView);
    SBLockScreenManager::sharedInstance()->onChange = [this](bool locked) { showLockScreen(locked); };
    m_touches.reset(new sdk::TouchInjector(m_pWindow));
}

SpringBoardHome::~SpringBoardHome() {
    // The injector works on the window, so it goes before the window is released.
    m_touches.reset();
    // The callback holds this object's address; left in place, the next lock would call into a
    // destroyed home screen.
    SBLockScreenManager::sharedInstance()->onChange = nullptr;
    SBWallpaperController::sharedInstance()->setSharedWallpaperView(nullptr);
    sdkRelease(m_pIconList);
    m_pWallpaperView->setProceduralWallpaper(nullptr);
    m_pWallpaperView->release();
    m_pWindow->release();
}

void SpringBoardHome::showLockScreen(bool locked) {
    UIView* lockView = SBLockScreenManager::sharedInstance()->lockScreenViewController()->view();
    if (!lockView) return;
    // Locking twice must not add the view again, so it is added only when it is not in this window
    // yet.
    if (locked && lockView->superview() != m_pWindow) m_pWindow->addSubview(lockView);
    if (!locked) lockView->removeFromSuperview();
}

void SpringBoardHome::wallpaperCreated(SBFProceduralWallpaper* wallpaper) {
    m_pCurrent = wallpaper;
    m_pWallpaperView->setProceduralWallpaper(wallpaper->view());
    // Past this point runs once: lock, then a full update with locations 3, then, if asked for, an
    // unlock through perform, which also sets the wallpaper animating.
    if (m_bStarted) return;
    m_bStarted = true;
    objc_msgSend(SBLockScreenManager::sharedInstance(), "lockUIFromSource:withOptions:", 0, nullptr);
    objc_msgSend(SBWallpaperController::sharedInstance(), "_updateWallpaperForLocations:withCompletion:",
                 kAllLocations, nullptr);
    if (m_bStartsUnlocked) perform(host::Step{"unlock", {}, ""});
}

void SpringBoardHome::wallpaperFreed(SBFProceduralWallpaper* wallpaper) {
    // A new wallpaper can arrive before the old one is freed: after A, then B, freeing A must
    // leave B's view in place.
    if (wallpaper != m_pCurrent) return;
    m_pWallpaperView->setProceduralWallpaper(nullptr);
    m_pCurrent = nullptr;
}

bool SpringBoardHome::perform(const host::Step& step) {
    SBLockScreenManager* manager = SBLockScreenManager::sharedInstance();
    if (step.command == "lock") {
        // The screen goes dark with the lock.
        if (m_pCurrent) m_pCurrent->setAnimating(false);
        objc_msgSend(manager, "lockUIFromSource:withOptions:", 0, nullptr);
    } else if (step.command == "unlock") {
        if (m_pCurrent) m_pCurrent->setAnimating(true);
        objc_msgSend(manager, "unlockUIFromSource:withOptions:", 0, nullptr);
    } else if (step.command == "update") {
        objc_msgSend(SBWallpaperController::sharedInstance(), "_updateWallpaperForLocations:withCompletion:",
                     kAllLocations, nullptr);
    } else if (step.command.compare(0, 6, "touch-") == 0) {
        // The step's args must hold at least two values, x then y, whichever phase it names.
        const std::vector<sdk::TouchPoint> p = {{1, CGPointMake(step.args[0], step.args[1])}};
        if (step.command == "touch-began") m_touches->began(p);
        if (step.command == "touch-moved") m_touches->moved(p);
        if (step.command == "touch-ended") m_touches->ended(p);
        if (step.command == "touch-cancelled") m_touches->cancelled(p);
    } else {
        // Tells the caller that the command, such as "message", is not one the home screen carries
        // out.
        return false;
    }
    return true;
}
