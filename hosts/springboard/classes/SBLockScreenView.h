#ifndef SPRINGBOARD_SBLOCKSCREENVIEW_H
#define SPRINGBOARD_SBLOCKSCREENVIEW_H

#include "UIKit/UIView.h"

// The lock screen's view, on top of the window while the device is
// locked. It carries the home screen's own slide-up recogniser, put on
// when the view is made.
class SBLockScreenView : public UIView {
public:
    const char* className() const override { return "SBLockScreenView"; }
};

// The transparent page of icons over the wallpaper.
class SBRootIconListView : public UIView {
public:
    const char* className() const override { return "SBRootIconListView"; }
};

#endif
