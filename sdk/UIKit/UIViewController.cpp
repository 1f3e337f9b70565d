/*
 * Implements bar button items, navigation items and the page controller that owns them. A
 * controller creates its view and its navigation item on first request, and holds references to
 * both and to its child controllers; a child's parent pointer is not a reference. Containers drive
 * visibility by calling beginAppearanceTransition and then endAppearanceTransition, which move a
 * small state machine and run the matching callbacks. Object setters retain the new value before
 * releasing the old one, so setting the same object again does not destroy it.
 */
#include "UIKit/UIViewController.h"

#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

#include <algorithm>

// The style and target arguments are ignored in these initialisers; whatever the action needs must
// be captured in the function itself.
UIBarButtonItem* UIBarButtonItem::initWithImageStyleTargetAction(UIImage* image, UIBarButtonItemStyle,
                                                                 const void*, Action action) {
    sdkRetain(image);
    sdkRelease(m_pImage);
    m_pImage = image;
    m_action = std::move(action);
    return this;
}

UIBarButtonItem* UIBarButtonItem::initWithTitleStyleTargetAction(const std::string& title, UIBarButtonItemStyle,
                                                                 const void*, Action action) {
    m_sTitle = title;
    m_action = std::move(action);
    return this;
}

UIBarButtonItem* UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItem item, const void*,
                                                                          Action action) {
    m_bSystem = true;
    m_nSystemItem = item;
    m_action = std::move(action);
    return this;
}

UIBarButtonItem* UIBarButtonItem::initWithCustomView(UIView* view) {
    sdkRetain(view);
    sdkRelease(m_pCustomView);
    m_pCustomView = view;
    return this;
}

UIBarButtonItem::~UIBarButtonItem() {
    sdkRelease(m_pImage);
    sdkRelease(m_pCustomView);
}

void UIBarButtonItem::sendAction() {
    if (!m_action) return;
    // The action may drop the last reference to this item or run an initialiser that replaces
    // m_action, so the item is retained and a copy of the function is called.
    retain();
    Action a = m_action;
    a(this);
    release();
}

UINavigationItem::~UINavigationItem() {
    sdkRelease(m_pLeft);
    sdkRelease(m_pRight);
}

void UINavigationItem::setLeftBarButtonItem(UIBarButtonItem* item) {
    sdkRetain(item);
    sdkRelease(m_pLeft);
    m_pLeft = item;
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItem* item) {
    sdkRetain(item);
    sdkRelease(m_pRight);
    m_pRight = item;
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    for (UIViewController* c : m_children) {
        // A child with another owner can outlive its parent and must not keep a pointer to it.
        c->m_pParent = nullptr;
        c->release();
    }
    sdkRelease(m_pView);
    sdkRelease(m_pNavigationItem);
}

UIView* UIViewController::view() {
    if (!m_pView) {
        // m_pView is still null during loadView(), so an override must call setView() before
        // view(), or it re-enters itself.
        loadView();
        // Covers an override of loadView() that sets no view: a plain one of screen size is used,
        // so view() does not return null after loading.
        if (!m_pView) {
            UIView* v = new UIView();
            v->initWithFrame(UIScreen::mainScreen()->bounds());
            setView(v);
            v->release();
        }
        // Runs once the view is set, so viewDidLoad() can call view() without loading again.
        viewDidLoad();
    }
    return m_pView;
}

// Does not run viewDidLoad(). Setting null makes the next view() call load again.
void UIViewController::setView(UIView* view) {
    sdkRetain(view);
    sdkRelease(m_pView);
    m_pView = view;
}

void UIViewController::loadView() {
    UIView* v = new UIView();
    v->initWithFrame(UIScreen::mainScreen()->bounds());
    setView(v);
    // setView() took its own reference, so the one from creation is given up.
    v->release();
}

void UIViewController::setTitle(const std::string& t) {
    m_sTitle = t;
    navigationItem()->setTitle(t);
    // The bar is refreshed last, when the item already has the new title.
    if (UINavigationController* nav = navigationController()) nav->updateNavigationBar();
}

UINavigationItem* UIViewController::navigationItem() {
    if (!m_pNavigationItem) {
        m_pNavigationItem = new UINavigationItem();
        // Picks up a title that is already set; later changes arrive through setTitle().
        m_pNavigationItem->setTitle(m_sTitle);
    }
    return m_pNavigationItem;
}

// The search starts at the parent, so a navigation controller does not find itself, only one that
// encloses it.
UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* p = m_pParent; p; p = p->m_pParent)
        if (auto* nav = dynamic_cast<UINavigationController*>(p)) return nav;
    return nullptr;
}

void UIViewController::addChildViewController(UIViewController* child) {
    if (!child || child == this || child->m_pParent == this) return;
    // Taken before the old parent lets go, since that releases what may be the last reference. It
    // then serves as the new parent's reference.
    child->retain();
    child->removeFromParentViewController();
    child->m_pParent = this;
    m_children.push_back(child);
}

void UIViewController::removeFromParentViewController() {
    UIViewController* parent = m_pParent;
    if (!parent) return;
    parent->m_children.erase(std::find(parent->m_children.begin(), parent->m_children.end(), this));
    m_pParent = nullptr;
    // Gives up the parent's reference and may destroy this controller, so nothing may touch
    // members afterwards.
    release();
}

// Going from hidden to shown takes the state 0, 1, 2, and hiding takes it 2, 3, 0. Asking for the
// direction already under way or reached does nothing. A transition can be turned round midway:
// hiding in state 1 goes to 3, and the end call then reports only viewDidDisappear().
void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (m_nAppearance == 1 || m_nAppearance == 2) return;
        m_nAppearance = 1;
        viewWillAppear(animated);
    } else {
        if (m_nAppearance == 0 || m_nAppearance == 3) return;
        m_nAppearance = 3;
        viewWillDisappear(animated);
    }
    m_bAnimatedTransition = animated;
}

void UIViewController::endAppearanceTransition() {
    if (m_nAppearance == 1) {
        // The state changes before the callback, so isVisible() is already true inside
        // viewDidAppear(). In states 0 and 2 this method does nothing.
        m_nAppearance = 2;
        viewDidAppear(m_bAnimatedTransition);
    } else if (m_nAppearance == 3) {
        m_nAppearance = 0;
        viewDidDisappear(m_bAnimatedTransition);
    }
}

// Reads m_pView rather than calling view(), so that asking for the next responder does not load
// the page.
UIResponder* UIViewController::nextResponder() const { return m_pView ? m_pView->superview() : nullptr; }
