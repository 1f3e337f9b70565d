#ifndef SPRINGBOARD_SPRINGBOARDHOME_H
#define SPRINGBOARD_SPRINGBOARDHOME_H

#include "WallpaperStage.h"

#include <memory>

class SBFProceduralWallpaperView;
class SBRootIconListView;
class UIWindow;

// The home screen drawn with its own classes, for a host with the hook
// library loaded. The window holds, bottom up, the wallpaper view (the
// plug-in's view inside), a transparent icon page and, while locked, the
// lock-screen view; touches are hit-tested in it, recognisers first. The
// lock, unlock and full wallpaper updates go through the runtime, where
// the hook library sees them. The home screen starts on the lock screen
// (the wallpaper showing) and makes its first full update; one that starts
// unlocked is then unlocked at once, as its owner unlocks a phone that
// wakes.
class SpringBoardHome : public host::HomeScreenDriver {
public:
    // registerSpringBoardClasses() first, then the hook libraries.
    explicit SpringBoardHome(bool startsUnlocked = false);
    ~SpringBoardHome() override;
    SpringBoardHome(const SpringBoardHome&) = delete;
    SpringBoardHome& operator=(const SpringBoardHome&) = delete;

    void wallpaperCreated(SBFProceduralWallpaper* wallpaper) override;
    void wallpaperFreed(SBFProceduralWallpaper* wallpaper) override;
    bool perform(const host::Step& step) override;
    sdk::TouchInjector* touches() override { return m_touches.get(); }

    UIWindow* window() const { return m_pWindow; }
    SBRootIconListView* iconList() const { return m_pIconList; }

private:
    void showLockScreen(bool locked);

    UIWindow* m_pWindow;
    SBFProceduralWallpaperView* m_pWallpaperView;
    SBRootIconListView* m_pIconList = nullptr;
    SBFProceduralWallpaper* m_pCurrent = nullptr;
    bool m_bStarted = false;
    bool m_bStartsUnlocked;
    std::unique_ptr<sdk::TouchInjector> m_touches;
};

#endif
