#include "UIKit/UIView.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/SDKAnimator.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <algorithm>

UIView::UIView() = default;

// One view's part of a block animation: from where it was drawn to its
// new model values.
struct UIView::Animation {
    CGRect fromFrame, toFrame;
    CGFloat fromAlpha = 1, toAlpha = 1;
    double begin = 0, duration = 0;
    sdk::TimingCurve curve;
};

// The views changed inside the animation block being run, with the
// values they were drawn at when it began.
struct ViewAnimationBatch {
    struct Entry {
        UIView* view;
        CGRect frame;
        CGFloat alpha;
    };
    std::vector<Entry> entries;
};

namespace {
std::vector<ViewAnimationBatch*> s_capturing;
}

UIView::~UIView() {
    for (UIGestureRecognizer* g : m_recognizers) {
        g->setView(nullptr);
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
    if (!m_pLayer) return;
    m_pLayer->setBounds(bounds());
    m_pLayer->setPosition(center());
    m_pLayer->setContentsScale(m_fContentScaleFactor);
}

void UIView::setBackgroundColor(UIColor* color) {
    if (color) color->retain();
    if (m_pBackgroundColor) m_pBackgroundColor->release();
    m_pBackgroundColor = color;
    layer()->setBackgroundColor(color ? color->CGColor() : CGColor());
}

void UIView::setFrame(const CGRect& frame) {
    captureForAnimation();
    bool resized = !CGSizeEqualToSize(frame.size, m_tFrame.size);
    m_tFrame = frame;
    syncLayer();
    if (resized) setNeedsLayout();
}

CGRect UIView::bounds() const { return CGRect{m_tBoundsOrigin, m_tFrame.size}; }

void UIView::setBounds(const CGRect& b) {
    if (!CGSizeEqualToSize(b.size, m_tFrame.size)) captureForAnimation();
    bool resized = !CGSizeEqualToSize(b.size, m_tFrame.size);
    // The centre stays where it is when the size changes.
    CGPoint c = center();
    m_tBoundsOrigin = b.origin;
    m_tFrame.size = b.size;
    m_tFrame.origin = CGPointMake(c.x - b.size.width / 2, c.y - b.size.height / 2);
    syncLayer();
    if (resized) setNeedsLayout();
}

CGPoint UIView::center() const {
    return CGPointMake(m_tFrame.origin.x + m_tFrame.size.width / 2, m_tFrame.origin.y + m_tFrame.size.height / 2);
}

void UIView::setCenter(const CGPoint& c) {
    captureForAnimation();
    m_tFrame.origin = CGPointMake(c.x - m_tFrame.size.width / 2, c.y - m_tFrame.size.height / 2);
    syncLayer();
}

void UIView::setContentScaleFactor(CGFloat factor) {
    if (!(factor > 0)) return;
    bool changed = factor != m_fContentScaleFactor;
    m_fContentScaleFactor = factor;
    syncLayer();
    if (changed) setNeedsLayout();
}

void UIView::addSubview(UIView* view) { insertSubviewAtIndex(view, m_subviews.size()); }

void UIView::insertSubviewAtIndex(UIView* view, size_t index) {
    if (!view || view == this || isDescendantOfView(view)) return;
    view->retain();
    UIWindow* oldWindow = view->window();
    if (view->m_pSuperview) {
        UIView* old = view->m_pSuperview;
        old->m_subviews.erase(std::find(old->m_subviews.begin(), old->m_subviews.end(), view));
        view->m_pSuperview = nullptr;
        view->release();
    }
    view->willMoveToSuperview(this);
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
    notifyWindowChange(oldWindow, nullptr);
    release();  // the superview's reference, kept until the callbacks ran
}

void UIView::bringSubviewToFront(UIView* view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    m_subviews.erase(it);
    m_subviews.push_back(view);
}

void UIView::notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow) {
    if (oldWindow == newWindow) return;
    willMoveToWindow(newWindow);
    didMoveToWindow();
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

void UIView::setNeedsLayout() {
    m_bNeedsLayout = true;
    if (m_bLayoutScheduled) return;
    m_bLayoutScheduled = true;
    retain();
    NSRunLoop::mainRunLoop()->performBlock([this] {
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
    return CGPointMake(w.x - origin.x, w.y - origin.y);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    CGPoint w = view ? view->toAncestorSpace(point, nullptr) : point;
    CGPoint origin = toAncestorSpace(CGPointZero, nullptr);
    return CGPointMake(w.x - origin.x, w.y - origin.y);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    return CGRect{convertPointFromView(rect.origin, view), rect.size};
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    return CGRect{convertPointToView(rect.origin, view), rect.size};
}

bool UIView::pointInsideWithEvent(CGPoint point, UIEvent*) const { return CGRectContainsPoint(bounds(), point); }

UIView* UIView::hitTestWithEvent(CGPoint point, UIEvent* event) {
    if (m_bHidden || !m_bUserInteractionEnabled || !pointInsideWithEvent(point, event)) return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        UIView* s = *it;
        CGPoint p = CGPointMake(point.x - s->m_tFrame.origin.x + s->m_tBoundsOrigin.x,
                                point.y - s->m_tFrame.origin.y + s->m_tBoundsOrigin.y);
        if (UIView* hit = s->hitTestWithEvent(p, event)) return hit;
    }
    return this;
}

UIResponder* UIView::nextResponder() const { return m_pSuperview; }

UIView* UIView::viewWithTag(int tag) {
    if (m_nTag == tag) return this;
    for (UIView* v : m_subviews)
        if (UIView* found = v->viewWithTag(tag)) return found;
    return nullptr;
}

CGFloat UIView::alpha() const { return m_pLayer ? m_pLayer->opacity() : 1.0; }

void UIView::setAlpha(CGFloat a) {
    captureForAnimation();
    layer()->setOpacity(static_cast<float>(a < 0 ? 0 : a > 1 ? 1 : a));
}

bool UIView::clipsToBounds() const { return m_pLayer && m_pLayer->masksToBounds(); }
void UIView::setClipsToBounds(bool c) { layer()->setMasksToBounds(c); }

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer) {
    if (!recognizer || std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) != m_recognizers.end())
        return;
    recognizer->retain();
    if (UIView* old = recognizer->view()) old->removeGestureRecognizer(recognizer);
    recognizer->setView(this);
    m_recognizers.push_back(recognizer);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer) {
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end()) return;
    m_recognizers.erase(it);
    recognizer->setView(nullptr);
    recognizer->release();
}

