#ifndef SDK_UIKIT_UINAVIGATIONCONTROLLER_H
#define SDK_UIKIT_UINAVIGATIONCONTROLLER_H

#include "UIKit/UIViewController.h"

class UIButton;
class UILabel;

// The bar at the top of a navigation controller: status-bar space (20
// points) and 44 points holding the top page's title, its left item (or
// a back button titled with the page below's title) and its right item.
// The items are buttons inside the bar, so touches reach them.
class UINavigationBar : public UIView {
public:
    static constexpr CGFloat kHeight = 64;
    UINavigationBar();
    ~UINavigationBar() override;
    // Rebuilds the bar from the top item and the one below it (null: none).
    void showItems(UINavigationItem* top, UINavigationItem* below, std::function<void()> back);
    UILabel* titleLabel() const { return m_pTitle; }
    UIView* leftView() const { return m_pLeft; }
    UIView* rightView() const { return m_pRight; }
    std::string displayedText() const override;
    const char* className() const override { return "UINavigationBar"; }

private:
    UIView* viewForItem(UIBarButtonItem* item, bool left);
    UILabel* m_pTitle = nullptr;
    UIView* m_pLeft = nullptr;
    UIView* m_pRight = nullptr;
    // Items whose buttons are in the bar, retained while they are.
    std::vector<UIBarButtonItem*> m_owned;
};

// A stack of pages under a navigation bar. Pushing slides the new page in
// from the right over 0.35 s (when animated) and tells the pages of their
// appearance; popping slides it back out.
class UINavigationController : public UIViewController {
public:
    static constexpr double kTransitionDuration = 0.35;
    UINavigationController* initWithRootViewController(UIViewController* root);
    ~UINavigationController() override;

    const std::vector<UIViewController*>& viewControllers() const { return m_stack; }
    UIViewController* topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    void pushViewControllerAnimated(UIViewController* controller, bool animated);
    // The page that left (null when only the root is left).
    UIViewController* popViewControllerAnimated(bool animated);
    void popToRootViewControllerAnimated(bool animated);
    UINavigationBar* navigationBar();
    // The bar follows a page's title and items when they change.
    void updateNavigationBar();
    // A hidden bar gives the top page the whole view. The change is made
    // at once, also when animated.
    bool isNavigationBarHidden() const { return m_bBarHidden; }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    const char* className() const override { return "UINavigationController"; }

private:
    CGRect pageFrame();
    void transition(UIViewController* from, UIViewController* to, bool forward, bool animated,
                    std::function<void()> done);
    std::vector<UIViewController*> m_stack;
    UINavigationBar* m_pBar = nullptr;
    bool m_bShown = false;
    bool m_bBarHidden = false;
};

#endif
