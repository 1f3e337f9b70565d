#ifndef SDK_UIKIT_UIVIEW_H
#define SDK_UIKIT_UIVIEW_H

#include "Foundation/CGGeometry.h"
#include "UIKit/UIResponder.h"

#include <string>
#include <vector>

class CALayer;
class UIColor;
class UIGestureRecognizer;
class UIWindow;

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

    UIResponder* nextResponder() const override;

    // Retained; a recogniser already on another view moves here.
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    // In the order they were added.
    const std::vector<UIGestureRecognizer*>& gestureRecognizers() const { return m_recognizers; }

    // View animations: the stand-in applies changes at once; the calls
    // exist so that code written for animations runs unchanged.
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

    CGRect m_tFrame;
    CGPoint m_tBoundsOrigin;
    CGFloat m_fContentScaleFactor = 1.0;
    UIView* m_pSuperview = nullptr;
    std::vector<UIView*> m_subviews;
    std::vector<UIGestureRecognizer*> m_recognizers;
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