void UIView::captureForAnimation() {
    if (s_capturing.empty()) return;
    ViewAnimationBatch* batch = s_capturing.back();
    for (const ViewAnimationBatch::Entry& e : batch->entries)
        if (e.view == this) return;
    retain();
    // An animation under way continues from where it is drawn now.
    batch->entries.push_back({this, presentationFrame(), presentationAlpha()});
}

CGRect UIView::presentationFrame() const {
    if (!m_pAnimation) return m_tFrame;
    const Animation& a = *m_pAnimation;
    double f = a.duration > 0 ? (sdk::Clock::now() - a.begin) / a.duration : 1;
    if (f <= 0) return a.fromFrame;
    if (f >= 1) return m_tFrame;
    double c = a.curve.apply(f);
    auto mix = [c](CGFloat x, CGFloat y) { return x + (y - x) * c; };
    return CGRectMake(mix(a.fromFrame.origin.x, m_tFrame.origin.x), mix(a.fromFrame.origin.y, m_tFrame.origin.y),
                      mix(a.fromFrame.size.width, m_tFrame.size.width),
                      mix(a.fromFrame.size.height, m_tFrame.size.height));
}

CGFloat UIView::presentationAlpha() const {
    if (!m_pAnimation) return alpha();
    const Animation& a = *m_pAnimation;
    double f = a.duration > 0 ? (sdk::Clock::now() - a.begin) / a.duration : 1;
    if (f <= 0) return a.fromAlpha;
    if (f >= 1) return alpha();
    return a.fromAlpha + (alpha() - a.fromAlpha) * a.curve.apply(f);
}

void UIView::animateWithDurationAnimations(double duration, std::function<void()> animations) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                     std::function<void(bool)> completion) {
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay,
                                                                 UIViewAnimationOptions options,
                                                                 std::function<void()> animations,
                                                                 std::function<void(bool)> completion) {
    ViewAnimationBatch batch;
    s_capturing.push_back(&batch);
    if (animations) animations();
    s_capturing.pop_back();
    sdk::TimingCurve curve;
    switch (options & (3u << 16)) {
    case UIViewAnimationOptionCurveEaseIn: curve = sdk::TimingCurve::easeIn(); break;
    case UIViewAnimationOptionCurveEaseOut: curve = sdk::TimingCurve::easeOut(); break;
    case UIViewAnimationOptionCurveLinear: curve = sdk::TimingCurve::linear(); break;
    default: curve = sdk::TimingCurve::easeInEaseOut(); break;
    }
    const double begin = sdk::Clock::now() + (delay > 0 ? delay : 0);
    auto views = std::make_shared<std::vector<std::pair<UIView*, std::shared_ptr<Animation>>>>();
    for (const ViewAnimationBatch::Entry& e : batch.entries) {
        auto a = std::make_shared<Animation>();
        a->fromFrame = e.frame;
        a->toFrame = e.view->m_tFrame;
        a->fromAlpha = e.alpha;
        a->toAlpha = e.view->alpha();
        a->begin = begin;
        a->duration = duration > 0 ? duration : 0;
        a->curve = curve;
        e.view->m_pAnimation = duration > 0 ? a : nullptr;
        views->push_back({e.view, a});
    }
    // Ends the batch: views whose animation is still this one go back to
    // their model values; the views are released after the completion.
    auto finish = [views, completion](bool finished) {
        for (auto& v : *views)
            if (v.first->m_pAnimation == v.second) v.first->m_pAnimation = nullptr;
        if (completion) completion(finished);
        for (auto& v : *views) v.first->release();
    };
    if (!(duration > 0)) {
        NSRunLoop::mainRunLoop()->performBlock([finish] { finish(true); });
        return;
    }
    const double end = begin + duration;
    sdk::Animator::shared().add([finish, end](double now) {
        if (now < end) return true;
        finish(true);
        return false;
    });
}

void UIView::beginAnimationsContext(const std::string&, void*) {}
void UIView::setAnimationDelegate(void*) {}
void UIView::setAnimationDuration(double) {}
void UIView::setAnimationBeginsFromCurrentState(bool) {}
void UIView::commitAnimations() {}
