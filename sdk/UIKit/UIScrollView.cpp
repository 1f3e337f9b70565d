/*
 * Turns touches into content movement by rewriting the bounds origin through setContentOffset,
 * which tells the delegate and then the subclass hook. A touch begins as a possible tap, becomes a
 * drag once it travels far enough, and on release endDrag chooses paging, spring-back,
 * deceleration or rest. Motions run as one animator callback at a time, its id kept in m_nMotion
 * (0 when idle), and a new touch removes it.
 */
#include "UIKit/UIScrollView.h"

#include "Foundation/SDKClock.h"
#include "QuartzCore/SDKAnimator.h"
#include "UIKit/UIRefreshControl.h"
#include "UIKit/UITouch.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this speed (points per second) a released or decelerating
// content stops.
constexpr double kStopSpeed = 10;
// A finger must travel this far before the content follows it.
constexpr double kDragThreshold = 10;
CGFloat clampTo(CGFloat v, CGFloat lo, CGFloat hi) { return std::max(lo, std::min(hi, v)); }
}  // namespace

UIScrollView::UIScrollView() { setClipsToBounds(true); }

UIScrollView::~UIScrollView() {
    // The animator callback holds a bare this, so it must be removed before the object goes.
    stopMotion();
    sdkRelease(m_pRefreshControl);
}

void UIScrollView::setRefreshControl(UIRefreshControl* c) {
    sdkRetain(c);
    sdkRelease(m_pRefreshControl);
    m_pRefreshControl = c;
}

CGPoint UIScrollView::minimumContentOffset() const { return CGPointMake(-m_tInset.left, -m_tInset.top); }

CGPoint UIScrollView::maximumContentOffset() const {
    CGPoint lo = minimumContentOffset();
    CGSize b = bounds().size;
    // Content smaller than the view would give a maximum below the minimum: 300 points in a 480
    // point view without insets gives -180, raised here to 0, so clamping has a valid range.
    return CGPointMake(std::max(lo.x, m_tContentSize.width + m_tInset.right - b.width),
                       std::max(lo.y, m_tContentSize.height + m_tInset.bottom - b.height));
}

bool UIScrollView::canScrollX() const {
    return m_bAlwaysBounceHorizontal || m_tContentSize.width + m_tInset.left + m_tInset.right > bounds().size.width;
}

bool UIScrollView::canScrollY() const {
    return m_bAlwaysBounceVertical || m_tContentSize.height + m_tInset.top + m_tInset.bottom > bounds().size.height;
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    if (CGPointEqualToPoint(b.origin, offset)) return;
    b.origin = offset;
    setBounds(b);
    if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
    didScroll();
}

void UIScrollView::setContentOffsetAnimated(CGPoint offset, bool animated) {
    stopMotion();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    animateTo(offset, 0.3, false);
}

void UIScrollView::stopMotion() {
    if (m_nMotion) sdk::Animator::shared().remove(m_nMotion);
    m_nMotion = 0;
    m_bDecelerating = false;
}

void UIScrollView::animateTo(CGPoint target, double duration, bool decelerationEnds) {
    if (m_nMotion) sdk::Animator::shared().remove(m_nMotion);
    m_bDecelerating = decelerationEnds;
    const CGPoint from = contentOffset();
    const double begin = sdk::Clock::now();
    const sdk::TimingCurve curve = sdk::TimingCurve::easeOut();
    m_nMotion = sdk::Animator::shared().add([this, from, target, begin, duration, decelerationEnds, curve](double now) {
        double f = duration > 0 ? (now - begin) / duration : 1;
        if (f < 1) {
            double c = curve.apply(f);
            setContentOffset(CGPointMake(from.x + (target.x - from.x) * c, from.y + (target.y - from.y) * c));
            return true;
        }
        // Cleared before the delegate is called, so a motion started from there keeps its own id
        // instead of having it wiped. The retain keeps this object alive if a callback drops the
        // last other reference.
        m_nMotion = 0;
        m_bDecelerating = false;
        retain();
        setContentOffset(target);
        if (m_pDelegate) {
            if (decelerationEnds) m_pDelegate->scrollViewDidEndDecelerating(this);
            else m_pDelegate->scrollViewDidEndScrollingAnimation(this);
        }
        release();
        return false;
    });
}

