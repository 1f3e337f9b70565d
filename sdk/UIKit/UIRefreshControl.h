#ifndef SDK_UIKIT_UIREFRESHCONTROL_H
#define SDK_UIKIT_UIREFRESHCONTROL_H

#include "UIKit/UIControl.h"

class UIScrollView;

// Pull to refresh: added to a scroll view, it sits above the content.
// When the user drags the content more than kTriggerDistance below its top
// it begins refreshing and sends ValueChanged; while refreshing, the
// scroll view's top inset grows by kHeight so the spinner stays in view,
// until endRefreshing.
class UIRefreshControl : public UIControl {
public:
    static constexpr CGFloat kHeight = 60;
    static constexpr CGFloat kTriggerDistance = 80;
    UIRefreshControl();
    bool isRefreshing() const { return m_bRefreshing; }
    void beginRefreshing();
    void endRefreshing();
    UIColor* tintColor() const { return m_pTint; }
    void setTintColor(UIColor* c);
    ~UIRefreshControl() override;
    void didMoveToSuperview() override;
    // Called by the scroll view as it is dragged.
    void scrollViewDragged(UIScrollView* scrollView);
    const char* className() const override { return "UIRefreshControl"; }

private:
    UIScrollView* scrollView() const;
    bool m_bRefreshing = false;
    UIColor* m_pTint = nullptr;
};

// A row of dots, one per page, the current one brighter.
class UIPageControl : public UIControl {
public:
    int numberOfPages() const { return m_nPages; }
    void setNumberOfPages(int n) { m_nPages = n < 0 ? 0 : n; }
    int currentPage() const { return m_nCurrent; }
    // Clamped to the pages.
    void setCurrentPage(int p);
    // The colour of the other pages' dots (retained; null: translucent white).
    UIColor* pageIndicatorTintColor() const { return m_pIndicatorTint; }
    void setPageIndicatorTintColor(UIColor* c);
    ~UIPageControl() override;
    const char* className() const override { return "UIPageControl"; }

private:
    UIColor* m_pIndicatorTint = nullptr;
    int m_nPages = 0;
    int m_nCurrent = 0;
};

#endif
