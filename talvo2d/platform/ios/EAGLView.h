/*
 * Joins a UIKit-style view to an OpenGL ES renderer and to the system keyboard. The static
 * factories and the init methods take the same surface choices in growing detail, from a frame
 * alone up to depth, back buffer, sharegroup and sampling. After that, layout and buffer swaps
 * drive the surface, while touch and text callbacks arrive through overrides of the two base
 * classes. The native edit boxes reach the view through its shared instance, use it as the parent
 * of their text fields and call its keyboard animation methods.
 */
#ifndef TALVO2D_PLATFORM_IOS_EAGLVIEW_H
#define TALVO2D_PLATFORM_IOS_EAGLVIEW_H

#include <string>

#include <GLES2/gl2.h>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UITextInput.h"
#include "UIKit/UIView.h"

class CAEAGLLayer;
// A forward declaration is enough, as this header handles the type by pointer alone; code that
// calls into it must include the real header.
class EAGLContext;
class EAGLSharegroup;

namespace talvo2d {

class CCESRenderer;

// The platform view that carries the engine's GL surface: it owns the
// renderer (and through it the context and frame buffers), presents each
// frame, queues the platform's touches for the engine's next frame and
// is the text-input responder. The most recently initialised view is the
// shared one.
class EAGLView : public UIView, public UITextInput
{
public:
    static EAGLView* viewWithFrame(const CGRect& frame);
    static EAGLView* viewWithFramePixelFormat(const CGRect& frame, const std::string& format);
    static EAGLView* viewWithFramePixelFormatDepthFormat(const CGRect& frame, const std::string& format, GLuint depth);
    static EAGLView* viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        const CGRect& frame, const std::string& format, GLuint depth, bool retained, EAGLSharegroup* sharegroup,
        bool multisampling, unsigned int samples);
    // Callers test the result for null on each use, as the edit box code does, and do not keep it,
    // because the shared view can change when another one is initialised.
    static EAGLView* sharedEGLView();

