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
    // configuration could be read.
    bool runWallpaperWithID(const char* wallpaperId, const char* rootPath);
};

#endif
