#ifndef TALVO_ENGINE_APP2DDELEGATE_H
#define TALVO_ENGINE_APP2DDELEGATE_H

#include "platform/ios/CCApplication.h"

// The plug-in's engine application: sets the engine up on every launch,
// pauses and resumes it, and starts packages by id.
class App2DDelegate : public talvo2d::CCApplication {
public:
    App2DDelegate();
    ~App2DDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Makes the package's scripts findable, reads its configuration and
    // hands the table to the scene controller. True when the
    // configuration could be read and the package was not stopped during
    // its start.
    bool runWallpaperWithID(const char* wallpaperId, const char* rootPath);

    // True when the last runWallpaperWithID read the configuration but
    // the package went over a budget (or ended itself) while starting.
    bool lastStartWasStopped() const { return m_lastStartStopped; }

    // Removes everything the running package registered (scheduled
    // functions, actions, notification observers, node, touch, keypad,
    // accelerometer and gesture handlers) and closes its interpreter. The
    // scene stays on screen, still, until the next package replaces it.
    void stopPackage();

private:
    // A fresh interpreter with the engine's packages, installed as the
    // script engine: every package runs in one of its own.
    void installScriptEngine();

    bool m_lastStartStopped = false;
};

#endif
