/*
 * Keeps the process-wide controller and the one view it shares; an update is only logged here.
 */
#include "SBWallpaperController.h"

#include "HostLog.h"
#include "SBFProceduralWallpaperView.h"

SBWallpaperController* SBWallpaperController::sharedInstance() {
    static SBWallpaperController* controller = new SBWallpaperController();
    return controller;
}

void SBWallpaperController::setSharedWallpaperView(SBFProceduralWallpaperView* view) {
    // Retained before the old one is released, so setting the same view again cannot free it.
    sdkRetain(view);
    sdkRelease(_sharedWallpaperView);
    _sharedWallpaperView = view;
}

void SBWallpaperController::updateWallpaperForLocationsWithCompletion(int locations, NSObject*) {
    host::hostLog("wallpaper updated for locations %d", locations);
}
