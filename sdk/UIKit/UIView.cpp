/*
 * Keeps a tree of views in step with their layers and answers layout, coordinate and touch queries
 * over that tree. The frame and the bounds origin are the stored geometry; bounds and centre are
 * computed from them, and syncLayer copies the result to the layer. A parent holds a reference to
 * each subview, while the subview holds only a plain pointer back. Attaching and detaching update
 * both sides, run the callbacks and pass any window change down the moved subtree. Conversions
 * between views go through window space.
 */
#include "UIKit/UIView.h"

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <algorithm>

UIView::UIView() = default;

// Recognisers and subviews may have other owners and outlive this view, so their plain back
// pointers are cleared before the references are dropped.
UIView::~UIView() {
    for (UIGestureRecognizer* g : m_recognizers) {
        g->m_pView = nullptr;
        g->release();
    }
    for (UIView* v : m_subviews) {
        v->m_pSuperview = nullptr;
        v->release();
    }
    if (m_pLayer) m_pLayer->release();
    if (m_pBackgroundColor) m_pBackgroundColor->release();
}

UIView* UIView::initWithFrame(const CGRect& frame) {
    m_tFrame = frame;
    // Calling layer() here creates the layer through the virtual newLayer(), so the subclass's
    // layer type decides the scale. That first sync still used the old scale, hence the second one
    // below.
    m_fContentScaleFactor = dynamic_cast<CAEAGLLayer*>(layer()) ? 1.0 : UIScreen::mainScreen()->scale();
    syncLayer();
    return this;
}

CALayer* UIView::layer() {
    if (!m_pLayer) {
        m_pLayer = newLayer();
        syncLayer();
    }
    return m_pLayer;
}

CALayer* UIView::newLayer() const { return new CALayer(); }

void UIView::syncLayer() {
    // Without a layer there is nothing to update; layer() syncs when it creates one, so earlier
    // geometry changes are not lost.
    if (!m_pLayer) return;
    m_pLayer->setBounds(bounds());
    m_pLayer->setPosition(center());
    m_pLayer->setContentsScale(m_fContentScaleFactor);
}

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer) {
    if (!recognizer || recognizer->m_pView == this) return;
    // Retained before it leaves its old view, because that removal releases a reference which may
    // be the last one.
    recognizer->retain();
    if (recognizer->m_pView) recognizer->m_pView->removeGestureRecognizer(recognizer);
    recognizer->m_pView = this;
    m_recognizers.push_back(recognizer);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer) {
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end()) return;
    m_recognizers.erase(it);
    recognizer->m_pView = nullptr;
    recognizer->release();
}

void UIView::setBackgroundColor(UIColor* color) {
    // Retaining first keeps the colour alive when the same object is set again.
    if (color) color->retain();
    if (m_pBackgroundColor) m_pBackgroundColor->release();
    m_pBackgroundColor = color;
    layer()->setBackgroundColor(color ? color->CGColor() : CGColor());
}

void UIView::setFrame(const CGRect& frame) {
    bool resized = !CGSizeEqualToSize(frame.size, m_tFrame.size);
    m_tFrame = frame;
    syncLayer();
    // Layout depends on size only, so a pure move updates the layer but asks for no layout.
    if (resized) setNeedsLayout();
}

CGRect UIView::bounds() const { return CGRect{m_tBoundsOrigin, m_tFrame.size}; }

void UIView::setBounds(const CGRect& b) {
    bool resized = !CGSizeEqualToSize(b.size, m_tFrame.size);
    // The centre stays where it is when the size changes.
    CGPoint c = center();
    m_tBoundsOrigin = b.origin;
    m_tFrame.size = b.size;
    // For example, a frame of (10, 10, 100, 50) has its centre at (60, 35); a new size of 60 by 30
    // moves the frame origin to (30, 20), which leaves the centre at (60, 35).
    m_tFrame.origin = CGPointMake(c.x - b.size.width / 2, c.y - b.size.height / 2);
    syncLayer();
    if (resized) setNeedsLayout();
}

CGPoint UIView::center() const {
    return CGPointMake(m_tFrame.origin.x + m_tFrame.size.width / 2, m_tFrame.origin.y + m_tFrame.size.height / 2);
}

void UIView::setCenter(const CGPoint& c) {
    m_tFrame.origin = CGPointMake(c.x - m_tFrame.size.width / 2, c.y - m_tFrame.size.height / 2);
    syncLayer();
}

void UIView::setContentScaleFactor(CGFloat factor) {
    // Written as a negation so that NaN is rejected along with zero and negative factors.
    if (!(factor > 0)) return;
    bool changed = factor != m_fContentScaleFactor;
    m_fContentScaleFactor = factor;
    syncLayer();
    if (changed) setNeedsLayout();
}

void UIView::addSubview(UIView* view) { insertSubviewAtIndex(view, m_subviews.size()); }

void UIView::insertSubviewAtIndex(UIView* view, size_t index) {
    // Attaching a view beneath itself or its own descendant would make a cycle, and the superview
    // walks in root() and isDescendantOfView() would not end.
    if (!view || view == this || isDescendantOfView(view)) return;
    view->retain();
    // Read before detaching, since window() follows the superview links that are about to change.
    UIWindow* oldWindow = view->window();
    if (view->m_pSuperview) {
        UIView* old = view->m_pSuperview;
        old->m_subviews.erase(std::find(old->m_subviews.begin(), old->m_subviews.end(), view));
        view->m_pSuperview = nullptr;
        view->release();
    }
    view->willMoveToSuperview(this);
    // Clamped only after the detach, which may have shortened this same list. Re-adding one of
    // three subviews with addSubview passes index 3; two remain, so it goes in at 2, the end.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<long>(index), view);
    view->m_pSuperview = this;
    view->didMoveToSuperview();
    view->notifyWindowChange(oldWindow, window());
}

