#ifndef TALVO2D_PLATFORM_IOS_EAGLVIEW_H
#define TALVO2D_PLATFORM_IOS_EAGLVIEW_H

#include <string>

#include <GLES2/gl2.h>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIView.h"

class CAEAGLLayer;
class EAGLContext;
class EAGLSharegroup;

namespace talvo2d {

class CCESRenderer;

// The platform view that carries the engine's GL surface: it owns the
// renderer (and through it the context and frame buffers), presents each
// frame, queues the platform's touches for the engine's next frame and
// is the text-input responder. The most recently initialised view is the
// shared one.
class EAGLView : public UIView
{
public:
    static EAGLView* viewWithFrame(const CGRect& frame);
    static EAGLView* viewWithFramePixelFormat(const CGRect& frame, const std::string& format);
    static EAGLView* viewWithFramePixelFormatDepthFormat(const CGRect& frame, const std::string& format, GLuint depth);
    static EAGLView* viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        const CGRect& frame, const std::string& format, GLuint depth, bool retained, EAGLSharegroup* sharegroup,
        bool multisampling, unsigned int samples);
    static EAGLView* sharedEGLView();

    EAGLView();
    UIView* initWithFrame(const CGRect& frame) override;
    EAGLView* initWithFramePixelFormat(const CGRect& frame, const std::string& format);
    EAGLView* initWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        const CGRect& frame, const std::string& format, GLuint depth, bool retained, EAGLSharegroup* sharegroup,
        bool sampling, unsigned int nSamples);

    CALayer* newLayer() const override;
    bool setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup);
    void layoutSubviews() override;
    void swapBuffers();

    int getWidth();
    int getHeight();
    static GLenum convertPixelFormat(const std::string& pixelFormat);
    CGPoint convertPointFromViewToSurface(CGPoint point);
    CGRect convertRectFromViewToSurface(CGRect rect);

    const std::string& pixelFormat() const { return pixelformat_; }
    GLuint depthFormat() const { return depthFormat_; }
    CGSize surfaceSize() const { return size_; }
    EAGLContext* context() const { return context_; }
    CCESRenderer* renderer() const { return renderer_; }
    bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool on) { multiSampling_ = on; }
    bool isKeyboardShown() const { return isKeyboardShown_; }
    UIView* touchView() const { return _touchView; }
    // False after a layout whose resize failed.
    bool isSurfaceReady() const { return m_bSurfaceReady; }
    void setTouchView(UIView* view);

    // Touches: queued on the engine view for the next frame.
    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;

    // Text input.
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool hasText() { return false; }
    void insertText(const std::string& text);
    void deleteBackward();
    void setMarkedTextSelectedRange(const std::string* markedText);
    void unmarkText();
    CGRect caretRectForPosition() const { return caretRect_; }

    // Keyboard.
    void didMoveToWindow() override;
    void onUIKeyboardNotification(const NSNotification& notification);
    void handleTouchesAfterKeyboardShow();
    void doAnimationWhenAnotherEditBeClicked();
    const NSNotification* keyboardShowNotification() const { return keyboardShowNotification_; }
    // No automatic capitals (UITextAutocapitalizationTypeNone).
    int autocapitalizationType() const { return 0; }
    void doAnimationWhenKeyboardMoveWithDurationDistance(float duration, float distance);

    // A batch of touches larger than this is cut to it.
    static const int kMaxTouchesPerBatch = 10;

    const char* className() const override { return "EAGLView"; }
    ~EAGLView() override;

private:
    void reportTouches(const UITouchSet& touches, int phase);

    CCESRenderer* renderer_;
    EAGLContext* context_;
    std::string pixelformat_;
    GLuint depthFormat_;
    bool preserveBackbuffer_;
    CGSize size_;
    unsigned int requestedSamples_;
    bool isUseUITextField;
    std::string* markedText_;
    CGRect caretRect_;
    CGRect originalRect_;
    NSNotification* keyboardShowNotification_;
    bool isKeyboardShown_;
    bool multiSampling_;
    UIView* _touchView;
    bool m_bObservingKeyboard;
    bool m_bSurfaceReady;
};

}  // namespace talvo2d

#endif
