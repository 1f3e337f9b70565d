#ifndef SDK_UIKIT_UISCROLLVIEW_H
#define SDK_UIKIT_UISCROLLVIEW_H

#include "UIKit/UIView.h"

class UIRefreshControl;
class UIScrollView;

// Told of scrolling. Optional methods do nothing.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView* scrollView) {}
    virtual void scrollViewWillBeginDragging(UIScrollView* scrollView) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView* scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) {}
};

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
};
inline UIEdgeInsets UIEdgeInsetsMake(CGFloat t, CGFloat l, CGFloat b, CGFloat r) { return UIEdgeInsets{t, l, b, r}; }

// A view whose bounds origin (the content offset) moves over a larger
// content. A finger drags the content (after 10 points of travel, so a
// short touch stays a tap for the subviews); past the edges it moves at
// half the finger's pace when the view bounces. On release the content
// decelerates at the platform's normal rate (0.998 per millisecond),
// springs back inside the edges, or settles on the nearest page of the
// bounds' size with paging on. All motion runs on sdk::Clock through
// sdk::Animator, so it is deterministic under the stepped clock.
class UIScrollView : public UIView {
public:
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kPagingDuration = 0.3;
    static constexpr double kBounceDuration = 0.4;

    UIScrollView();
    ~UIScrollView() override;

    CGPoint contentOffset() const { return bounds().origin; }
    virtual void setContentOffset(CGPoint offset);
    // Animated: eased over 0.3 s, ending with scrollViewDidEndScrollingAnimation.
    void setContentOffsetAnimated(CGPoint offset, bool animated);
    CGSize contentSize() const { return m_tContentSize; }
    void setContentSize(CGSize s) { m_tContentSize = s; }
    UIEdgeInsets contentInset() const { return m_tInset; }
    void setContentInset(UIEdgeInsets i) { m_tInset = i; }
    UIScrollViewDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(UIScrollViewDelegate* d) { m_pDelegate = d; }
    bool isScrollEnabled() const { return m_bScrollEnabled; }
    void setScrollEnabled(bool e) { m_bScrollEnabled = e; }
    bool isPagingEnabled() const { return m_bPaging; }
    void setPagingEnabled(bool p) { m_bPaging = p; }
    bool bounces() const { return m_bBounces; }
    void setBounces(bool b) { m_bBounces = b; }
    bool alwaysBounceVertical() const { return m_bAlwaysBounceVertical; }
    void setAlwaysBounceVertical(bool b) { m_bAlwaysBounceVertical = b; }
    bool alwaysBounceHorizontal() const { return m_bAlwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool b) { m_bAlwaysBounceHorizontal = b; }
    bool showsVerticalScrollIndicator() const { return m_bVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool s) { m_bVerticalIndicator = s; }
    bool showsHorizontalScrollIndicator() const { return m_bHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool s) { m_bHorizontalIndicator = s; }
    bool isDragging() const { return m_bDragging; }
    bool isDecelerating() const { return m_bDecelerating; }
    bool isTracking() const { return m_bTracking; }

    // The pull-to-refresh control among the subviews (set by the control
    // when it is added; retained).
    UIRefreshControl* refreshControl() const { return m_pRefreshControl; }
    void setRefreshControl(UIRefreshControl* c);

    // The offsets the content may rest at.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;
    const char* className() const override { return "UIScrollView"; }

protected:
    // A touch that ended without dragging (subclasses select what is under it).
    virtual void tappedAt(CGPoint point) {}
    // The content moved (after the delegate heard of it).
    virtual void didScroll() {}

private:
    void stopMotion();
    void endDrag(CGPoint velocity);
    void animateTo(CGPoint target, double duration, bool decelerationEnds);
    void decelerate(CGPoint velocity);
    bool canScrollX() const;
    bool canScrollY() const;

    CGSize m_tContentSize;
    UIEdgeInsets m_tInset;
    UIScrollViewDelegate* m_pDelegate = nullptr;
    bool m_bScrollEnabled = true, m_bPaging = false, m_bBounces = true;
    bool m_bAlwaysBounceVertical = false, m_bAlwaysBounceHorizontal = false;
    bool m_bVerticalIndicator = true, m_bHorizontalIndicator = true;
    bool m_bTracking = false, m_bDragging = false, m_bDecelerating = false, m_bWasMoving = false;
    CGPoint m_tTouchStart, m_tOffsetStart, m_tLastPoint, m_tVelocity;
    double m_dLastTime = 0;
    unsigned m_nMotion = 0;
    UIRefreshControl* m_pRefreshControl = nullptr;
};

#endif
