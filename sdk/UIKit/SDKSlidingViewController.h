#ifndef SDK_UIKIT_SDKSLIDINGVIEWCONTROLLER_H
#define SDK_UIKIT_SDKSLIDINGVIEWCONTROLLER_H

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIViewController.h"

typedef unsigned SDKSlidingAnchoredGesture;
enum : SDKSlidingAnchoredGesture {
    SDKSlidingAnchoredGestureNone = 0,
    SDKSlidingAnchoredGesturePanning = 1 << 0,
    SDKSlidingAnchoredGestureTapping = 1 << 1,
};

// The sliding side container: a top page over a left drawer. Anchoring
// the top page to the right slides it until only the peek amount of it is
// left in view and uncovers the drawer (which is told of its appearance);
// resetting slides it back. The pan gesture (horizontal drags) moves the
// top page with the finger and anchors or resets it on release; while
// anchored, the gestures named by topViewAnchoredGesture work on the top
// page (a tap resets it). Slides take 0.25 s on the clock.
class SDKSlidingViewController : public UIViewController, public UIGestureRecognizerDelegate {
public:
    static constexpr double kSlideDuration = 0.25;
    // Autoreleased.
    static SDKSlidingViewController* slidingWithTopViewController(UIViewController* top);
    ~SDKSlidingViewController() override;

    UIViewController* topViewController() const { return m_pTop; }
    UIViewController* underLeftViewController() const { return m_pUnderLeft; }
    void setUnderLeftViewController(UIViewController* c);
    CGFloat anchorRightPeekAmount() const { return m_fPeek; }
    void setAnchorRightPeekAmount(CGFloat p) { m_fPeek = p; }
    SDKSlidingAnchoredGesture topViewAnchoredGesture() const { return m_nAnchoredGestures; }
    void setTopViewAnchoredGesture(SDKSlidingAnchoredGesture g) { m_nAnchoredGestures = g; }
    UIPanGestureRecognizer* panGesture();

    void anchorTopViewToRightAnimated(bool animated);
    void resetTopViewAnimated(bool animated);
    bool isTopViewAnchoredRight() const { return m_bAnchored; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
    const char* className() const override { return "SDKSlidingViewController"; }

    // The container a page is in (through its parents), or null.
    static SDKSlidingViewController* slidingViewControllerOf(const UIViewController* page);

private:
    void moveTop(CGFloat x, bool animated, std::function<void()> done);
    void panned(UIPanGestureRecognizer* pan);
    UIViewController* m_pTop = nullptr;
    UIViewController* m_pUnderLeft = nullptr;
    CGFloat m_fPeek = 44;
    SDKSlidingAnchoredGesture m_nAnchoredGestures = SDKSlidingAnchoredGestureNone;
    UIPanGestureRecognizer* m_pPan = nullptr;
    UITapGestureRecognizer* m_pResetTap = nullptr;
    bool m_bAnchored = false;
    CGFloat m_fPanStart = 0;
};

#endif
