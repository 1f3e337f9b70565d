/*
 * Swaps the single retained wallpaper subview, detaching and releasing the old one before adding
 * the new; the destructor passes null to drop the last.
 */
#include "SBFProceduralWallpaperView.h"

SBFProceduralWallpaperView::~SBFProceduralWallpaperView() { setProceduralWallpaper(nullptr); }

void SBFProceduralWallpaperView::setProceduralWallpaper(UIView* wallpaper) {
    if (wallpaper == _proceduralWallpaper) return;
    if (_proceduralWallpaper) {
        _proceduralWallpaper->removeFromSuperview();
        _proceduralWallpaper->release();
    }
    _proceduralWallpaper = sdkRetain(wallpaper);
    if (wallpaper) addSubview(wallpaper);
}
