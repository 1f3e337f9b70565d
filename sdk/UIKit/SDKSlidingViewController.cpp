/*
 * Slides a top page sideways to uncover another page under it. Drags, taps and direct calls all
 * end in the anchor or the reset method, which flips m_bAnchored, starts the lower page's
 * appearance transition and has moveTop shift the frame. The flag changes before the slide starts,
 * so a completion that arrives after the direction was reversed can tell that it is out of date.
 */
#include "UIKit/SDKSlidingViewController.h"

#include "UIKit/UIScreen.h"

#include <algorithm>
#include <cmath>

SDKSlidingViewController* SDKSlidingViewController::slidingWithTopViewController(UIViewController* top) {
    SDKSlidingViewController* s = new SDKSlidingViewController();
    if (top) {
        s->addChildViewController(top);
        s->m_pTop = top;
    }
    s->autorelease();
    return s;
}

SDKSlidingViewController::~SDKSlidingViewController() {
    sdkRelease(m_pPan);
    sdkRelease(m_pResetTap);
}

// The search starts with the page itself and climbs through the parents, so the nearest container
// wins; null when there is none.
SDKSlidingViewController* SDKSlidingViewController::slidingViewControllerOf(const UIViewController* page) {
    for (const UIViewController* p = page; p; p = p->parentViewController())
        if (auto* s = dynamic_cast<const SDKSlidingViewController*>(p)) return const_cast<SDKSlidingViewController*>(s);
    return nullptr;
}

void SDKSlidingViewController::setUnderLeftViewController(UIViewController* c) {
    if (m_pUnderLeft) {
        if (m_pUnderLeft->isViewLoaded()) m_pUnderLeft->view()->removeFromSuperview();
        m_pUnderLeft->removeFromParentViewController();
    }
    m_pUnderLeft = c;
    if (c) addChildViewController(c);
    if (c && isViewLoaded()) {
        c->view()->setHidden(!m_bAnchored);
        // Index 0 puts the page beneath the top one. Before the view is loaded this step is left
        // to loadView.
        view()->insertSubviewAtIndex(c->view(), 0);
    }
}

// Made on first use and owned by this object; attaching it to a view is up to the caller.
UIPanGestureRecognizer* SDKSlidingViewController::panGesture() {
    if (!m_pPan) {
        m_pPan = new UIPanGestureRecognizer(
            [this](UIGestureRecognizer* g) { panned(static_cast<UIPanGestureRecognizer*>(g)); });
        m_pPan->setDelegate(this);
    }
    return m_pPan;
}

bool SDKSlidingViewController::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    // While the top page is closed the tap never begins, so it does not act on ordinary touches
    // there.
    if (recognizer == m_pResetTap) return m_bAnchored && (m_nAnchoredGestures & SDKSlidingAnchoredGestureTapping);
    if (recognizer != m_pPan) return true;
    if (m_bAnchored && !(m_nAnchoredGestures & SDKSlidingAnchoredGesturePanning)) return false;
    // Only sideways drags move the top page; the rest stay the page's own.
    CGPoint t = m_pPan->translationInView(nullptr);
    // A drag of (10, 4) begins; (4, 10) does not, and neither does an exact diagonal.
    return std::fabs(t.x) > std::fabs(t.y);
}

void SDKSlidingViewController::loadView() {
    UIView* v = new UIView();
    v->initWithFrame(UIScreen::mainScreen()->bounds());
    setView(v);
    v->release();
    // The lower page goes in first, so that the top page, added after it, covers it.
    if (m_pUnderLeft) {
        m_pUnderLeft->view()->setFrame(v->bounds());
        m_pUnderLeft->view()->setHidden(true);
        v->addSubview(m_pUnderLeft->view());
    }
    if (m_pTop) {
        m_pTop->view()->setFrame(v->bounds());
        v->addSubview(m_pTop->view());
        m_pResetTap = new UITapGestureRecognizer([this](UIGestureRecognizer*) { resetTopViewAnimated(true); });
        m_pResetTap->setDelegate(this);
        m_pTop->view()->addGestureRecognizer(m_pResetTap);
    }
}

