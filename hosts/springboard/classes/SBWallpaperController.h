#ifndef SPRINGBOARD_SBWALLPAPERCONTROLLER_H
#define SPRINGBOARD_SBWALLPAPERCONTROLLER_H

#include "Foundation/NSObject.h"

class SBFProceduralWallpaperView;

// The home screen's wallpaper controller: holds the view that shows the
// procedural wallpaper ("_sharedWallpaperView") and makes the full
// wallpaper updates (locations 3: home and lock screen).
class SBWallpaperController : public NSObject {
public:
    static SBWallpaperController* sharedInstance();

    SBFProceduralWallpaperView* sharedWallpaperView() const { return _sharedWallpaperView; }
    // Retained.
    void setSharedWallpaperView(SBFProceduralWallpaperView* view);
    // The home screen's own update: logs it.
    void updateWallpaperForLocationsWithCompletion(int locations, NSObject* completion);

    const char* className() const override { return "SBWallpaperController"; }

private:
    SBFProceduralWallpaperView* _sharedWallpaperView = nullptr;
};

#endif
