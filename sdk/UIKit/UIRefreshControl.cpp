/*
 * Ties a pull-to-refresh control to its scroll view: joining one registers the control there, a
 * drag past the trigger starts refreshing, and the top inset widens until endRefreshing takes the
 * extra space back. The page control at the end is separate and keeps its current page in range.
 */
#include "UIKit/UIRefreshControl.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIScrollView.h"

UIRefreshControl::UIRefreshControl() { initWithFrame(CGRectMake(0, -kHeight, 320, kHeight)); }

UIRefreshControl::~UIRefreshControl() { sdkRelease(m_pTint); }

void UIRefreshControl::setTintColor(UIColor* c) {
    sdkRetain(c);
    sdkRelease(m_pTint);
    m_pTint = c;
}

UIScrollView* UIRefreshControl::scrollView() const { return dynamic_cast<UIScrollView*>(superview()); }

void UIRefreshControl::didMoveToSuperview() {
    if (UIScrollView* s = scrollView()) {
        setFrame(CGRectMake(0, -kHeight, s->bounds().size.width, kHeight));
        s->setRefreshControl(this);
    }
}

void UIRefreshControl::beginRefreshing() {
    if (m_bRefreshing) return;
    m_bRefreshing = true;
    if (UIScrollView* s = scrollView()) {
        UIEdgeInsets i = s->contentInset();
        i.top += kHeight;
        s->setContentInset(i);
    }
}

void UIRefreshControl::endRefreshing() {
    if (!m_bRefreshing) return;
    m_bRefreshing = false;
    if (UIScrollView* s = scrollView()) {
        UIEdgeInsets i = s->contentInset();
        i.top -= kHeight;
        s->setContentInset(i);
        // With the extra inset gone and no other, content resting at -60 lies outside its new
        // minimum of 0 and is eased back. During a drag this is left to the release.
        CGPoint o = s->contentOffset();
        if (!s->isDragging() && o.y < s->minimumContentOffset().y)
            s->setContentOffsetAnimated(CGPointMake(o.x, s->minimumContentOffset().y), true);
    }
}

void UIRefreshControl::scrollViewDragged(UIScrollView* s) {
    if (m_bRefreshing || !isEnabled()) return;
    // When the scroll view bounces, content past the edge moves at half pace, so 80 points takes
    // 160 of finger travel.
    if (s->contentOffset().y < s->minimumContentOffset().y - kTriggerDistance) {
        beginRefreshing();
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
}

void UIPageControl::setCurrentPage(int p) {
    // With no pages p becomes -1 here, and the next line lifts it to 0.
    if (p >= m_nPages) p = m_nPages - 1;
    m_nCurrent = p < 0 ? 0 : p;
}

void UIPageControl::setPageIndicatorTintColor(UIColor* c) {
    sdkRetain(c);
    sdkRelease(m_pIndicatorTint);
    m_pIndicatorTint = c;
}

UIPageControl::~UIPageControl() { sdkRelease(m_pIndicatorTint); }
