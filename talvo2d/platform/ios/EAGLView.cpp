/*
 * Hosts the engine's GL surface in a UIKit view and carries input from the system to the engine.
 * Initialisation configures the layer, creates the renderer and publishes the view as the shared
 * one; layout then sizes the buffers and draws, and swapBuffers presents each frame. Touches are
 * scaled to pixels and sent to the engine view, while typed text and keyboard notifications go to
 * the input dispatcher. The keyboard state set by those notifications also decides whether touches
 * reach the engine or dismiss the keyboard.
 */
#include "platform/ios/EAGLView.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>
#include <cstdint>
#include <cstdio>

#include "CCDirector.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/CCES2Renderer.h"
#include "text_input_node/CCIMEDispatcher.h"

namespace talvo2d {

// The view initialised last, held without a reference. The destructor clears it, and
// layoutSubviews does nothing for a view that is no longer the one stored here.
static EAGLView* s_view = nullptr;

EAGLView* EAGLView::sharedEGLView()
{
    return s_view;
}

EAGLView* EAGLView::viewWithFrame(const CGRect& frame)
{
    EAGLView* view = static_cast<EAGLView*>((new EAGLView())->initWithFrame(frame));
    if (view) view->autorelease();
    return view;
}

EAGLView* EAGLView::viewWithFramePixelFormat(const CGRect& frame, const std::string& format)
{
    EAGLView* view = (new EAGLView())->initWithFramePixelFormat(frame, format);
    if (view) view->autorelease();
    return view;
}

EAGLView* EAGLView::viewWithFramePixelFormatDepthFormat(const CGRect& frame, const std::string& format, GLuint depth)
{
    return viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        frame, format, depth, false, nullptr, false, 0);
}

// The result is autoreleased, so a caller that wants to keep the view must retain it. A failed
// initialisation gives null.
EAGLView* EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
    const CGRect& frame, const std::string& format, GLuint depth, bool retained, EAGLSharegroup* sharegroup,
    bool multisampling, unsigned int samples)
{
    EAGLView* view = (new EAGLView())->initWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        frame, format, depth, retained, sharegroup, multisampling, samples);
    if (view) view->autorelease();
    return view;
}

EAGLView::EAGLView()
    : renderer_(nullptr)
    , context_(nullptr)
    , depthFormat_(0)
    , preserveBackbuffer_(false)
    , requestedSamples_(0)
    , isUseUITextField(true)
    , markedText_(nullptr)
    , caretRect_(CGRectMake(0, 0, 0, 0))
    , originalRect_(CGRectMake(0, 0, 0, 0))
    , keyboardShowNotification_(nullptr)
    , isKeyboardShown_(false)
    , multiSampling_(false)
    , _touchView(nullptr)
    , m_bObservingKeyboard(false)
    , m_bSurfaceReady(true)
{
}

// setupSurfaceWithSharegroup and layoutSubviews cast layer() to CAEAGLLayer without a check, so
// this must keep returning that type or one derived from it.
CALayer* EAGLView::newLayer() const
{
    return new CAEAGLLayer();
}

UIView* EAGLView::initWithFrame(const CGRect& frame)
{
    return initWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

EAGLView* EAGLView::initWithFramePixelFormat(const CGRect& frame, const std::string& format)
{
    return initWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        frame, format, 0, false, nullptr, false, 0);
}

// The shorter initialisers end up here with their defaults filled in, so setup shared by them
// belongs in this one.
EAGLView* EAGLView::initWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
    const CGRect& frame, const std::string& format, GLuint depth, bool retained, EAGLSharegroup* sharegroup,
    bool sampling, unsigned int nSamples)
{
    if (!UIView::initWithFrame(frame)) {
        return nullptr;
    }
    isUseUITextField = true;
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = sampling;
    requestedSamples_ = nSamples;
    preserveBackbuffer_ = retained;
    delete markedText_;
    markedText_ = nullptr;

    // On failure the view gives up its own reference before returning null, so the caller must not
    // release or use the old pointer.
    if (!setupSurfaceWithSharegroup(sharegroup)) {
        release();
        return nullptr;
    }

    // Published after the surface is set up, so a failed initialisation leaves the earlier shared
    // view in place.
    s_view = this;
    // The resting frame from which the keyboard animation measures its offset.
    originalRect_ = this->frame();
    delete keyboardShowNotification_;
    keyboardShowNotification_ = nullptr;

    setContentScaleFactor(UIScreen::mainScreen()->scale());
    return this;
}

