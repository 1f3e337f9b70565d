// The plug-in's wallpaper view as the home screen's runtime knows it: the
// class and the messages the hook library sends it, registered when the
// home screen loads the bundle.
#include "TalvoWallpaperView.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "UIKit/UITouch.h"

namespace {

// The cast gives null both for a null receiver and for an object of another class, so each handler
// below tests the result and lets such a message drop without effect.
TalvoWallpaperView* viewOf(id self) { return dynamic_cast<TalvoWallpaperView*>(self); }

void startAnalytics(id self, SEL) {
    if (TalvoWallpaperView* v = viewOf(self)) v->startAnalytics();
}
void startService(id self, SEL) {
    if (TalvoWallpaperView* v = viewOf(self)) v->startService();
}
void stopServer(id self, SEL) {
    if (TalvoWallpaperView* v = viewOf(self)) v->stopServer();
}
// An argument that is not a UIView arrives at the view as null; unlike the receiver, it is passed
// on, not dropped.
void setTouchView(id self, SEL, id view) {
    if (TalvoWallpaperView* v = viewOf(self)) v->setTouchView(dynamic_cast<UIView*>(view));
}
// The set is handed on by reference, so a null one has to be stopped here. The event stays a
// pointer and may be null when it reaches the view.
void touchesBegan(id self, SEL, const UITouchSet* touches, id event) {
    TalvoWallpaperView* v = viewOf(self);
    if (v && touches) v->touchesBeganWithEvent(*touches, dynamic_cast<UIEvent*>(event));
}
void touchesMoved(id self, SEL, const UITouchSet* touches, id event) {
    TalvoWallpaperView* v = viewOf(self);
    if (v && touches) v->touchesMovedWithEvent(*touches, dynamic_cast<UIEvent*>(event));
}
void touchesEnded(id self, SEL, const UITouchSet* touches, id event) {
    TalvoWallpaperView* v = viewOf(self);
    if (v && touches) v->touchesEndedWithEvent(*touches, dynamic_cast<UIEvent*>(event));
}
void touchesCancelled(id self, SEL, const UITouchSet* touches, id event) {
    TalvoWallpaperView* v = viewOf(self);
    if (v && touches) v->touchesCancelledWithEvent(*touches, dynamic_cast<UIEvent*>(event));
}

// Runs as the library is loaded, before any of its other code is called. The allocation gives null
// when the name is already taken, and then nothing is added.
__attribute__((constructor)) void registerWallpaperViewClass() {
    Class cls = objc_allocateClassPair(objc_getClass("UIView"), "TalvoWallpaperView", 0);
    if (!cls) return;
    // A selector has one colon per argument after self and the selector itself, and the function's
    // signature has to agree with it.
    objc::addMethod(cls, "startAnalytics", &startAnalytics);
    objc::addMethod(cls, "startService", &startService);
    objc::addMethod(cls, "stopServer", &stopServer);
    objc::addMethod(cls, "setTouchView:", &setTouchView);
    objc::addMethod(cls, "touchesBegan:withEvent:", &touchesBegan);
    objc::addMethod(cls, "touchesMoved:withEvent:", &touchesMoved);
    objc::addMethod(cls, "touchesEnded:withEvent:", &touchesEnded);
    objc::addMethod(cls, "touchesCancelled:withEvent:", &touchesCancelled);
    // Comes last, so the class can be found by name only with its eight methods in place.
    objc_registerClassPair(cls);
}

}  // namespace
