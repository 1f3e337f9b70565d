// The bundle's list of procedural wallpaper classes, looked up by the
// home screen after it has loaded the library.
#include "CameraWallpaper.h"
#include "MagicWallpaper.h"
#include "TalvoWallpaperView.h"
#include "SpringBoard/SBFProceduralWallpaper.h"
#include "Foundation/SDKPaths.h"
#include "platform/CCPlatformMacros.h"

#include <string>

namespace {

template <class T>
SBFProceduralWallpaper* createWallpaper(const CGRect& frame) {
    // The engine runs in its plug-in flavour inside the home screen.
    talvo2d::setPluginFlavour(true);
    // The plug-in's bundle; each package it starts fixes its own readable
    // and writable folders (App2DDelegate::usePackageFolders).
    sdk::setBundleRoot("");
    T* view = new T();
    view->initWithFrame(frame);
    return view;
}

template <class T>
void destroyWallpaper(SBFProceduralWallpaper* wallpaper) {
    if (T* view = dynamic_cast<T*>(wallpaper)) view->release();
}

const SBFProceduralWallpaperClass kClasses[] = {
    {&TalvoWallpaperView::identifier, &TalvoWallpaperView::colorChangesSignificantly,
     &TalvoWallpaperView::presetWallpaperOptions, &createWallpaper<TalvoWallpaperView>,
     &destroyWallpaper<TalvoWallpaperView>},
    {&MagicWallpaper::identifier, &MagicWallpaper::colorChangesSignificantly,
     &MagicWallpaper::presetWallpaperOptions, &createWallpaper<MagicWallpaper>, &destroyWallpaper<MagicWallpaper>},
    {&CameraWallpaper::identifier, &CameraWallpaper::colorChangesSignificantly,
     &CameraWallpaper::presetWallpaperOptions, &createWallpaper<CameraWallpaper>,
     &destroyWallpaper<CameraWallpaper>},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SBFProceduralWallpaperClass* SBFProceduralWallpaperBundleClasses(
    int* count) {
    if (count) *count = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);
    return kClasses;
}

// What the hook library sends the engine's wallpaper: "startAnalytics",
// "startService", "stopServer". False for anything else.
extern "C" __attribute__((visibility("default"))) bool TalvoWallpaperSend(SBFProceduralWallpaper* wallpaper,
                                                                          const char* selector) {
    TalvoWallpaperView* view = dynamic_cast<TalvoWallpaperView*>(wallpaper);
    if (!view || !selector) return false;
    const std::string s = selector;
    if (s == "startAnalytics")
        view->startAnalytics();
    else if (s == "startService")
        view->startService();
    else if (s == "stopServer")
        view->stopServer();
    else
        return false;
    return true;
}
