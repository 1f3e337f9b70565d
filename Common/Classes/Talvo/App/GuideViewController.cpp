/*
 * Shows a swipeable picture guide and leaves it when the user drags past its end. The controller
 * creates the guide view, becomes its delegate and hands it the picture names, from which the view
 * builds one image page each. Scroll callbacks then move the page indicator or report the final
 * drag, on which the controller pops to the root page. The navigation bar is hidden while the
 * guide is on screen.
 */
#include "GuideViewController.h"

#include "TalvoSystemInfo.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

#include <cmath>
#include <cstdio>

namespace talvopapers {

// Must run before setImageNameArray, which uses both subviews made here. Each keeps its reference
// from new until the destructor.
GuideScrollView* GuideScrollView::initWithFrameCloseBtnEnabled(const CGRect& frame, bool) {
    UIView::initWithFrame(frame);
    const CGFloat W = frame.size.width, H = frame.size.height;
    m_pScrollView = new UIScrollView();
    m_pScrollView->initWithFrame(CGRectMake(0, 0, W, H));
    m_pScrollView->setPagingEnabled(true);
    m_pScrollView->setShowsHorizontalScrollIndicator(false);
    m_pScrollView->setDelegate(this);
    m_pPageControl = new UIPageControl();
    m_pPageControl->initWithFrame(CGRectMake(0, H - 30, W, 30));
    m_pPageControl->setEnabled(true);
    m_pPageControl->setPageIndicatorTintColor(UIColor::grayColor());
    addSubview(m_pScrollView);
    addSubview(m_pPageControl);
    return this;
}

GuideScrollView::~GuideScrollView() {
    // The scroll view may outlive this object if someone else retains it, so it must not keep a
    // pointer back.
    if (m_pScrollView) m_pScrollView->setDelegate(nullptr);
    sdkRelease(m_pScrollView);
    sdkRelease(m_pPageControl);
}

void GuideScrollView::setImageNameArray(const std::vector<std::string>& names) {
    if (names.empty()) {
        NSLog("警告：图片组为空");
        return;
    }
    // The old pages are removed before the new ones are laid out, so a second call replaces the
    // pictures instead of stacking on them.
    m_names = names;
    while (!m_pScrollView->subviews().empty()) m_pScrollView->subviews().back()->removeFromSuperview();
    // Six names on a 320-point view give a width of 1920. The height of 0 leaves nothing to scroll
    // vertically.
    m_pScrollView->setContentSize(CGSizeMake(bounds().size.width * names.size(), 0));
    const CGFloat w = m_pScrollView->bounds().size.width, h = m_pScrollView->bounds().size.height;
    for (size_t i = 0; i < names.size(); ++i) {
        UIImageView* page = new UIImageView();
        page->initWithFrame(CGRectMake(i * w, 0, w, h));
        // Read from the file each time: the pictures are shown once.
        const std::string path = NSBundle::mainBundle()->pathForResourceOfType(names[i], "jpg");
        page->setImage(path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path));
        page->setContentMode(UIViewContentModeScaleAspectFit);
        m_pScrollView->addSubview(page);
        // The scroll view holds the page from here on, so removing it later frees it.
        page->release();
    }
    m_pPageControl->setNumberOfPages(static_cast<int>(names.size()));
    m_pPageControl->setCurrentPage(0);
}

void GuideScrollView::scrollViewDidEndDecelerating(UIScrollView* sv) {
    const CGFloat w = sv->bounds().size.width;
    if (w <= 0) return;
    // The width check above prevents a division by zero. An offset of 640 on a 320-point view
    // gives 2, the third page.
    m_pPageControl->setCurrentPage(static_cast<int>(std::trunc(sv->contentOffset().x / w)));
}

void GuideScrollView::scrollViewDidEndDraggingWillDecelerate(UIScrollView* sv, bool) {
    // With six pages of 320 the limit is 1920 - 256 = 1664. The last page rests at 1600, so the
    // pull must exceed 64 points.
    if (sv->contentOffset().x > sv->contentSize().width - sv->bounds().size.width * 4 / 5 && m_pDelegate)
        m_pDelegate->removeGuideScrollView(this);
}

// Numbers run from 0 to 5, so a tall screen in Chinese starts with guidecn0-568@2x. The type "jpg"
// is added on lookup.
std::vector<std::string> GuideViewController::pictureNames() {
    const bool cn = TalvoSystemInfo::isLanguageCN(), tall = TalvoSystemInfo::isIphone5();
    const char* pattern = tall ? (cn ? "guidecn%d-568@2x" : "guideen%d-568@2x") : (cn ? "guidecn%d@2x" : "guideen%d@2x");
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), pattern, i);
        names.push_back(name);
    }
    return names;
}

GuideViewController::~GuideViewController() {
    // The guide may still be held by its superview, so its pointer to this controller is cleared
    // first.
    if (m_pGuide) m_pGuide->setDelegate(nullptr);
    sdkRelease(m_pGuide);
}

void GuideViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGRect frame = TalvoSystemInfo::isIphone5() ? CGRectMake(0, 0, 320, 568) : CGRectMake(0, 0, 320, 480);
    m_pGuide = new GuideScrollView();
    m_pGuide->initWithFrameCloseBtnEnabled(frame, false);
    m_pGuide->setDelegate(this);
    view()->addSubview(m_pGuide);
    m_pGuide->setImageNameArray(pictureNames());
}

void GuideViewController::viewWillAppear(bool animated) {
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(true, animated);
}

// The bar belongs to the navigation controller shared with the other pages, so it has to be
// brought back on leaving.
void GuideViewController::viewWillDisappear(bool animated) {
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, animated);
}

void GuideViewController::removeGuideScrollView(GuideScrollView*) {
    if (UINavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

}  // namespace talvopapers
