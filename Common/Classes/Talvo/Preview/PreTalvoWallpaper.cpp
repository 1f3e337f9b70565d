#include "PreTalvoWallpaper.h"

#include "PreApp2DDelegate.h"

#include "TalvoUtils.h"

#include "CCDirector.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "node/ZEZavoDAV.h"
#include "platform/CCCommon.h"
#include "platform/ios/EAGLView.h"
#include "script_support/CCScriptEngineManager.h"

#include <cstdint>
#include <mutex>

using namespace talvo2d;

namespace {

// Set while an engine started by a preview view exists, so that freeing
// a view can ask for the director's owner without building a director.
bool s_engineRunning = false;
// The view whose engine runs (the director's owner), whose frames go
// into the page.
PreTalvoWallpaper* s_current = nullptr;
sdk::PresentHook s_previousHook;

PreApp2DDelegate& previewApplication() {
    static PreApp2DDelegate delegate;
    return delegate;
}

}  // namespace

PreTalvoWallpaper::PreTalvoWallpaper() = default;

bool PreTalvoWallpaper::engineRunning() { return s_engineRunning; }

UIView* PreTalvoWallpaper::initWithFrame(const CGRect& frame) {
    CCLog("PreTalvoWallpaper::initWithFrame[begin]");
    previewApplication();
    // One hook for the process, passing other contexts' frames on.
    static std::once_flag hookOnce;
    std::call_once(hookOnce, [] { s_previousHook = sdk::setPresentHook(&PreTalvoWallpaper::framePresented); });
    _animating = true;
    destroyContext();
    CCDirector::sharedDirector()->setOwner(reinterpret_cast<uintptr_t>(this));
    s_engineRunning = true;
    s_current = this;
    if (UIView::initWithFrame(frame)) {
        setBackgroundColor(UIColor::blueColor());
        layer()->setOpaque(true);
        // Depth and stencil (GL_DEPTH24_STENCIL8_OES): SWF masks draw into
        // the stencil buffer and do nothing without one.
        _glView = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
            UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x88F0, false, nullptr, false, 0);
        if (_glView) {
            _glView->retain();
            addSubview(_glView);
        } else {
            CCLog("PreTalvoWallpaper: the GL view could not be made");
        }
    }
    previewApplication().run();
    CCLog("PreTalvoWallpaper::initWithFrame[end]");
    return this;
}

PreTalvoWallpaper::~PreTalvoWallpaper() {
    if (s_engineRunning && CCDirector::sharedDirector()->getOwner() == reinterpret_cast<uintptr_t>(this))
        destroyContext();
    if (s_current == this) s_current = nullptr;
    if (_glView) {
        _glView->removeFromSuperview();
        _glView->release();
        _glView = nullptr;
        // Freeing a GL view may leave no context current; a newer view's
        // engine goes on drawing with its own.
        EAGLView* running = s_engineRunning ? EAGLView::sharedEGLView() : nullptr;
        if (running && running->context()) EAGLContext::setCurrentContext(running->context());
    }
}

void PreTalvoWallpaper::layoutSubviews() { UIView::layoutSubviews(); }

bool PreTalvoWallpaper::showWallpaperWithID(const std::string& wallpaperID) {
    CCLog("PreTalvoWallpaper::showWallpaperWithID %s", wallpaperID.c_str());
    PreApp2DDelegate* app = static_cast<PreApp2DDelegate*>(CCApplication::sharedApplication());
    const std::string root = talvopapers::TalvoUtils::pathForUnzipTo();
    // The id check, the package's folders and its budgets are the engine
    // application's.
    return app->runWallpaperWithID(wallpaperID.c_str(), root.c_str());
}

void PreTalvoWallpaper::setAnimating(bool animating) {
    if (animating == _animating) return;
    _animating = animating;
    PreApp2DDelegate* app = static_cast<PreApp2DDelegate*>(CCApplication::sharedApplication());
    if (animating)
        app->applicationWillEnterForeground();
    else
        app->applicationDidEnterBackground();
}

void PreTalvoWallpaper::destroyContext() {
    CCLog("PreTalvoWallpaper::destroyContext");
    CCDirector::sharedDirector()->syncEnd();
    s_engineRunning = false;
    ZEZavoDAV::end();
    CCScriptEngineManager::purgeSharedManager();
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

void PreTalvoWallpaper::touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesBeganWithEvent(touches, event);
}

void PreTalvoWallpaper::touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesMovedWithEvent(touches, event);
}

void PreTalvoWallpaper::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesEndedWithEvent(touches, event);
}

void PreTalvoWallpaper::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesCancelledWithEvent(touches, event);
}
