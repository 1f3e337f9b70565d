#include "EngineView.h"

#include "App2DDelegate.h"
#include "EngineHost.h"
#include "LuaBudget.h"
#include "platform/CCCommon.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/EAGLView.h"

#include <cstdint>

using namespace talvo2d;

EngineView::EngineView(const char* name) : m_name(name) {}

EngineView::~EngineView() {
    if (!_glView) return;
    _glView->setTouchView(nullptr);
    EngineHost::releaseGLView(_glView);
}

void EngineView::destroyContext() {
    // The engine's end stops the package that plays and waits for the
    // drawing it queued: watched as a frame of the loop is, from here, so
    // that a wait the driver does not end is cut under that package's
    // name. Whatever the engine's passes were watched for ends after it.
    talvo_lua::LuaBudget::frameLoopReturned();
    EngineHost::end();
    talvo_lua::LuaBudget::watchFrameLoop(0);
    CCDirectorCaller::setPassHook(nullptr);
    CCDirectorCaller::setPassEndHook(nullptr);
    EngineHost::unwatchPreviewFrames();
}

void EngineView::takeEngine() {
    _animating = true;
    destroyContext();
    EngineHost::claim(reinterpret_cast<uintptr_t>(this));
}

bool EngineView::ownsEngine() const { return EngineHost::ownedBy(reinterpret_cast<uintptr_t>(this)); }

void EngineView::addGLView() {
    _glView = EngineHost::makeGLView();
    if (_glView)
        addSubview(_glView);
    else
        CCLog("%s: the GL view could not be made", m_name);
}

bool EngineView::changeAnimating(bool animating) {
    if (animating == _animating) return false;
    _animating = animating;
    App2DDelegate* app = static_cast<App2DDelegate*>(CCApplication::sharedApplication());
    if (animating)
        app->applicationWillEnterForeground();
    else
        app->applicationDidEnterBackground();
    return true;
}

void EngineView::touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesBeganWithEvent(touches, event);
}

void EngineView::touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesMovedWithEvent(touches, event);
}

void EngineView::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesEndedWithEvent(touches, event);
}

void EngineView::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) {
    if (_glView) _glView->touchesCancelledWithEvent(touches, event);
}