void UIScrollView::decelerate(CGPoint velocity) {
    if (m_nMotion) sdk::Animator::shared().remove(m_nMotion);
    m_bDecelerating = true;
    const CGPoint from = contentOffset();
    const double begin = sdk::Clock::now();
    // Each millisecond keeps kDecelerationRateNormal of the speed: after
    // n ms the content has moved v/1000 * (1 - d^n) / (1 - d) points.
    m_nMotion = sdk::Animator::shared().add([this, from, begin, velocity](double now) {
        const double d = kDecelerationRateNormal;
        double ms = (now - begin) * 1000;
        double decay = std::pow(d, ms);
        // The closing division by 1000 turns points per second into points per millisecond. At
        // 1000 points per second the content covers about 432 points in the first second, and
        // falls under kStopSpeed after about 2.3 seconds, some 495 points out.
        double travelled = (1 - decay) / (1 - d) / 1000;
        CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
        CGPoint p = CGPointMake(from.x + velocity.x * travelled, from.y + velocity.y * travelled);
        // Passing an edge ends the motion there at once, with no overshoot even when bouncing is
        // on.
        bool atEdge = p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y;
        p = CGPointMake(clampTo(p.x, lo.x, hi.x), clampTo(p.y, lo.y, hi.y));
        bool slow = std::hypot(velocity.x, velocity.y) * decay < kStopSpeed;
        retain();
        setContentOffset(p);
        bool done = atEdge || slow;
        if (done) {
            m_nMotion = 0;
            m_bDecelerating = false;
            if (m_pDelegate) m_pDelegate->scrollViewDidEndDecelerating(this);
        }
        release();
        return !done;
    });
}

void UIScrollView::touchesBeganWithEvent(const UITouchSet& touches, UIEvent*) {
    if (touches.empty()) return;
    // A touch on moving content stops it and is not a tap.
    m_bWasMoving = m_nMotion != 0;
    stopMotion();
    m_bTracking = true;
    m_bDragging = false;
    // Not taken in this view's own coordinates: their origin is the content offset, so they would
    // shift under the finger as the drag scrolls.
    m_tTouchStart = m_tLastPoint = touches[0]->locationInView(nullptr);
    m_dLastTime = touches[0]->timestamp();
    m_tOffsetStart = contentOffset();
    m_tVelocity = CGPointZero;
}

void UIScrollView::touchesMovedWithEvent(const UITouchSet& touches, UIEvent*) {
    if (!m_bTracking || touches.empty() || !m_bScrollEnabled) return;
    CGPoint p = touches[0]->locationInView(nullptr);
    double t = touches[0]->timestamp();
    if (!m_bDragging) {
        // An axis that cannot scroll counts as no travel, so a sideways swipe over content that
        // scrolls just vertically does not begin a drag.
        CGFloat dx = canScrollX() ? p.x - m_tTouchStart.x : 0, dy = canScrollY() ? p.y - m_tTouchStart.y : 0;
        if (std::hypot(dx, dy) < kDragThreshold) return;
        m_bDragging = true;
        // The drag is measured anew from here; otherwise the content would jump by the threshold
        // distance on the next move.
        m_tTouchStart = p;
        m_tOffsetStart = contentOffset();
        m_tLastPoint = p;
        m_dLastTime = t;
        if (m_pDelegate) m_pDelegate->scrollViewWillBeginDragging(this);
        return;
    }
    // Two events with the same timestamp would divide by zero, so the earlier velocity stands. The
    // sign flips because the offset grows as the finger moves up: 5 points up in 0.01 s is +500.
    if (t > m_dLastTime)
        m_tVelocity = CGPointMake(-(p.x - m_tLastPoint.x) / (t - m_dLastTime), -(p.y - m_tLastPoint.y) / (t - m_dLastTime));
    m_tLastPoint = p;
    m_dLastTime = t;
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // With low 0, a raw offset of -50 gives -25 when bouncing and 0 otherwise.
    auto follow = [this](CGFloat raw, CGFloat low, CGFloat high) {
        if (raw < low) return m_bBounces ? low - (low - raw) / 2 : low;
        if (raw > high) return m_bBounces ? high + (raw - high) / 2 : high;
        return raw;
    };
    CGPoint o = contentOffset();
    // Worked out from the drag's start and not from the last offset, so the halving past an edge
    // does not compound.
    if (canScrollX()) o.x = follow(m_tOffsetStart.x - (p.x - m_tTouchStart.x), lo.x, hi.x);
    if (canScrollY()) o.y = follow(m_tOffsetStart.y - (p.y - m_tTouchStart.y), lo.y, hi.y);
    setContentOffset(o);
    // The control may be retained here after leaving this view, hence the superview check. It runs
    // last because it reads the new offset.
    if (m_pRefreshControl && m_pRefreshControl->superview() == this) m_pRefreshControl->scrollViewDragged(this);
}

