#ifndef SPRINGBOARD_SBLOCKSCREENMANAGER_H
#define SPRINGBOARD_SBLOCKSCREENMANAGER_H

#include "Foundation/NSObject.h"

#include <functional>

class SBLockScreenView;

// Holds the lock screen's view, made on first use through the runtime
// (so that whatever patches its making sees it).
class SBLockScreenViewController : public NSObject {
public:
    ~SBLockScreenViewController() override;
    SBLockScreenView* view();
    const char* className() const override { return "SBLockScreenViewController"; }

private:
    SBLockScreenView* _view = nullptr;
};

// Locks and unlocks the device. Every lock and unlock ends with the lock
// completion notice carrying the new state; onChange lets the home screen
// show or hide the lock screen and pause or resume the wallpaper.
class SBLockScreenManager : public NSObject {
public:
    static SBLockScreenManager* sharedInstance();

    bool isUILocked() const { return _locked; }
    SBLockScreenViewController* lockScreenViewController() const { return _controller; }

    void lockUIFromSource(int source, NSObject* options);
    void unlockUIFromSource(int source, NSObject* options);
    void postLockCompletedNotification(bool locked) {}

    std::function<void(bool locked)> onChange;

    const char* className() const override { return "SBLockScreenManager"; }

private:
    SBLockScreenManager();
    bool _locked = false;
    SBLockScreenViewController* _controller;
};

#endif
