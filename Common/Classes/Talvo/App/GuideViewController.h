#ifndef TALVO_APP_GUIDEVIEWCONTROLLER_H
#define TALVO_APP_GUIDEVIEWCONTROLLER_H

#include "UIKit/UIRefreshControl.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"

#include <string>
#include <vector>

namespace talvopapers {

class GuideScrollView;

class GuideScrollViewDelegate {
public:
    virtual ~GuideScrollViewDelegate() = default;
    // The user dragged past the last page.
    virtual void removeGuideScrollView(GuideScrollView* guide) {}
};

// Full-screen pictures paged horizontally, with a page indicator along
// the bottom edge; a drag that ends more than a fifth of a page past the
// last page tells the delegate.
class GuideScrollView : public UIView, public UIScrollViewDelegate {
public:
    GuideScrollView* initWithFrameCloseBtnEnabled(const CGRect& frame, bool closeBtnEnabled);
    ~GuideScrollView() override;

    UIScrollView* scrollView() const { return m_pScrollView; }
    UIPageControl* pageControl() const { return m_pPageControl; }
    const std::vector<std::string>& imageNameArray() const { return m_names; }
    // Builds one page per picture name (bundle resources of type "jpg");
    // an empty list is refused with a log line and the pages stay.
    void setImageNameArray(const std::vector<std::string>& names);
    GuideScrollViewDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(GuideScrollViewDelegate* d) { m_pDelegate = d; }

    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;
    const char* className() const override { return "GuideScrollView"; }

private:
    UIScrollView* m_pScrollView = nullptr;
    UIPageControl* m_pPageControl = nullptr;
    std::vector<std::string> m_names;
    GuideScrollViewDelegate* m_pDelegate = nullptr;
};

// The guide page: six instruction pictures for the screen and language;
// dragging past the last one returns to the root page.
class GuideViewController : public UIViewController, public GuideScrollViewDelegate {
public:
    // The six picture names for this screen and language.
    static std::vector<std::string> pictureNames();
    ~GuideViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const { return true; }
    void removeGuideScrollView(GuideScrollView* guide) override;
    GuideScrollView* guideView() const { return m_pGuide; }
    const char* className() const override { return "GuideViewController"; }

private:
    GuideScrollView* m_pGuide = nullptr;
};

}  // namespace talvopapers

#endif
