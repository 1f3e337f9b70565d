#ifndef TALVO_PREVIEW_PRETALVOWALLPAPER_H
#define TALVO_PREVIEW_PRETALVOWALLPAPER_H

#include "EngineView.h"

#include <string>

namespace sdk {
class PresentedFrame;
}

// The full-screen view that plays a downloaded package in the
// application's own engine: an engine view whose application has the
// frame statistics off and whose packages root is the downloads'. Each
// presented frame is read back and becomes the GL view's layer picture,
// so the page's compositor draws it with the buttons above it.
class PreTalvoWallpaper : public EngineView {
public:
    PreTalvoWallpaper();
    ~PreTalvoWallpaper() override;

    UIView* initWithFrame(const CGRect& frame) override;
    void layoutSubviews() override;
    const char* className() const override { return "PreTalvoWallpaper"; }

    // Runs the package of that id from the packages root; false when its
    // configuration could not be read, the id is not a number, or the
    // package was stopped while it started.
    bool showWallpaperWithID(const std::string& wallpaperID);
    // What kept the last package shown from being set up as its author
    // meant (its first problem reported during the start: a script error
    // at its file and line, a file it names that is missing), or "" when
    // its start reported none. The package may be playing all the same.
    const std::string& setUpProblem() const { return m_sSetUpProblem; }
    void setAnimating(bool animating);
    void destroyContext() override;

    // Whether a preview view's engine exists (started and not torn down).
    static bool engineRunning();
    // Frames read back into the page so far.
    unsigned long long framesShown() const { return m_ullFramesShown; }

private:
    static void framePresented(const sdk::PresentedFrame& frame);

    unsigned long long m_ullFramesShown = 0;
    std::string m_sSetUpProblem;
};

#endif
