#ifndef TALVO_ENGINE_ENGINEVIEW_H
#define TALVO_ENGINE_ENGINEVIEW_H

#include "UIKit/UIView.h"


namespace talvo2d {
class EAGLView;
}

// A view that runs the engine: the home screen's wallpaper view and the
// application's preview are both one. The newest view takes the engine
// (the one before ends, whoever owned it), carries the GL view, passes
// its touches on, pauses and resumes the engine, and ends it when it goes
// while it still owns it. What differs (the application object, the
// packages root, the messaging service, reading frames back) is the
// subclass's.
class EngineView : public UIView {
public:
    talvo2d::EAGLView* glView() const { return _glView; }
    bool animating() const { return _animating; }

    // Ends the running engine (EngineHost::end); subclasses add their own
    // lines and services around it.
    virtual void destroyContext();

    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;

protected:
    // name starts the view's log lines ("TalvoWallpaper").
    explicit EngineView(const char* name);
    // Frees the GL view. A subclass that owns the engine ends it first,
    // in its own destructor, where its destroyContext is still its own.
    ~EngineView() override;

    // Ends whatever engine runs and makes this view its owner, animating.
    void takeEngine();
    // Whether the running engine is this view's.
    bool ownsEngine() const;
    // The GL view, the screen's size, inside this view; logged when it
    // cannot be made.
    void addGLView();
    // Sends the application to the background or the foreground; false
    // (nothing done) when the view already was in that state.
    bool changeAnimating(bool animating);

    talvo2d::EAGLView* _glView = nullptr;
    bool _animating = false;

private:
    const char* m_name;
};

#endif
