/*
 * Keeps the lock state and announces each change, first to the onChange callback, then by a
 * runtime message; the lock screen's view is built on first use.
 */
#include "SBLockScreenManager.h"

#include "SBLockScreenView.h"

#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UIScreen.h"

SBLockScreenViewController::~SBLockScreenViewController() { sdkRelease(_view); }

SBLockScreenView* SBLockScreenViewController::view() {
    if (!_view) {
        SBLockScreenView* made = new SBLockScreenView();
        _view = dynamic_cast<SBLockScreenView*>(
            objc_msgSend<id>(made, "initWithFrame:", UIScreen::mainScreen()->bounds()));
        // A null or differently typed result leaves _view null, so the new object is released and
        // the next call tries again.
        if (!_view) made->release();
    }
    return _view;
}

SBLockScreenManager::SBLockScreenManager() : _controller(new SBLockScreenViewController()) {}

SBLockScreenManager* SBLockScreenManager::sharedInstance() {
    static SBLockScreenManager* manager = new SBLockScreenManager();
    return manager;
}

void SBLockScreenManager::lockUIFromSource(int, NSObject*) {
    // Set first, so _locked already holds the new state when onChange runs.
    _locked = true;
    if (onChange) onChange(true);
    objc_msgSend(this, "_postLockCompletedNotification:", true);
}

void SBLockScreenManager::unlockUIFromSource(int, NSObject*) {
    _locked = false;
    if (onChange) onChange(false);
    objc_msgSend(this, "_postLockCompletedNotification:", false);
}