bool EAGLView::setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup)
{
    CAEAGLLayer* eaglLayer = static_cast<CAEAGLLayer*>(layer());
    eaglLayer->setOpaque(true);
    // These must be on the layer before render buffer storage is allocated from it, because the
    // storage takes its colour format and retained backing from them.
    NSDictionary properties;
    properties[kEAGLDrawablePropertyRetainedBacking] = NSValue::numberWithBool(preserveBackbuffer_);
    properties[kEAGLDrawablePropertyColorFormat] = NSValue(pixelformat_);
    eaglLayer->setDrawableProperties(properties);

    CCES2Renderer* renderer = new CCES2Renderer();
    // The initialiser releases the renderer itself when it fails, so null here leaves nothing to
    // clean up.
    renderer_ = renderer->initWithDepthFormatWithPixelFormatWithSharegroupWithMultiSamplingWithNumberOfSamples(
        depthFormat_, convertPixelFormat(pixelformat_), sharegroup, multiSampling_, requestedSamples_);
    if (!renderer_) {
        // Without GL there is nothing to show: the view refuses to exist
        // rather than stopping the host.
        CCLog("Assert failed: %s", "OpenGL ES 2.O is required.");
        return false;
    }
    // Borrowed from the renderer without a retain: it must not be released here, nor used once
    // renderer_ is gone.
    context_ = renderer_->context();

    GLenum error = glGetError();
    if (error) {
        printf("OpenGL error 0x%04X in %s %d\n", error, "-[EAGLView setupSurfaceWithSharegroup:]", 245);
    }
    return true;
}

void EAGLView::layoutSubviews()
{
    // A layout asked for while this view was the engine's may run after
    // its owner let it go and another view took the engine (the pending
    // layout keeps it alive until then): it must neither make its own
    // context current nor draw the other view's scene into it.
    if (s_view != this) return;
    m_bSurfaceReady = renderer_->resizeFromLayer(static_cast<CAEAGLLayer*>(layer()));
    // New storage holds no frame: one held on screen would show whatever
    // the buffer holds now, so the frames draw again.
    CCDirector::sharedDirector()->holdFrameWhileRunning(nullptr);
    if (!m_bSurfaceReady) {
        // The frame buffer is unusable at this size: say so, and let the
        // engine view report that it is not ready.
        CCLog("EAGLView: resize failed, the GL surface is not ready");
    }
    // Kept in pixels; the view-to-surface conversions scale by it, so it has to be refreshed
    // whenever the storage changes.
    size_ = renderer_->backingSize();
    CCDirector::sharedDirector()->drawScene();
}

void EAGLView::swapBuffers()
{
    if (multiSampling_) {
        // The multisample frame buffer is resolved into the default one;
        // without the extension the frame is presented as drawn.
        typedef void (*ResolveFunction)(void);
        // Looked up at the first multisampled present and kept for later ones; null means the
        // driver has no such function.
        static ResolveFunction resolve = reinterpret_cast<ResolveFunction>(
            eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));  // driver: the frame's presenting, once a frame
        // The resolve copies from the read binding to the draw binding, so the multisample buffer
        // is the source and the default one the target.
        glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, renderer_->msaaFrameBuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, renderer_->defaultFrameBuffer());
        if (resolve) {
            resolve();
        }
        glGetError();  // the binding targets need the extension too
        glBindFramebuffer(GL_FRAMEBUFFER, renderer_->defaultFrameBuffer());
    }
    // Presents whichever render buffer is bound to GL_RENDERBUFFER. Nothing in this method binds
    // one, so the colour buffer must already be bound.
    if (!context_->presentRenderbuffer(GL_RENDERBUFFER)) TALVO_TRACE("EAGLView: present failed");
    if (isPluginFlavour()) {
        GLenum error = glGetError();
        if (error) {
            printf("OpenGL error 0x%04X in %s %d\n", error, "-[EAGLView swapBuffers]", 327);
        }
    }
    if (multiSampling_) {
        // Presenting left the default frame buffer bound; the next frame has to be drawn into the
        // multisample one again.
        glBindFramebuffer(GL_FRAMEBUFFER, renderer_->msaaFrameBuffer());
    }
}