void UIScrollView::touchesEndedWithEvent(const UITouchSet& touches, UIEvent*) {
    if (!m_bTracking || touches.empty()) return;
    m_bTracking = false;
    if (m_bDragging) {
        // A finger held still before it lifted throws nothing.
        if (touches[0]->timestamp() - m_dLastTime > 0.1) m_tVelocity = CGPointZero;
        endDrag(m_tVelocity);
    } else if (!m_bWasMoving) {
        tappedAt(touches[0]->locationInView(this));
    }
}

void UIScrollView::touchesCancelledWithEvent(const UITouchSet&, UIEvent*) {
    if (!m_bTracking) return;
    m_bTracking = false;
    // A cancelled drag still settles on a page or springs back, but it is not thrown, and no tap
    // is reported.
    if (m_bDragging) endDrag(CGPointZero);
}

void UIScrollView::endDrag(CGPoint velocity) {
    m_bDragging = false;
    if (!canScrollX()) velocity.x = 0;
    if (!canScrollY()) velocity.y = 0;
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGPoint o = contentOffset();
    CGPoint inside = CGPointMake(clampTo(o.x, lo.x, hi.x), clampTo(o.y, lo.y, hi.y));
    retain();
    // Paging comes first: its clamped target also brings content back inside the edges.
    if (m_bPaging) {
        CGSize page = bounds().size;
        // With 320 point pages, offset 400 settles at 320 when released slowly, goes on to 640 at
        // velocity 200, and back to 320 at -200. The clamp then keeps the result within the
        // resting range.
        auto settle = [](CGFloat offset, CGFloat size, CGFloat v, CGFloat low, CGFloat high) {
            if (size <= 0) return offset;
            double index = std::round(offset / size);
            // A flick goes on to the next page in its direction.
            if (v > 100) index = std::floor(offset / size) + 1;
            if (v < -100) index = std::ceil(offset / size) - 1;
            return clampTo(static_cast<CGFloat>(index * size), low, high);
        };
        CGPoint target = CGPointMake(settle(o.x, page.width, velocity.x, lo.x, hi.x),
                                     settle(o.y, page.height, velocity.y, lo.y, hi.y));
        if (m_pDelegate) m_pDelegate->scrollViewDidEndDraggingWillDecelerate(this, true);
        animateTo(target, kPagingDuration, true);
    } else if (!CGPointEqualToPoint(o, inside)) {
        if (m_pDelegate) m_pDelegate->scrollViewDidEndDraggingWillDecelerate(this, true);
        animateTo(inside, kBounceDuration, true);
    } else if (std::hypot(velocity.x, velocity.y) > kStopSpeed) {
        if (m_pDelegate) m_pDelegate->scrollViewDidEndDraggingWillDecelerate(this, true);
        decelerate(velocity);
    } else {
        if (m_pDelegate) m_pDelegate->scrollViewDidEndDraggingWillDecelerate(this, false);
    }
    release();
}
