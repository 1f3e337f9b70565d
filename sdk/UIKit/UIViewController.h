#ifndef SDK_UIKIT_UIVIEWCONTROLLER_H
#define SDK_UIKIT_UIVIEWCONTROLLER_H

#include "UIKit/UIResponder.h"
#include "UIKit/UIView.h"

#include <functional>
#include <string>
#include <vector>

class UIImage;
class UINavigationController;

typedef int UIBarButtonSystemItem;
enum { UIBarButtonSystemItemDone = 0, UIBarButtonSystemItemRefresh = 13 };

typedef int UIBarButtonItemStyle;
enum { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleBordered = 1, UIBarButtonItemStyleDone = 2 };

// A button of a navigation bar: a title, an image, a system item or a
// custom view, with its action.
class UIBarButtonItem : public NSObject {
public:
    using Action = std::function<void(UIBarButtonItem* sender)>;
    UIBarButtonItem* initWithImageStyleTargetAction(UIImage* image, UIBarButtonItemStyle style, const void* target,
                                                    Action action);
    UIBarButtonItem* initWithTitleStyleTargetAction(const std::string& title, UIBarButtonItemStyle style,
                                                    const void* target, Action action);
    UIBarButtonItem* initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItem item, const void* target,
                                                             Action action);
    UIBarButtonItem* initWithCustomView(UIView* view);
    ~UIBarButtonItem() override;
    const std::string& title() const { return m_sTitle; }
    UIImage* image() const { return m_pImage; }
    bool isSystemItem() const { return m_bSystem; }
    UIBarButtonSystemItem systemItem() const { return m_nSystemItem; }
    UIView* customView() const { return m_pCustomView; }
    // Runs the item's action, as a tap on it does.
    void sendAction();
    const char* className() const override { return "UIBarButtonItem"; }

private:
    std::string m_sTitle;
    UIImage* m_pImage = nullptr;
    bool m_bSystem = false;
    UIBarButtonSystemItem m_nSystemItem = 0;
    UIView* m_pCustomView = nullptr;
    Action m_action;
};

// What a page shows in the navigation bar while it is on top.
class UINavigationItem : public NSObject {
public:
    ~UINavigationItem() override;
    const std::string& title() const { return m_sTitle; }
    void setTitle(const std::string& t) { m_sTitle = t; }
    UIBarButtonItem* leftBarButtonItem() const { return m_pLeft; }
    void setLeftBarButtonItem(UIBarButtonItem* item);
    UIBarButtonItem* rightBarButtonItem() const { return m_pRight; }
    void setRightBarButtonItem(UIBarButtonItem* item);
    bool hidesBackButton() const { return m_bHidesBack; }
    void setHidesBackButton(bool h) { m_bHidesBack = h; }
    const char* className() const override { return "UINavigationItem"; }

private:
    std::string m_sTitle;
    UIBarButtonItem* m_pLeft = nullptr;
    UIBarButtonItem* m_pRight = nullptr;
    bool m_bHidesBack = false;
};

// A page: its view is made on first access (loadView, then viewDidLoad);
// containers call the appearance methods around showing and hiding it.
class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;
    virtual UIViewController* init() { return this; }

    UIView* view();
    bool isViewLoaded() const { return m_pView != nullptr; }
    // Replaces the view (retained).
    void setView(UIView* view);
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void didReceiveMemoryWarning() {}

    // The page's title; the navigation item's title follows it.
    const std::string& title() const { return m_sTitle; }
    void setTitle(const std::string& t);
    UINavigationItem* navigationItem();
    UINavigationController* navigationController() const;
    UIViewController* parentViewController() const { return m_pParent; }
    const std::vector<UIViewController*>& childViewControllers() const { return m_children; }
    // Retained by the parent.
    void addChildViewController(UIViewController* child);
    void removeFromParentViewController();

    // The appearance calls with the platform's rules: each will is paired
    // with its did, and a page already shown is not told again.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return m_nAppearance == 2; }

    UIResponder* nextResponder() const override;
    const char* className() const override { return "UIViewController"; }

private:
    UIView* m_pView = nullptr;
    std::string m_sTitle;
    UINavigationItem* m_pNavigationItem = nullptr;
    UIViewController* m_pParent = nullptr;
    std::vector<UIViewController*> m_children;
    // 0 hidden, 1 appearing, 2 shown, 3 disappearing.
    int m_nAppearance = 0;
    bool m_bAnimatedTransition = false;
};

#endif
