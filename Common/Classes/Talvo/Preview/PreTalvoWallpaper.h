#ifndef TALVO_PREVIEW_PRETALVOWALLPAPER_H
#define TALVO_PREVIEW_PRETALVOWALLPAPER_H

#include "UIKit/UIView.h"

#include <string>

namespace talvo2d {
class EAGLView;
}
namespace sdk {
class PresentedFrame;
}

// The full-screen view that plays a downloaded package in the
// application's own engine: it starts the engine, carries its GL view,
// passes its touches on, pauses and resumes it and tears it down. Each
// presented frame is read back and becomes the GL view's layer picture,
// so the page's compositor draws it with the buttons above it.
class PreTalvoWallpaper : public UIView {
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
    void setAnimating(bool animating);
    bool animating() const { return _animating; }
    void destroyContext();

    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;

    talvo2d::EAGLView* glView() const { return _glView; }
    // Whether a preview view's engine exists (started and not torn down).
    static bool engineRunning();
    // Frames read back into the page so far.
    unsigned long long framesShown() const { return m_ullFramesShown; }

private:
    static void framePresented(const sdk::PresentedFrame& frame);

    talvo2d::EAGLView* _glView = nullptr;
    bool _animating = false;
    unsigned long long m_ullFramesShown = 0;
};

#endif