// Bounds are in points, so the content scale turns them into pixels: 320 points at scale 2 give
// 640. A fraction is cut off, not rounded.
int EAGLView::getWidth()
{
    return (int)(bounds().size.width * contentScaleFactor());
}

int EAGLView::getHeight()
{
    return (int)(bounds().size.height * contentScaleFactor());
}

// Any format string other than RGB565, an unknown one included, falls back to the 8-bit RGBA
// format.
GLenum EAGLView::convertPixelFormat(const std::string& pixelFormat)
{
    if (pixelFormat == kEAGLColorFormatRGB565) {
        return GL_RGB565;
    }
    return 0x8058;  // GL_RGBA8_OES
}

// Takes the point as a fraction of the bounds and applies it to the backing size: x = 80 in bounds
// 320 wide with a 640 pixel surface gives 80 / 320 * 640 = 160. The bounds are divisors, so
// neither side may be zero.
CGPoint EAGLView::convertPointFromViewToSurface(CGPoint point)
{
    CGRect b = bounds();
    return CGPointMake((point.x - b.origin.x) / b.size.width * size_.width,
                       (point.y - b.origin.y) / b.size.height * size_.height);
}

// The origin is shifted by the bounds' origin and scaled as for a point; the width and height are
// lengths and are scaled without the shift.
CGRect EAGLView::convertRectFromViewToSurface(CGRect rect)
{
    CGRect b = bounds();
    return CGRectMake((rect.origin.x - b.origin.x) / b.size.width * size_.width,
                      (rect.origin.y - b.origin.y) / b.size.height * size_.height,
                      rect.size.width / b.size.width * size_.width,
                      rect.size.height / b.size.height * size_.height);
}

void EAGLView::setTouchView(UIView* view)
{
    // Retaining before releasing keeps the view alive when the same one is set again and this
    // holds its last reference.
    sdkRetain(view);
    sdkRelease(_touchView);
    _touchView = view;
}

// ----------------------------------------------------------------- touches

void EAGLView::reportTouches(const UITouchSet& touches, int phase)
{
    // Three parallel arrays: entry i of each describes the same touch, and the count passed on is
    // the number actually filled.
    int ids[kMaxTouchesPerBatch] = {0};
    float xs[kMaxTouchesPerBatch] = {0.0f};
    float ys[kMaxTouchesPerBatch] = {0.0f};

    float scale = (float)(s_view ? s_view->contentScaleFactor() : contentScaleFactor());
    int i = 0;
    for (UITouch* touch : touches) {
        if (i >= kMaxTouchesPerBatch) {
            break;  // the rest of an oversized batch is dropped
        }
        // Measured in the touch view's coordinates, which need not be those of this view.
        CGPoint location = touch->locationInView(_touchView);
        // The id is the low 32 bits of the touch object's address. It matches a move or an end to
        // its beginning as long as the system reports the finger with the same object.
        ids[i] = (int)(uint32_t)(uintptr_t)touch;
        // Points become pixels here: x = 10 at scale 2 is reported as 20.
        xs[i] = (float)location.x * scale;
        ys[i] = (float)location.y * scale;
        ++i;
    }

    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // The codes come from the four touch handlers below; the cancel handler passes 3, which lands
    // in the default branch.
    switch (phase) {
    case 0: view->handleTouchesBegin(i, ids, xs, ys); break;
    case 1: view->handleTouchesMove(i, ids, xs, ys); break;
    case 2: view->handleTouchesEnd(i, ids, xs, ys); break;
    default: view->handleTouchesCancel(i, ids, xs, ys); break;
    }
}