void UIView::removeFromSuperview() {
    UIView* parent = m_pSuperview;
    if (!parent) return;
    UIWindow* oldWindow = window();
    willMoveToSuperview(nullptr);
    parent->m_subviews.erase(std::find(parent->m_subviews.begin(), parent->m_subviews.end(), this));
    m_pSuperview = nullptr;
    didMoveToSuperview();
    // The superview link is already cut here, so the subtree is told that it has no window.
    notifyWindowChange(oldWindow, nullptr);
    release();  // the superview's reference, kept until the callbacks ran
}

void UIView::bringSubviewToFront(UIView* view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    // Only the order changes: the parent's reference stays as it is and no callbacks run.
    m_subviews.erase(it);
    m_subviews.push_back(view);
}

// Runs after the links have changed, parent first and then its children. A move within the same
// window is not reported.
void UIView::notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow) {
    if (oldWindow == newWindow) return;
    willMoveToWindow(newWindow);
    didMoveToWindow();
    // Iterates over a copy because the callbacks may change m_subviews, which would invalidate
    // iterators into it.
    std::vector<UIView*> children = m_subviews;
    for (UIView* v : children) v->notifyWindowChange(oldWindow, newWindow);
}

UIWindow* UIView::window() const {
    const UIView* r = root();
    return const_cast<UIWindow*>(dynamic_cast<const UIWindow*>(r));
}

const UIView* UIView::root() const {
    const UIView* v = this;
    while (v->m_pSuperview) v = v->m_pSuperview;
    return v;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->m_pSuperview)
        if (v == view) return true;
    return false;
}

// The two flags differ: one says that a layout is due, the other that a block is already queued.
// If layoutIfNeeded() runs before the block does, the block finds nothing due and only drops its
// reference.
void UIView::setNeedsLayout() {
    m_bNeedsLayout = true;
    if (m_bLayoutScheduled) return;
    m_bLayoutScheduled = true;
    // Keeps the view alive until the queued block, which captures a plain this, has run.
    retain();
    NSRunLoop::mainRunLoop()->performBlock([this] {
        // Cleared before the layout so that a request made inside layoutSubviews() queues a new
        // block.
        m_bLayoutScheduled = false;
        layoutIfNeeded();
        release();
    });
}

void UIView::layoutIfNeeded() {
    if (!m_bNeedsLayout) return;
    m_bNeedsLayout = false;
    layoutSubviews();
}

// Walks up the superviews, undoing each view's bounds origin and adding its frame origin. The
// topmost view's own frame is not applied, so its space is window space. A null ancestor means the
// walk goes all the way up.
CGPoint UIView::toAncestorSpace(CGPoint p, const UIView* ancestor) const {
    for (const UIView* v = this; v && v != ancestor && v->m_pSuperview; v = v->m_pSuperview) {
        p.x = p.x - v->m_tBoundsOrigin.x + v->m_tFrame.origin.x;
        p.y = p.y - v->m_tBoundsOrigin.y + v->m_tFrame.origin.y;
    }
    return p;
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    CGPoint w = toAncestorSpace(point, nullptr);
    if (!view) return w;
    // From window space down into the other view: the inverse walk.
    CGPoint origin = view->toAncestorSpace(CGPointZero, nullptr);
    // Views only translate, so subtracting the window position of the other view's zero point is
    // enough. With a frame origin of (10, 20) and a bounds origin of (0, 5) directly under the
    // root, zero maps to (10, 15), and window point (30, 40) becomes (20, 25).
    return CGPointMake(w.x - origin.x, w.y - origin.y);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    CGPoint w = view ? view->toAncestorSpace(point, nullptr) : point;
    CGPoint origin = toAncestorSpace(CGPointZero, nullptr);
    return CGPointMake(w.x - origin.x, w.y - origin.y);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    // Only the origin needs converting; without transforms the size is the same in every space.
    return CGRect{convertPointFromView(rect.origin, view), rect.size};
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    return CGRect{convertPointToView(rect.origin, view), rect.size};
}

bool UIView::pointInsideWithEvent(CGPoint point, UIEvent*) const { return CGRectContainsPoint(bounds(), point); }

// A view that is hidden, not interactive or missed by the point rules out its whole subtree, so a
// subview reaching outside its parent's bounds gets no touches there.
UIView* UIView::hitTestWithEvent(CGPoint point, UIEvent* event) {
    if (m_bHidden || !m_bUserInteractionEnabled || !pointInsideWithEvent(point, event)) return nullptr;
    // Later subviews lie in front, so the search runs backwards and the first hit wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        UIView* s = *it;
        CGPoint p = CGPointMake(point.x - s->m_tFrame.origin.x + s->m_tBoundsOrigin.x,
                                point.y - s->m_tFrame.origin.y + s->m_tBoundsOrigin.y);
        if (UIView* hit = s->hitTestWithEvent(p, event)) return hit;
    }
    return this;
}

UIResponder* UIView::nextResponder() const { return m_pSuperview; }

// These calls keep no state: setters used between begin and commit act directly, and the delegate
// is neither stored nor called.
void UIView::beginAnimationsContext(const std::string&, void*) {}
void UIView::setAnimationDelegate(void*) {}
void UIView::setAnimationDuration(double) {}
void UIView::setAnimationBeginsFromCurrentState(bool) {}
void UIView::commitAnimations() {}
