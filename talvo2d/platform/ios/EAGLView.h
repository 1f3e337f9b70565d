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

    const std::string& pixelFormat() const { return m_sPixelformat; }
    GLuint depthFormat() const { return m_uDepthFormat; }
    CGSize surfaceSize() const { return m_tSize; }
    EAGLContext* context() const { return m_pContext; }
    CCESRenderer* renderer() const { return m_pRenderer; }
    bool multiSampling() const { return m_bMultiSampling; }
    void setMultiSampling(bool on) { m_bMultiSampling = on; }
    bool isKeyboardShown() const { return m_bIsKeyboardShown; }
    UIView* touchView() const { return m_pTouchView; }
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
    CGRect caretRectForPosition() const { return m_tCaretRect; }

    // Keyboard.
    void didMoveToWindow() override;
    void onUIKeyboardNotification(const NSNotification& notification);
    void handleTouchesAfterKeyboardShow();
    void doAnimationWhenKeyboardMoveWithDurationDistance(float duration, float distance);

    // A batch of touches larger than this is cut to it.
    static const int kMaxTouchesPerBatch = 10;

    const char* className() const override { return "EAGLView"; }
    ~EAGLView() override;

private:
    void reportTouches(const UITouchSet& touches, int phase);

    CCESRenderer* m_pRenderer;
    EAGLContext* m_pContext;
    std::string m_sPixelformat;
    GLuint m_uDepthFormat;
    bool m_bPreserveBackbuffer;
    CGSize m_tSize;
    unsigned int m_uRequestedSamples;
    bool m_bIsUseUITextField;
    std::string* m_pMarkedText;
    CGRect m_tCaretRect;
    CGRect m_tOriginalRect;
    NSNotification* m_pKeyboardShowNotification;
    bool m_bIsKeyboardShown;
    bool m_bMultiSampling;
    UIView* m_pTouchView;
    bool m_bObservingKeyboard;
    bool m_bSurfaceReady;
};

}  // namespace talvo2d

#endif
