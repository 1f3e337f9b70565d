#ifndef SPRINGBOARD_SBFPROCEDURALWALLPAPERVIEW_H
#define SPRINGBOARD_SBFPROCEDURALWALLPAPERVIEW_H

#include "UIKit/UIView.h"

// The home screen's view that holds a procedural wallpaper: the plug-in's
// wallpaper view is its one subview and its "_proceduralWallpaper".
class SBFProceduralWallpaperView : public UIView {
public:
    ~SBFProceduralWallpaperView() override;
    UIView* proceduralWallpaper() const { return _proceduralWallpaper; }
    // Retained; replaces (and takes off) the previous one. Null: none.
    void setProceduralWallpaper(UIView* wallpaper);
    const char* className() const override { return "SBFProceduralWallpaperView"; }

private:
    UIView* _proceduralWallpaper = nullptr;
};

#endif
