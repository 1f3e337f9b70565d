/*
 * Joins an engine view and a procedural wallpaper in one object: view() returns the object itself,
 * so the view a caller puts on screen is the same one that takes the wallpaper calls and runs the
 * engine. Only the small accessors have their bodies here. The extern constants belong to the same
 * interface and give the names and paths its users share.
 */
#ifndef TALVO_ENGINE_TALVOWALLPAPERVIEW_H
#define TALVO_ENGINE_TALVOWALLPAPERVIEW_H

#include "EngineView.h"
#include "Foundation/NSValue.h"
#include "SpringBoard/SBFProceduralWallpaper.h"

#include <string>

extern const char* const dSettingsFilePath;
extern const char* const dSettingsWallpaperID;
extern const char* const dDefaultWallpaperID;
extern const char* const dRootPath;
extern const char* const dAnalyticsAppVersion;
// The name under which the settings file holds the analytics API key.
extern const char* const dAnalyticsApiKey;

// The procedural wallpaper that runs the engine: an engine view that
// shows the package named in the shared preferences and answers the
// change-wallpaper message.
class TalvoWallpaperView : public EngineView, public SBFProceduralWallpaper {
public:
    static const char* identifier() { return "TalvoWallpaperView"; }
    static bool colorChangesSignificantly() { return true; }
    static NSArray presetWallpaperOptions();

    TalvoWallpaperView();
    ~TalvoWallpaperView() override;

    UIView* initWithFrame(const CGRect& frame) override;
    void layoutSubviews() override;
    std::string description() const override { return "TalvoWallpaperView"; }
    const char* className() const override { return "TalvoWallpaperView"; }

    // SBFProceduralWallpaper
    SBFProceduralWallpaperDelegate* delegate() const override { return _delegate; }
    // Stored as a plain pointer and not retained here, so the delegate must outlive its use by
    // this view or be replaced with null first.
    void setDelegate(SBFProceduralWallpaperDelegate* delegate) override { _delegate = delegate; }
    void setAnimating(bool animating) override;
    // Adds no reference for the caller: the pointer is good only as long as this object is.
    UIView* view() override { return this; }
    // Drops the options, so passing some changes nothing in this view.
    void setWallpaperOptions(const NSDictionary& options) override {}
    void setWallpaperVariant(long variant) override;

    bool showWallpaperWithID(const std::string* wallpaperId);
    void destroyContext() override;
    void setTouchView(UIView* view);

    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;

    void startAnalytics();
    void startService();
    void stopServer();
    NSDictionary handleClientCommandWithUserInfo(const std::string& name, const NSDictionary& userInfo);

private:
    SBFProceduralWallpaperDelegate* _delegate;
};

#endif
