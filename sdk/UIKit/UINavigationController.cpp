/*
 * Keeps a stack of view controllers and shows the top one's view beneath a navigation bar. Push
 * and pop change the stack first, then call transition(), which inserts the new page, sends
 * appearance calls while the controller is shown, refreshes the bar and swaps the pages, sliding
 * or at once. Before the view is loaded only the stack changes, and loadView() later shows
 * whatever is on top. The bar rebuilds its buttons from the top item and the one below, and its
 * back button calls pop.
 */
#include "UIKit/UINavigationController.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

namespace {
constexpr CGFloat kStatusBar = 20;
constexpr CGFloat kBarRow = 44;
// The platform's bar buttons are tinted blue.
UIColor* tintColor() { return UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1); }
}  // namespace

UINavigationBar::UINavigationBar() {
    initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, kHeight));
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    m_pTitle = new UILabel();
    // Leaves 60 points free on each side for the buttons: a bar 320 wide has a title 200 wide.
    m_pTitle->initWithFrame(CGRectMake(60, kStatusBar, frame().size.width - 120, kBarRow));
    m_pTitle->setFont(UIFont::boldSystemFontOfSize(17));
    m_pTitle->setTextAlignment(NSTextAlignmentCenter);
    addSubview(m_pTitle);
    m_pTitle->release();
}

std::string UINavigationBar::displayedText() const { return m_pTitle->text(); }

// Gives the item's custom view, or else a new button. An image wins over a system item and that
// over the title; system items other than refresh read "Done".
UIView* UINavigationBar::viewForItem(UIBarButtonItem* item, bool left) {
    UIView* v = item->customView();
    if (!v) {
        UIButton* b = UIButton::buttonWithType(UIButtonTypeSystem);
        if (item->image()) b->setImageForState(item->image(), UIControlStateNormal);
        else if (item->isSystemItem() && item->systemItem() == UIBarButtonSystemItemRefresh)
            b->setTitleForState("\u21bb", UIControlStateNormal);
        else if (item->isSystemItem()) b->setTitleForState("Done", UIControlStateNormal);
        else b->setTitleForState(item->title(), UIControlStateNormal);
        b->setTitleColorForState(tintColor(), UIControlStateNormal);
        // The bar holds the item for as long as its button is shown.
        item->retain();
        m_owned.push_back(item);
        // The action captures the bare item pointer, which stays valid because m_owned holds a
        // reference until the buttons are replaced.
        b->addTargetActionForControlEvents(
            item, [item](UIControl*) { item->sendAction(); }, UIControlEventTouchUpInside);
        v = b;
    }
    // New buttons have a zero frame and get 44. On the right of a bar 320 wide that gives x = 320
    // - 8 - 44 = 268.
    CGFloat w = v->frame().size.width > 0 ? v->frame().size.width : 44;
    CGFloat x = left ? 8 : frame().size.width - 8 - w;
    v->setFrame(CGRectMake(x, kStatusBar, w, kBarRow));
    return v;
}

void UINavigationBar::showItems(UINavigationItem* top, UINavigationItem* below, std::function<void()> back) {
    // The old buttons leave the bar before their items are released, since their actions point to
    // those items.
    if (m_pLeft) m_pLeft->removeFromSuperview();
    if (m_pRight) m_pRight->removeFromSuperview();
    m_pLeft = m_pRight = nullptr;
    for (UIBarButtonItem* item : m_owned) item->release();
    m_owned.clear();
    m_pTitle->setText(top ? top->title() : "");
    if (!top) return;
    if (top->leftBarButtonItem()) {
        // An item of the page's own on the left takes the place of the back button.
        m_pLeft = viewForItem(top->leftBarButtonItem(), true);
    } else if (below && !top->hidesBackButton()) {
        UIButton* b = UIButton::buttonWithType(UIButtonTypeSystem);
        b->setTitleForState("\u2039 " + (below->title().empty() ? std::string("Back") : below->title()),
                            UIControlStateNormal);
        b->setTitleColorForState(tintColor(), UIControlStateNormal);
        b->addTargetActionForControlEvents(
            this, [back](UIControl*) { if (back) back(); }, UIControlEventTouchUpInside);
        b->setFrame(CGRectMake(8, kStatusBar, 100, kBarRow));
        m_pLeft = b;
    }
    if (top->rightBarButtonItem()) m_pRight = viewForItem(top->rightBarButtonItem(), false);
    if (m_pLeft) addSubview(m_pLeft);
    if (m_pRight) addSubview(m_pRight);
}

UINavigationBar::~UINavigationBar() {
    for (UIBarButtonItem* item : m_owned) item->release();
}

UINavigationController* UINavigationController::initWithRootViewController(UIViewController* root) {
    if (root) {
        addChildViewController(root);
        m_stack.push_back(root);
    }
    return this;
}

// The bar is made with new and so owned here; it is null if nobody asked for it.
UINavigationController::~UINavigationController() { sdkRelease(m_pBar); }

UINavigationBar* UINavigationController::navigationBar() {
    // Made on first use, so the bar can be hidden before the view is loaded.
    if (!m_pBar) m_pBar = new UINavigationBar();
    return m_pBar;
}

CGRect UINavigationController::pageFrame() {
    CGRect b = view()->bounds();
    if (m_bBarHidden) return b;
    return CGRectMake(0, UINavigationBar::kHeight, b.size.width, b.size.height - UINavigationBar::kHeight);
}