// Only the top page follows the container's own appearance; the lower one gets its calls when it
// is uncovered or covered.
void SDKSlidingViewController::viewWillAppear(bool animated) {
    if (m_pTop) m_pTop->beginAppearanceTransition(true, animated);
}

void SDKSlidingViewController::viewDidAppear(bool) {
    if (m_pTop) m_pTop->endAppearanceTransition();
}

void SDKSlidingViewController::moveTop(CGFloat x, bool animated, std::function<void()> done) {
    if (!m_pTop) return;
    UIView* top = m_pTop->view();
    CGRect f = top->frame();
    f.origin.x = x;
    if (!animated) {
        top->setFrame(f);
        if (done) done();
        return;
    }
    // Keeps the controller alive until the completion, which uses it through done. Without a top
    // page nothing moves and done is not called.
    retain();
    UIView::animateWithDurationDelayOptionsAnimationsCompletion(
        kSlideDuration, 0, UIViewAnimationOptionCurveEaseOut, [top, f] { top->setFrame(f); },
        [this, done](bool) {
            if (done) done();
            release();
        });
}

void SDKSlidingViewController::anchorTopViewToRightAnimated(bool animated) {
    // Makes sure the view is loaded before the lower page is shown and the width is read.
    view();
    const bool wasAnchored = m_bAnchored;
    m_bAnchored = true;
    // Anchoring again while already anchored moves the page but sends no second appearance call.
    if (m_pUnderLeft && !wasAnchored) {
        m_pUnderLeft->view()->setHidden(false);
        m_pUnderLeft->beginAppearanceTransition(true, animated);
    }
    moveTop(view()->bounds().size.width - m_fPeek, animated, [this, wasAnchored] {
        // If a reset came during the slide, the flag is false by now and this transition is no
        // longer the one to end.
        if (m_pUnderLeft && !wasAnchored && m_bAnchored) m_pUnderLeft->endAppearanceTransition();
    });
}

void SDKSlidingViewController::resetTopViewAnimated(bool animated) {
    view();
    const bool wasAnchored = m_bAnchored;
    m_bAnchored = false;
    if (m_pUnderLeft && wasAnchored) m_pUnderLeft->beginAppearanceTransition(false, animated);
    moveTop(0, animated, [this, wasAnchored] {
        // The lower page is hidden only after the slide, since it is in sight until then, and not
        // at all if the top page was anchored again meanwhile.
        if (!m_pUnderLeft || !wasAnchored || m_bAnchored) return;
        m_pUnderLeft->endAppearanceTransition();
        m_pUnderLeft->view()->setHidden(true);
    });
}

void SDKSlidingViewController::panned(UIPanGestureRecognizer* pan) {
    if (!m_pTop) return;
    UIView* top = m_pTop->view();
    const CGFloat limit = view()->bounds().size.width - m_fPeek;
    switch (pan->state()) {
    case UIGestureRecognizerStateBegan:
        m_fPanStart = top->frame().origin.x;
        // Shown as soon as the drag starts, because the anchor method, which normally does it,
        // runs only when the finger lifts.
        if (m_pUnderLeft) m_pUnderLeft->view()->setHidden(false);
        break;
    case UIGestureRecognizerStateChanged: {
        CGRect f = top->frame();
        // The translation counts from the start of the drag, so it is added to the saved start and
        // not to the current x. The result stays between closed and fully open.
        f.origin.x = std::max<CGFloat>(0, std::min(limit, m_fPanStart + pan->translationInView(nullptr).x));
        top->setFrame(f);
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        CGFloat x = top->frame().origin.x;
        CGFloat v = pan->velocityInView(nullptr).x;
        // A fling faster than 100 decides by its direction; otherwise the nearer end wins. With a
        // limit of 276, a slow release at 150 opens and one at 100 closes.
        bool anchor = v > 100 || (v > -100 && x > limit / 2);
        if (anchor) anchorTopViewToRightAnimated(true);
        else resetTopViewAnimated(true);
        break;
    }
    default: break;
    }
}