void EAGLView::touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event)
{
    (void)event;
    // While the keyboard is up, a new touch asks the active text field to give up focus and is not
    // reported. The other three handlers drop their events in that state, so the engine sees no
    // move or end for a touch it never saw begin.
    if (isKeyboardShown_) {
        handleTouchesAfterKeyboardShow();
        return;
    }
    reportTouches(touches, 0);
}

void EAGLView::touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event)
{
    (void)event;
    if (isKeyboardShown_) return;
    reportTouches(touches, 1);
}

void EAGLView::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event)
{
    (void)event;
    if (isKeyboardShown_) return;
    reportTouches(touches, 2);
}

void EAGLView::touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event)
{
    (void)event;
    if (isKeyboardShown_) return;
    reportTouches(touches, 3);
}

// -------------------------------------------------------------- text input

// The plug-in's build names each of these in the log as it is called; the
// application's says nothing.
static void logTextInputCall(const char* name)
{
    TALVO_TRACE("%s", name);
}

// Answers yes only while isUseUITextField is false, which becomeFirstResponder arranges. Merely
// asking also discards any marked text, so this is not a plain query.
bool EAGLView::canBecomeFirstResponder()
{
    delete markedText_;
    markedText_ = nullptr;
    return !isUseUITextField;
}

bool EAGLView::becomeFirstResponder()
{
    // Must be cleared before the base call, because UIKit asks canBecomeFirstResponder on the way
    // and that answers from this flag.
    isUseUITextField = false;
    return UIView::becomeFirstResponder();
}

bool EAGLView::resignFirstResponder()
{
    // Restores the state in which canBecomeFirstResponder refuses, so focus returns through
    // becomeFirstResponder.
    isUseUITextField = true;
    return UIView::resignFirstResponder();
}

void EAGLView::insertText(const std::string& text)
{
    // Final text replaces a pending composition, so the marked string is dropped and not sent as
    // well. The length passed on counts bytes, not characters.
    delete markedText_;
    markedText_ = nullptr;
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), (int)text.size());
}