void UINavigationController::loadView() {
    UIView* v = new UIView();
    v->initWithFrame(UIScreen::mainScreen()->bounds());
    v->setBackgroundColor(UIColor::whiteColor());
    // Set before the page is placed, because pageFrame() asks for view().
    setView(v);
    v->release();
    if (UIViewController* top = topViewController()) {
        top->view()->setFrame(pageFrame());
        v->addSubview(top->view());
    }
    // The bar goes in last to lie in front of the page; transition() relies on it being the last
    // subview.
    v->addSubview(navigationBar());
    updateNavigationBar();
}

void UINavigationController::setNavigationBarHiddenAnimated(bool hidden, bool) {
    if (hidden == m_bBarHidden) return;
    m_bBarHidden = hidden;
    navigationBar()->setHidden(hidden);
    // Without a view there is no page to resize; loadView() takes the flag into account through
    // pageFrame().
    if (!isViewLoaded()) return;
    if (UIViewController* top = topViewController())
        if (top->isViewLoaded() && top->view()->superview() == view()) top->view()->setFrame(pageFrame());
}

void UINavigationController::updateNavigationBar() {
    UINavigationItem* top = m_stack.empty() ? nullptr : m_stack.back()->navigationItem();
    UINavigationItem* below = m_stack.size() > 1 ? m_stack[m_stack.size() - 2]->navigationItem() : nullptr;
    navigationBar()->showItems(top, below, [this] { popViewControllerAnimated(true); });
}

void UINavigationController::transition(UIViewController* from, UIViewController* to, bool forward, bool animated,
                                        std::function<void()> done) {
    UIView* container = view();
    UIView* toView = to->view();
    // A pushed page goes just under the bar: [A, bar] has size 2, so index 1 gives [A, B, bar]. A
    // popped-to page goes to index 0, beneath the one that slides away.
    if (forward) container->insertSubviewAtIndex(toView, container->subviews().size() - 1);
    else if (from) container->insertSubviewAtIndex(toView, 0);
    else container->insertSubviewAtIndex(toView, container->subviews().size() - 1);
    // While the controller itself is not shown, its pages get no appearance calls here;
    // viewWillAppear starts them for the top page.
    if (m_bShown) {
        to->beginAppearanceTransition(true, animated);
        if (from) from->beginAppearanceTransition(false, animated);
    }
    // After the appearance calls: a page may hide or show the bar there.
    const CGRect frame = pageFrame();
    updateNavigationBar();
    // Shared by both ways out. done comes last because on a pop it detaches the old page from its
    // parent, and that page is still used in the lines before it.
    auto finish = [this, from, to, done](bool) {
        if (from) from->view()->removeFromSuperview();
        if (m_bShown) {
            to->endAppearanceTransition();
            if (from) from->endAppearanceTransition();
        }
        if (done) done();
    };
    if (!animated || !from) {
        toView->setFrame(frame);
        finish(true);
        return;
    }
    CGFloat w = frame.size.width;
    // With w = 320 a push brings the new page from x = 320 while the old one moves to -96. A pop
    // runs the other way: the new page starts at -96 and the old one leaves towards 320.
    toView->setFrame(CGRectMake(forward ? w : -w * 0.3, frame.origin.y, w, frame.size.height));
    // Both are held until the completion has run, as the stack may drop them during the animation.
    from->retain();
    to->retain();
    UIView::animateWithDurationAnimationsCompletion(
        kTransitionDuration,
        [&] {
            toView->setFrame(frame);
            from->view()->setFrame(CGRectMake(forward ? -w * 0.3 : w, frame.origin.y, w, frame.size.height));
        },
        [finish, from, to](bool f) {
            finish(f);
            from->release();
            to->release();
        });
}

void UINavigationController::pushViewControllerAnimated(UIViewController* controller, bool animated) {
    // Null and a controller already on the stack are ignored, so no page appears in it twice.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end()) return;
    UIViewController* from = topViewController();
    addChildViewController(controller);
    m_stack.push_back(controller);
    if (!isViewLoaded()) return;
    transition(from, controller, true, animated, nullptr);
}

UIViewController* UINavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped; with one page or none nothing changes and null is returned.
    if (m_stack.size() < 2) return nullptr;
    UIViewController* from = m_stack.back();
    m_stack.pop_back();
    UIViewController* to = m_stack.back();
    if (!isViewLoaded()) {
        from->removeFromParentViewController();
        return from;
    }
    // Keeps the returned controller alive for the caller after the transition has detached it from
    // its parent.
    from->retain();
    from->autorelease();
    transition(from, to, false, animated, [from] { from->removeFromParentViewController(); });
    return from;
}

void UINavigationController::popToRootViewControllerAnimated(bool animated) {
    // Drops the pages between root and top without showing them: [R, A, B, C] loses B, then A, and
    // the final pop makes a single transition from C to R.
    while (m_stack.size() > 2) {
        UIViewController* c = m_stack[m_stack.size() - 2];
        m_stack.erase(m_stack.end() - 2);
        c->removeFromParentViewController();
    }
    popViewControllerAnimated(animated);
}

void UINavigationController::viewWillAppear(bool animated) {
    // Stays set until viewDidDisappear, so a push or pop in between sends appearance calls to its
    // pages. The begin call made here for the top page is matched by the end call in
    // viewDidAppear.
    m_bShown = true;
    if (UIViewController* top = topViewController()) top->beginAppearanceTransition(true, animated);
}

void UINavigationController::viewDidAppear(bool) {
    if (UIViewController* top = topViewController()) top->endAppearanceTransition();
}

void UINavigationController::viewWillDisappear(bool animated) {
    if (UIViewController* top = topViewController()) top->beginAppearanceTransition(false, animated);
}

void UINavigationController::viewDidDisappear(bool) {
    m_bShown = false;
    if (UIViewController* top = topViewController()) top->endAppearanceTransition();
}
