#include "PreTalvoWallpaper.h"

#include "PreApp2DDelegate.h"

#include "EngineHost.h"

#include "TalvoUtils.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/PackageProblems.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/UIColor.h"
#include "platform/CCCommon.h"
#include "platform/ios/EAGLView.h"

#include <mutex>

using namespace talvo2d;

namespace {

// The view whose engine runs (the director's owner), whose frames go
// into the page.
PreTalvoWallpaper* s_current = nullptr;
sdk::PresentHook s_previousHook;

PreApp2DDelegate& previewApplication() {
    static PreApp2DDelegate delegate;
    return delegate;
}

}  // namespace

PreTalvoWallpaper::PreTalvoWallpaper() : EngineView("PreTalvoWallpaper") {}

bool PreTalvoWallpaper::engineRunning() { return EngineHost::running(); }

UIView* PreTalvoWallpaper::initWithFrame(const CGRect& frame) {
    CCLogTrace("PreTalvoWallpaper::initWithFrame[begin]");
    previewApplication();
    // One hook for the process, passing other contexts' frames on.
    static std::once_flag hookOnce;
    std::call_once(hookOnce, [] { s_previousHook = sdk::setPresentHook(&PreTalvoWallpaper::framePresented); });
    takeEngine();
    s_current = this;
    // What a frame past the watch costs is the package's, not the
    // application's.
    EngineHost::watchPreviewFrames();
    if (UIView::initWithFrame(frame)) {
        setBackgroundColor(UIColor::blueColor());
        layer()->setOpaque(true);
        addGLView();
    }
    previewApplication().run();
    CCLogTrace("PreTalvoWallpaper::initWithFrame[end]");
    return this;
}

PreTalvoWallpaper::~PreTalvoWallpaper() {
    if (ownsEngine()) destroyContext();
    if (s_current == this) s_current = nullptr;
}

void PreTalvoWallpaper::layoutSubviews() { UIView::layoutSubviews(); }

bool PreTalvoWallpaper::showWallpaperWithID(const std::string& wallpaperID) {
    CCLogTrace("PreTalvoWallpaper::showWallpaperWithID %s", wallpaperID.c_str());
    PreApp2DDelegate* app = static_cast<PreApp2DDelegate*>(CCApplication::sharedApplication());
    const std::string root = talvopapers::TalvoUtils::pathForUnzipTo();
    // The id check, the package's folders and its budgets are the engine
    // application's. What the start reports is heard here, even when the
    // same text was reported at an earlier preview of the package.
    sdk::package::ProblemWatch watch(wallpaperID);
    const bool started = app->runWallpaperWithID(wallpaperID.c_str(), root.c_str());
    const std::vector<std::string> heard = watch.texts();
    m_sSetUpProblem = heard.empty() ? "" : heard.front();
    return started;
}

void PreTalvoWallpaper::setAnimating(bool animating) { changeAnimating(animating); }

void PreTalvoWallpaper::destroyContext() {
    CCLogTrace("PreTalvoWallpaper::destroyContext");
    EngineView::destroyContext();
}

void PreTalvoWallpaper::framePresented(const sdk::PresentedFrame& frame) {
    PreTalvoWallpaper* view = s_current;
    if (view && view->_glView && frame.context() == view->_glView->context()) {
        std::vector<uint8_t> rgba = frame.readPixels();
        // The GL layer is opaque: whatever alpha the engine left is not shown.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        if (CGImage* picture = CGImage::createWithPremultipliedRGBA(frame.width(), frame.height(), std::move(rgba))) {
            view->_glView->layer()->setContents(picture);
            picture->release();
            ++view->m_ullFramesShown;
        }
    }
    if (s_previousHook) s_previousHook(frame);
}