void EAGLView::deleteBackward()
{
    // The composition is dropped whole, and the engine is still told to delete backwards once.
    delete markedText_;
    markedText_ = nullptr;
    CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void EAGLView::setMarkedTextSelectedRange(const std::string* markedText)
{
    logTextInputCall("setMarkedText");
    // Compares pointers, not contents. Passing the stored string itself would otherwise delete it
    // before it could be copied.
    if (markedText == markedText_) {
        return;
    }
    delete markedText_;
    // The view owns this copy; a null argument just ends the composition without inserting
    // anything.
    markedText_ = markedText ? new std::string(*markedText) : nullptr;
}

void EAGLView::unmarkText()
{
    logTextInputCall("unmarkText");
    if (!markedText_) {
        return;
    }
    // Ending the composition commits it: the marked string goes to the engine as ordinary inserted
    // text, then is cleared so that a second call does nothing.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(markedText_->c_str(), (int)markedText_->size());
    delete markedText_;
    markedText_ = nullptr;
}

// The view stores no text besides the marked string, so range and position queries have nothing to
// look up. Most of the methods from here on log the call and return an empty, null or zero answer.
std::string EAGLView::textInRange(UITextRange*)
{
    logTextInputCall("textInRange");
    return std::string();
}

void EAGLView::replaceRangeWithText(UITextRange*, const std::string&) { logTextInputCall("replaceRange"); }

UITextRange* EAGLView::selectedTextRange()
{
    // A fresh empty range on each call, autoreleased, so the caller neither receives null nor has
    // to release it.
    UITextRange* range = new UITextRange();
    range->autorelease();
    return range;
}

void EAGLView::setSelectedTextRange(UITextRange*) { logTextInputCall("UITextRange:setSelectedTextRange"); }

UITextRange* EAGLView::markedTextRange()
{
    logTextInputCall("markedTextRange");
    return nullptr;
}

NSObject* EAGLView::markedTextStyle()
{
    logTextInputCall("markedTextStyle");
    return nullptr;
}

void EAGLView::setMarkedTextStyle(NSObject*) { logTextInputCall("setMarkedTextStyle"); }

void EAGLView::setMarkedTextRange(UITextRange*) { logTextInputCall("setMarkedTextRange"); }

UITextRange* EAGLView::textRangeFromPositionToPosition(UITextPosition*, UITextPosition*)
{
    logTextInputCall("textRangeFromPosition");
    return nullptr;
}

UITextPosition* EAGLView::positionFromPositionOffset(UITextPosition*, long)
{
    logTextInputCall("positionFromPosition");
    return nullptr;
}

UITextPosition* EAGLView::positionFromPositionInDirectionOffset(UITextPosition*, UITextLayoutDirection, long)
{
    logTextInputCall("positionFromPosition");
    return nullptr;
}

NSComparisonResult EAGLView::comparePositionToPosition(UITextPosition*, UITextPosition*)
{
    logTextInputCall("comparePosition");
    // Positions carry no order here, so any two compare as equal, in line with the zero offset
    // below.
    return NSOrderedSame;
}

long EAGLView::offsetFromPositionToPosition(UITextPosition*, UITextPosition*)
{
    logTextInputCall("offsetFromPosition");
    return 0;
}

UITextPosition* EAGLView::positionWithinRangeFarthestInDirection(UITextRange*, UITextLayoutDirection)
{
    logTextInputCall("positionWithinRange");
    return nullptr;
}

UITextRange* EAGLView::characterRangeByExtendingPositionInDirection(UITextPosition*, UITextLayoutDirection)
{
    logTextInputCall("characterRangeByExtendingPosition");
    return nullptr;
}

UITextWritingDirection EAGLView::baseWritingDirectionForPositionInDirection(UITextPosition*, UITextStorageDirection)
{
    logTextInputCall("baseWritingDirectionForPosition");
    return UITextWritingDirectionNatural;
}

void EAGLView::setBaseWritingDirectionForRange(UITextWritingDirection, UITextRange*)
{
    logTextInputCall("setBaseWritingDirection");
}

CGRect EAGLView::firstRectForRange(UITextRange*)
{
    logTextInputCall("firstRectForRange");
    return CGRectNull;
}

CGRect EAGLView::caretRectForPosition(UITextPosition*)
{
    logTextInputCall("caretRectForPosition");
    // Holds the rectangle stored when the keyboard finished showing; it is all zero before that
    // and after the keyboard has hidden.
    return caretRect_;
}

NSObject* EAGLView::selectionRectsForRange(UITextRange*)
{
    logTextInputCall("selectionRectsForRange");
    return nullptr;
}

UITextPosition* EAGLView::closestPositionToPoint(CGPoint)
{
    logTextInputCall("closestPositionToPoint");
    return nullptr;
}

UITextPosition* EAGLView::closestPositionToPointWithinRange(CGPoint, UITextRange*)
{
    logTextInputCall("closestPositionToPoint");
    return nullptr;
}

UITextRange* EAGLView::characterRangeAtPoint(CGPoint)
{
    logTextInputCall("characterRangeAtPoint");
    return nullptr;
}

// ---------------------------------------------------------------- keyboard

void EAGLView::didMoveToWindow()
{
    // Registered once: moving between windows must not multiply the
    // deliveries.
    if (m_bObservingKeyboard) {
        return;
    }
    m_bObservingKeyboard = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    const char* names[] = {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                           UIKeyboardWillHideNotification, UIKeyboardDidHideNotification};
    for (const char* name : names) {
        // The null object accepts these notifications from any sender. The callback captures this
        // view as a plain pointer, so the destructor has to remove the observer.
        center->addObserverSelectorNameObject(
            this, [this](const NSNotification& n) { onUIKeyboardNotification(n); }, name, nullptr);
    }
}

// Carries the keyboard's start and end frames through several spaces in turn: view points,
// orientation-corrected points with y up, pixels, then design units. Each step expects the units
// left by the one before, so their order matters. The notification name then picks the dispatcher
// call.
void EAGLView::onUIKeyboardNotification(const NSNotification& notification)
{
    const NSDictionary& info = notification.userInfo();
    // A key missing from the notification yields the shared nil value, so the lookups below need
    // no test of their own.
    auto value = [&info](const char* key) -> const NSValue& {
        auto it = info.find(key);
        return it == info.end() ? NSValue::nil() : it->second;
    };
    CGRect begin = convertRectFromView(value(UIKeyboardFrameBeginUserInfoKey).CGRectValue(), this);
    CGRect end = convertRectFromView(value(UIKeyboardFrameEndUserInfoKey).CGRectValue(), this);
    double duration = value(UIKeyboardAnimationDurationUserInfoKey).doubleValue();
    CGSize viewSize = frame().size;

    int orientation = (int)UIApplication::sharedApplication()->statusBarOrientation();
    switch (orientation) {
    case 1:
        // Turns a distance from the top into one from the bottom: in a view 480 high, a keyboard
        // at y = 264 with height 216 gets y = 480 - 264 - 216 = 0.
        begin.origin.y = viewSize.height - begin.origin.y - begin.size.height;
        end.origin.y = viewSize.height - end.origin.y - end.size.height;
        break;
    case 2:
        // Here the x axis is mirrored and y is kept as it is.
        begin.origin.x = viewSize.width - (begin.origin.x + begin.size.width);
        end.origin.x = viewSize.width - (end.origin.x + end.size.width);
        break;
    case 3:
        // The frame is turned by a quarter, so width and height trade places and so do x and y; no
        // axis needs mirroring.
        std::swap(begin.size.width, begin.size.height);
        std::swap(end.size.width, end.size.height);
        std::swap(viewSize.width, viewSize.height);
        std::swap(begin.origin.x, begin.origin.y);
        std::swap(end.origin.x, end.origin.y);
        break;
    case 4: {
        std::swap(begin.size.width, begin.size.height);
        std::swap(end.size.width, end.size.height);
        // Swapped before the lines below use it, so its height is then the former width. For a 320
        // by 480 view and a keyboard at x = 158, y = 0, sized 162 by 480, the new size is 480 by
        // 162 and y = 320 - 158 - 162 = 0.
        std::swap(viewSize.width, viewSize.height);
        CGFloat x = begin.origin.x;
        begin.origin.x = begin.origin.y;
        begin.origin.y = viewSize.height - x - begin.size.height;
        x = end.origin.x;
        end.origin.x = end.origin.y;
        end.origin.y = viewSize.height - x - end.size.height;
        break;
    }
    default:
        break;
    }

    // Points become pixels, matching the viewport offset and scale used next. Only a scale of
    // exactly 2 is converted.
    if (contentScaleFactor() == 2.0) {
        begin = CGRectMake(begin.origin.x * 2, begin.origin.y * 2, begin.size.width * 2, begin.size.height * 2);
        end = CGRectMake(end.origin.x * 2, end.origin.y * 2, end.size.width * 2, end.size.height * 2);
    }

    CCEGLView* glView = CCEGLView::sharedOpenGLView();
    float offset = glView->getViewPortRect().origin.y;
    TALVO_TRACE("offestY = %f", offset);
    // A negative offset means the viewport starts below the frame's bottom edge. Subtracting it
    // enlarges the heights: with -40, a height of 432 becomes 472.
    if (offset < 0.0f) {
        begin.origin.y += offset;
        begin.size.height -= offset;
        end.size.height -= offset;
    }

    // The engine's scale maps design units to pixels, so its inverse brings the rectangles back: a
    // height of 472 at a vertical scale of 2 becomes 236.
    float sx = 1.0f / glView->getScaleX();
    float sy = 1.0f / glView->getScaleY();
    CCIMEKeyboardNotificationInfo notiInfo;
    notiInfo.begin = CCRectMake((float)begin.origin.x * sx, (float)begin.origin.y * sy, (float)begin.size.width * sx,
                                (float)begin.size.height * sy);
    notiInfo.end = CCRectMake((float)end.origin.x * sx, (float)end.origin.y * sy, (float)end.size.width * sx,
                              (float)end.size.height * sy);
    notiInfo.duration = (float)duration;

    CCIMEDispatcher* dispatcher = CCIMEDispatcher::sharedDispatcher();
    const std::string& name = notification.name();
    if (name == UIKeyboardWillShowNotification) {
        delete keyboardShowNotification_;
        // An owned copy that outlives this delivery, so that doAnimationWhenAnotherEditBeClicked
        // can post it again later.
        keyboardShowNotification_ = new NSNotification(notification);
        dispatcher->dispatchKeyboardWillShow(notiInfo);
    } else if (name == UIKeyboardDidShowNotification) {
        dispatcher->dispatchKeyboardDidShow(notiInfo);
        caretRect_ = end;
        caretRect_.origin.y = viewSize.height - (caretRect_.origin.y + caretRect_.size.height + UIFont::systemFontSize());
        caretRect_.size.height = 0;
        // Set once the keyboard has finished showing, not when it starts; from here on touches
        // dismiss it and are not passed to the engine.
        isKeyboardShown_ = true;
    } else if (name == UIKeyboardWillHideNotification) {
        dispatcher->dispatchKeyboardWillHide(notiInfo);
    } else if (name == UIKeyboardDidHideNotification) {
        caretRect_ = CGRectMake(0, 0, 0, 0);
        dispatcher->dispatchKeyboardDidHide(notiInfo);
        // Touches reach the engine again only after the hide has completed.
        isKeyboardShown_ = false;
    }
}

void EAGLView::handleTouchesAfterKeyboardShow()
{
    for (UIView* view : subviews()) {
        // The field is recognised by its class name, so renaming that class would stop touches
        // from dismissing the keyboard. One view at most has focus, so the search ends at the
        // first match.
        if (std::string(view->className()) == "CustomUITextField" && view->isFirstResponder()) {
            view->resignFirstResponder();
            return;
        }
    }
}

void EAGLView::doAnimationWhenAnotherEditBeClicked()
{
    // Replays the last will-show notification for its observers when focus moves to another box.
    // Before the first one has arrived there is nothing to replay and the call does nothing.
    if (keyboardShowNotification_) {
        NSNotificationCenter::defaultCenter()->postNotification(*keyboardShowNotification_);
    }
}

void EAGLView::doAnimationWhenKeyboardMoveWithDurationDistance(float duration, float distance)
{
    UIView::beginAnimationsContext("IMEKeyboardAnimation", nullptr);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDuration(duration);
    // Starting from what is on screen lets a new move take over from one still running without a
    // jump.
    UIView::setAnimationBeginsFromCurrentState(true);

    // The distance comes in design units and becomes pixels here, then points below: 100 at a
    // vertical scale of 1.5 is 150 pixels, or 75 points at content scale 2. Zero or a negative
    // distance gives no offset, which moves the view back to its resting place.
    float d = (distance > 0 ? distance : 0) * CCEGLView::sharedOpenGLView()->getScaleY();
    if (contentScaleFactor() == 2.0) {
        d /= 2.0f;
    }
    // Offsetting the resting frame, not the current one, keeps repeated calls from adding up.
    CGRect rect = originalRect_;
    // The frame does not turn with the interface, so the orientation decides which axis and sign
    // count as up. In case 1, 75 points take y from 0 to -75.
    switch ((int)UIApplication::sharedApplication()->statusBarOrientation()) {
    case 1: rect.origin.y -= d; break;
    case 2: rect.origin.y += d; break;
    case 3: rect.origin.x += d; break;
    case 4: rect.origin.x -= d; break;
    default: break;
    }
    setFrame(rect);
    UIView::commitAnimations();
}

EAGLView::~EAGLView()
{
    // No keyboard notification may reach a destroyed view, and the shared
    // view must not outlive it.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // A newer view may have taken the shared slot already, and its pointer must stay.
    if (s_view == this) {
        s_view = nullptr;
    }
    // This also ends the view's claim on context_, which was borrowed from the renderer and so is
    // not released separately.
    sdkRelease(renderer_);
    renderer_ = nullptr;
    delete keyboardShowNotification_;
    delete markedText_;
    // Balances the retain made in setTouchView.
    sdkRelease(_touchView);
}

}  // namespace talvo2d
