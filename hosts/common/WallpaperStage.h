#ifndef HOSTS_COMMON_WALLPAPERSTAGE_H
#define HOSTS_COMMON_WALLPAPERSTAGE_H

#include "Scenario.h"

#include <functional>
#include <memory>
#include <vector>

class SBFProceduralWallpaper;
class ScreenWindow;

namespace sdk {
class EndSignals;
class TouchInjector;
}

namespace host {

class FrameSink;
struct Options;
class WallpaperBundle;

// The home screen's own classes, when a hook library is loaded: the stage
// hands them the wallpapers and the steps that it otherwise performs by
// direct calls.
class HomeScreenDriver {
public:
    virtual ~HomeScreenDriver() {}
    // A new wallpaper: shown in the home screen's views; its services
    // start when the hook library starts them.
    virtual void wallpaperCreated(SBFProceduralWallpaper* wallpaper) = 0;
    virtual void wallpaperFreed(SBFProceduralWallpaper* wallpaper) = 0;
    // Performs a step of its own (lock, unlock, update, touches); false
    // for the others.
    virtual bool perform(const Step& step) = 0;
    // Where the window's mouse goes.
    virtual sdk::TouchInjector* touches() = 0;
};

// The home screen's side of its wallpapers: creates them from the
// bundle's class, hands touches to the newest one, performs scenario
// steps and frees them, and runs the display link until the frames are
// done.
class WallpaperStage {
public:
    explicit WallpaperStage(const WallpaperBundle& bundle);
    ~WallpaperStage();
    WallpaperStage(const WallpaperStage&) = delete;
    WallpaperStage& operator=(const WallpaperStage&) = delete;

    // Creates a wallpaper of the screen's size with its class's preset
    // options, lays it out, animates it and sends it what the hook
    // library sends once the device is unlocked.
    bool create();
    // Frees the index-th wallpaper created (0 first); logs when it is gone.
    void free(size_t index);
    void freeAll();
    // The newest wallpaper still alive, or null.
    SBFProceduralWallpaper* newest() const;

    // Not owned; null: direct calls.
    void setHomeScreen(HomeScreenDriver* driver) { m_pHomeScreen = driver; }

    // Performs one scenario step; presented counts the frames so far.
    void perform(const Step& step, int presented);

    // Runs until the frames are done: in the window (real time, mouse
    // events between run-loop passes, until it is closed), on the real
    // clock, or on the stepped clock one display refresh at a time with
    // the scenario's steps.
    void run(const Options& options, FrameSink& sink, ScreenWindow* window, const Scenario& steps);
    // Called after every display refresh of the stepped clock.
    void setAfterRefresh(std::function<void()> hook) { m_afterRefresh = std::move(hook); }
    // Makes run() return after the current pass, whatever its mode.
    void requestStop();
    // The signal (SIGTERM, SIGINT) that ended run(), or 0. A signal ends
    // the run the way its last frame does, so the frames are still counted
    // and written; a second one ends the process at once.
    int endSignal() const { return m_nEndSignal; }
    // "SIGTERM", "SIGINT" or "a signal", for the lines that name it.
    const char* endSignalName() const;

private:
    void touchNewest();
    void runUntilDone(const Options& options, FrameSink& sink, ScreenWindow* window, const Scenario& steps);
    void performStep(const Step& step, int presented);

    const WallpaperBundle& m_bundle;
    std::vector<SBFProceduralWallpaper*> m_wallpapers;
    std::unique_ptr<sdk::TouchInjector> m_touches;
    std::function<void()> m_afterRefresh;
    HomeScreenDriver* m_pHomeScreen = nullptr;
    bool m_bStopRequested = false;
    int m_nEndSignal = 0;
    std::unique_ptr<sdk::EndSignals> m_signals;
};

}  // namespace host

#endif
