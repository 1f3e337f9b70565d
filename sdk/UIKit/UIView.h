#ifndef SDK_UIKIT_UIVIEW_H
#define SDK_UIKIT_UIVIEW_H

#include "Foundation/CGGeometry.h"
#include "UIKit/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CALayer;
class UIColor;
class UIGestureRecognizer;
class UIWindow;

// How a view places its content (an image view's image) in its bounds.
typedef int UIViewContentMode;
enum {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
    UIViewContentModeScaleAspectFill = 2,
    UIViewContentModeCenter = 4,
};

typedef unsigned UIViewAnimationOptions;
enum : UIViewAnimationOptions {
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};

// A rectangle on screen with a layer, subviews and touch handling.
// Made the platform way: (new UIView())->initWithFrame(frame). A view
// retains its subviews. The layer is made on first use by newLayer(),
// which subclasses override where the platform overrides layerClass.
// Coordinates ignore transforms: a point in a view's space is its
// superview's point minus the frame origin plus the bounds origin.
class UIView : public UIResponder {
public:
    UIView();
    ~UIView() override;

    virtual UIView* initWithFrame(const CGRect& frame);

    CALayer* layer();
    // A new layer of this view's layer class (CALayer by default).
    virtual CALayer* newLayer() const;

    CGRect frame() const { return m_tFrame; }
    void setFrame(const CGRect& frame);
    CGRect bounds() const;
    void setBounds(const CGRect& bounds);
    CGPoint center() const;
    void setCenter(const CGPoint& center);
    // Points to pixels for the view's layer. New views take the main
    // screen's scale, except views whose layer is a GL layer, which start
    // at 1.0 as on the platform.
    CGFloat contentScaleFactor() const { return m_fContentScaleFactor; }
    virtual void setContentScaleFactor(CGFloat factor);

    UIView* superview() const { return m_pSuperview; }
    const std::vector<UIView*>& subviews() const { return m_subviews; }
    void addSubview(UIView* view);
    void insertSubviewAtIndex(UIView* view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    // The window the view is in, or null.
    virtual UIWindow* window() const;
    bool isDescendantOfView(const UIView* view) const;

    virtual void willMoveToSuperview(UIView* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* newWindow) {}
    virtual void didMoveToWindow() {}

    // Asks for layoutSubviews on the main run loop's next pass (once,
    // however often it is asked before then).
    void setNeedsLayout();
    bool needsLayout() const { return m_bNeedsLayout; }
    // Lays out now when a layout is pending.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Conversion between this view's space and another view's; a null
    // view means window coordinates (the space of the topmost superview).
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;

    // The deepest visible, interactive subview that contains the point
    // (in this view's space), this view itself, or null.
    virtual UIView* hitTestWithEvent(CGPoint point, UIEvent* event);
    virtual bool pointInsideWithEvent(CGPoint point, UIEvent* event) const;

    bool isHidden() const { return m_bHidden; }
    void setHidden(bool h) { m_bHidden = h; }
    bool isUserInteractionEnabled() const { return m_bUserInteractionEnabled; }
    void setUserInteractionEnabled(bool e) { m_bUserInteractionEnabled = e; }
    bool isMultipleTouchEnabled() const { return m_bMultipleTouchEnabled; }
    void setMultipleTouchEnabled(bool e) { m_bMultipleTouchEnabled = e; }
    // The colour behind the view's content, kept on its layer (retained;
    // null: none).
    UIColor* backgroundColor() const { return m_pBackgroundColor; }
    void setBackgroundColor(UIColor* color);
    int tag() const { return m_nTag; }
    void setTag(int t) { m_nTag = t; }
    // This view or the first descendant (depth first) with the tag.
    UIView* viewWithTag(int tag);
    // Kept as the layer's opacity.
    CGFloat alpha() const;
    void setAlpha(CGFloat a);
    bool clipsToBounds() const;
    void setClipsToBounds(bool c);
    UIViewContentMode contentMode() const { return m_nContentMode; }
    void setContentMode(UIViewContentMode m) { m_nContentMode = m; }

    // Recognisers see a touch before the view it began in (and its
    // superviews) do; retained.
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    const std::vector<UIGestureRecognizer*>& gestureRecognizers() const { return m_recognizers; }
    // Asked for each recogniser of a superview before it sees a touch that
    // began in this view (or below it); no keeps the touch from it.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) { return true; }

    // The text the view shows, for tree dumps and for finding a view by
    // its text ("" for views that show none).
    virtual std::string displayedText() const { return ""; }

    UIResponder* nextResponder() const override;

    // Block animations: frame, centre, bounds and alpha changes made in
    // the block take their new values at once (the model); the compositor
    // draws the values between old and new (the presentation) as
    // sdk::Clock runs, and the completion runs with true when the time is
    // over. A zero duration completes on the next run-loop pass.
    static void animateWithDurationAnimations(double duration, std::function<void()> animations);
    static void animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                        std::function<void(bool)> completion);
    static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay,
                                                                    UIViewAnimationOptions options,
                                                                    std::function<void()> animations,
                                                                    std::function<void(bool)> completion);
    // Where the view is drawn now (its superview's space), and its alpha.
    CGRect presentationFrame() const;
    CGFloat presentationAlpha() const;
    bool isAnimating() const { return m_pAnimation != nullptr; }

    // Older animation calls: the changes apply at once.
    static void beginAnimationsContext(const std::string& animationID, void* context);
    static void setAnimationDelegate(void* delegate);
    static void setAnimationDuration(double seconds);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    static void commitAnimations();

    const char* className() const override { return "UIView"; }

protected:
    void notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow);

private:
    CGPoint toAncestorSpace(CGPoint p, const UIView* ancestorOrNull) const;
    const UIView* root() const;
    void syncLayer();
    void captureForAnimation();

    struct Animation;
    friend struct ViewAnimationBatch;
    std::shared_ptr<Animation> m_pAnimation;
    std::vector<UIGestureRecognizer*> m_recognizers;
    UIViewContentMode m_nContentMode = UIViewContentModeScaleToFill;

    CGRect m_tFrame;
    CGPoint m_tBoundsOrigin;
    CGFloat m_fContentScaleFactor = 1.0;
    UIView* m_pSuperview = nullptr;
    std::vector<UIView*> m_subviews;
    CALayer* m_pLayer = nullptr;
    UIColor* m_pBackgroundColor = nullptr;
    bool m_bNeedsLayout = false;
    bool m_bLayoutScheduled = false;
    bool m_bHidden = false;
    bool m_bUserInteractionEnabled = true;
    bool m_bMultipleTouchEnabled = false;
    int m_nTag = 0;
};

#endif