    EAGLView();
    // Returns UIView* to match the base signature, whereas the longer initialisers return
    // EAGLView*.
    UIView* initWithFrame(const CGRect& frame) override;
    EAGLView* initWithFramePixelFormat(const CGRect& frame, const std::string& format);
    EAGLView* initWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        const CGRect& frame, const std::string& format, GLuint depth, bool retained, EAGLSharegroup* sharegroup,
        bool sampling, unsigned int nSamples);

    CALayer* newLayer() const override;
    // The sharegroup is passed in because no field of the view keeps it; a caller that needs it
    // again has to hold on to it.
    bool setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup);
    // Returns nothing, so a failed resize shows only through isSurfaceReady().
    void layoutSubviews() override;
    void swapBuffers();

    int getWidth();
    int getHeight();
    // Static, so a format name can be turned into its GL value before any view exists.
    static GLenum convertPixelFormat(const std::string& pixelFormat);
    CGPoint convertPointFromViewToSurface(CGPoint point);
    CGRect convertRectFromViewToSurface(CGRect rect);

    // Returns a reference to the member, which is valid only as long as the view; copy the string
    // to keep it longer.
    const std::string& pixelFormat() const { return pixelformat_; }
    GLuint depthFormat() const { return depthFormat_; }
    CGSize surfaceSize() const { return size_; }
    // Hands out a borrowed pointer: the context belongs to the renderer and must not be used once
    // the view is gone.
    EAGLContext* context() const { return context_; }
    CCESRenderer* renderer() const { return renderer_; }
    bool multiSampling() const { return multiSampling_; }
    // Only records the flag. It rebuilds no frame buffer and leaves requestedSamples_ as it was.
    void setMultiSampling(bool on) { multiSampling_ = on; }
    // The edit box reads this when a field begins editing; true means the keyboard is already up,
    // so the view has to adjust for the new field.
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
    // Constant, so it says nothing about whether the engine's own text field holds characters.
    bool hasText() override { return false; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // The text comes by pointer, so null can be told from an empty string. No selected range is
    // passed, despite the name.
    void setMarkedTextSelectedRange(const std::string* markedText) override;
    void unmarkText() override;
    // The rest of the text-input conversation: the engine keeps no
    // document, so there are no positions, ranges or geometry to give
    // (null, empty, 0 or the null rectangle) and changes have no effect.
    std::string textInRange(UITextRange* range) override;
    void replaceRangeWithText(UITextRange* range, const std::string& text) override;
    UITextRange* selectedTextRange() override;
    void setSelectedTextRange(UITextRange* range) override;
    UITextRange* markedTextRange() override;
    NSObject* markedTextStyle() override;
    void setMarkedTextStyle(NSObject* style) override;
    // Not an override, unlike its neighbours, so it can be called only through an EAGLView and not
    // through UITextInput.
    void setMarkedTextRange(UITextRange* range);
    // Both ends of the document are null, so a caller has no position from which to start walking
    // the text.
    UITextPosition* beginningOfDocument() override { return nullptr; }
    UITextPosition* endOfDocument() override { return nullptr; }
    UITextRange* textRangeFromPositionToPosition(UITextPosition* from, UITextPosition* to) override;
    UITextPosition* positionFromPositionOffset(UITextPosition* position, long offset) override;
    UITextPosition* positionFromPositionInDirectionOffset(UITextPosition* position, UITextLayoutDirection direction,
                                                          long offset) override;
    NSComparisonResult comparePositionToPosition(UITextPosition* position, UITextPosition* other) override;
    long offsetFromPositionToPosition(UITextPosition* from, UITextPosition* to) override;
    UITextPosition* positionWithinRangeFarthestInDirection(UITextRange* range,
                                                           UITextLayoutDirection direction) override;
    UITextRange* characterRangeByExtendingPositionInDirection(UITextPosition* position,
                                                              UITextLayoutDirection direction) override;
    UITextWritingDirection baseWritingDirectionForPositionInDirection(UITextPosition* position,
                                                                    UITextStorageDirection direction) override;
    void setBaseWritingDirectionForRange(UITextWritingDirection direction, UITextRange* range) override;
    CGRect firstRectForRange(UITextRange* range) override;
    CGRect caretRectForPosition(UITextPosition* position) override;
    NSObject* selectionRectsForRange(UITextRange* range) override;
    UITextPosition* closestPositionToPoint(CGPoint point) override;
    UITextPosition* closestPositionToPointWithinRange(CGPoint point, UITextRange* range) override;
    UITextRange* characterRangeAtPoint(CGPoint point) override;
    UITextInputDelegate* inputDelegate() override { return inputDelegate_; }
    // Stores the bare pointer. Whoever sets a delegate must set null before destroying it, or
    // inputDelegate() will return a dangling pointer.
    void setInputDelegate(UITextInputDelegate* delegate) override { inputDelegate_ = delegate; }
    UITextInputTokenizer* tokenizer() override { return nullptr; }

    // Keyboard.
    void didMoveToWindow() override;
    void onUIKeyboardNotification(const NSNotification& notification);
    void handleTouchesAfterKeyboardShow();
    // Reached from EditBoxImplIOS::animationSelector(), on a later run loop turn than the one in
    // which the new field began editing.
    void doAnimationWhenAnotherEditBeClicked();
    const NSNotification* keyboardShowNotification() const { return keyboardShowNotification_; }
    // No automatic capitals (UITextAutocapitalizationTypeNone).
    int autocapitalizationType() const { return 0; }
    // Public because the edit box forwards its own call of the same name here; the view does the
    // moving, not the text field.
    void doAnimationWhenKeyboardMoveWithDurationDistance(float duration, float distance);

    // A batch of touches larger than this is cut to it.
    static const int kMaxTouchesPerBatch = 10;

    const char* className() const override { return "EAGLView"; }
    ~EAGLView() override;

private:
    // One phase goes with the whole set, so touches in different phases need separate calls.
    void reportTouches(const UITouchSet& touches, int phase);

    // Apart from inputDelegate_, the pointers, numbers and flags below have no default here, so
    // the constructor must set them; a new field of that kind needs the same.
    CCESRenderer* renderer_;
    EAGLContext* context_;
    std::string pixelformat_;
    GLuint depthFormat_;
    bool preserveBackbuffer_;
    CGSize size_;
    // Held apart from multiSampling_, so switching the flag off and on does not lose the count.
    unsigned int requestedSamples_;
    bool isUseUITextField;
    // A pointer rather than a value, which leaves room for null as a state distinct from empty
    // marked text.
    std::string* markedText_;
    CGRect caretRect_;
    UITextInputDelegate* inputDelegate_ = nullptr;  // not retained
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
