#ifndef SDK_SPRINGBOARD_SBFPROCEDURALWALLPAPER_H
#define SDK_SPRINGBOARD_SBFPROCEDURALWALLPAPER_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSValue.h"

class UIView;

// The home screen's procedural wallpaper interface as a plug-in bundle
// sees it: the home screen creates wallpapers by class, lays them out,
// animates them, hands them options and frees them.
class SBFProceduralWallpaperDelegate {
public:
    virtual ~SBFProceduralWallpaperDelegate() {}
};

class SBFProceduralWallpaper {
public:
    virtual ~SBFProceduralWallpaper() {}
    virtual SBFProceduralWallpaperDelegate* delegate() const = 0;
    virtual void setDelegate(SBFProceduralWallpaperDelegate* delegate) = 0;
    virtual void setAnimating(bool animating) = 0;
    virtual UIView* view() = 0;
    virtual void setWallpaperOptions(const NSDictionary& options) = 0;
    virtual void setWallpaperVariant(long variant) = 0;
};

// The class side of one wallpaper class of a bundle. create makes an
// initialised wallpaper (retain count 1); destroy releases it.
struct SBFProceduralWallpaperClass {
    const char* (*identifier)();
    bool (*colorChangesSignificantly)();
    NSArray (*presetWallpaperOptions)();
    SBFProceduralWallpaper* (*createWithFrame)(const CGRect& frame);
    void (*destroy)(SBFProceduralWallpaper* wallpaper);
};

// A bundle exports this function; it returns its classes and their count.
#define SBF_PROCEDURAL_WALLPAPER_CLASSES_SYMBOL "SBFProceduralWallpaperBundleClasses"
extern "C" typedef const SBFProceduralWallpaperClass* (*SBFProceduralWallpaperClassesFunction)(int* count);

#endif
