/*
 * Turns scripted finger positions into touch callbacks on a view tree. Each step (began, moved,
 * ended, cancelled) updates the UITouch objects kept per finger number and hands the changed ones
 * to deliver, which calls the gesture recognisers first and then the views. A touch is created in
 * began, found again by its number in later steps and released after its ended or cancelled
 * delivery. One UIEvent is reused for all deliveries, and tap and drag are built from the same
 * steps.
 */
#include "UIKit/SDKTouchInjector.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKClock.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIView.h"

#include <algorithm>

namespace sdk {

TouchInjector::TouchInjector(UIView* root) : m_pRoot(root), m_pEvent(new UIEvent()) {
    if (m_pRoot) m_pRoot->retain();
}

TouchInjector::~TouchInjector() {
    // Fingers still down are dropped here without a cancelled callback.
    for (auto& kv : m_active) kv.second->release();
    m_pEvent->release();
    if (m_pFixedTarget) m_pFixedTarget->release();
    if (m_pRoot) m_pRoot->release();
}

void TouchInjector::setFixedTarget(UIView* view) {
    // Retained before the old target is released, so setting the same view again cannot free it in
    // between. Fingers already down keep the view their touch was made with.
    if (view) view->retain();
    if (m_pFixedTarget) m_pFixedTarget->release();
    m_pFixedTarget = view;
}

UITouch* TouchInjector::touchForFinger(int finger) const {
    auto it = m_active.find(finger);
    return it == m_active.end() ? nullptr : it->second;
}

void TouchInjector::deliver(const UITouchSet& touches, UITouchPhase phase) {
    if (touches.empty()) return;
    UITouchSet all;
    // The event lists all fingers that are down, the callbacks only the changed ones: with 1 and 2
    // down and 2 moving, the event holds both and the view gets 2.
    for (auto& kv : m_active) all.push_back(kv.second);
    // Ended touches are no longer in m_active but are part of this event.
    for (UITouch* t : touches)
        if (std::find(all.begin(), all.end(), t) == all.end()) all.push_back(t);
    m_pEvent->setTouches(all, Clock::now());
    // One call per view, views in the order their first touch appears.
    std::vector<UIView*> views;
    for (UITouch* t : touches)
        if (std::find(views.begin(), views.end(), t->view()) == views.end()) views.push_back(t->view());
    for (UIView* v : views) {
        if (!v) continue;
        UITouchSet mine;
        for (UITouch* t : touches)
            if (t->view() == v) mine.push_back(t);
        // The recognisers of the view and its superviews see the phase
        // first; each is kept alive through its own call.
        std::vector<UIGestureRecognizer*> recognizers;
        // Collected and retained before the first call, so a callback that changes a view's
        // recognisers does not disturb the loop.
        for (UIView* up = v; up; up = up->superview())
            for (UIGestureRecognizer* g : up->gestureRecognizers()) recognizers.push_back(sdkRetain(g));
        for (UIGestureRecognizer* g : recognizers) {
            switch (phase) {
            case UITouchPhaseBegan: g->touchesBeganWithEvent(mine, m_pEvent); break;
            case UITouchPhaseMoved: g->touchesMovedWithEvent(mine, m_pEvent); break;
            case UITouchPhaseEnded: g->touchesEndedWithEvent(mine, m_pEvent); break;
            default: g->touchesCancelledWithEvent(mine, m_pEvent); break;
            }
        }
        // finish takes ended fingers out of the map before delivery, so an empty map means the
        // last finger is up and the recognisers return to Possible for the next sequence.
        if (m_active.empty())
            for (UIGestureRecognizer* g : recognizers)
                if (g->state() != UIGestureRecognizerStatePossible) {
                    g->setState(UIGestureRecognizerStatePossible);
                    g->reset();
                }
        for (UIGestureRecognizer* g : recognizers) g->release();
        switch (phase) {
        case UITouchPhaseBegan: v->touchesBeganWithEvent(mine, m_pEvent); break;
        case UITouchPhaseMoved: v->touchesMovedWithEvent(mine, m_pEvent); break;
        case UITouchPhaseEnded: v->touchesEndedWithEvent(mine, m_pEvent); break;
        default: v->touchesCancelledWithEvent(mine, m_pEvent); break;
        }
    }
}

void TouchInjector::began(const std::vector<TouchPoint>& points) {
    UITouchSet touches;
    double now = Clock::now();
    for (const TouchPoint& p : points) {
        // Also catches a finger named twice in one call, as its first entry is already in the map.
        if (m_active.count(p.finger)) {
            NSLog("TouchInjector: finger %d is already down", p.finger);
            continue;
        }
        UIView* target = m_pFixedTarget;
        if (!target && m_pRoot) target = m_pRoot->hitTestWithEvent(p.location, nullptr);
        // A hit test that finds nothing falls back to the root. Without a root the target stays
        // null, and deliver skips it.
        if (!target) target = m_pRoot;
        UITouch* t = new UITouch(target, p.location, now);
        m_active[p.finger] = t;
        touches.push_back(t);
    }
    deliver(touches, UITouchPhaseBegan);
}

void TouchInjector::moved(const std::vector<TouchPoint>& points) {
    UITouchSet touches;
    double now = Clock::now();
    for (const TouchPoint& p : points) {
        UITouch* t = touchForFinger(p.finger);
        if (!t) {
            NSLog("TouchInjector: finger %d is not down", p.finger);
            continue;
        }
        t->moveTo(p.location, UITouchPhaseMoved, now);
        touches.push_back(t);
    }
    deliver(touches, UITouchPhaseMoved);
}

namespace {
// Gives each named finger its last position and phase and moves its reference from the map to
// touches; the caller must release it after delivery.
void finish(std::map<int, UITouch*>& active, const std::vector<TouchPoint>& points, UITouchPhase phase,
            UITouchSet* touches) {
    double now = Clock::now();
    for (const TouchPoint& p : points) {
        auto it = active.find(p.finger);
        if (it == active.end()) {
            NSLog("TouchInjector: finger %d is not down", p.finger);
            continue;
        }
        it->second->moveTo(p.location, phase, now);
        touches->push_back(it->second);
        active.erase(it);
    }
}
}  // namespace

void TouchInjector::ended(const std::vector<TouchPoint>& points) {
    UITouchSet touches;
    finish(m_active, points, UITouchPhaseEnded, &touches);
    deliver(touches, UITouchPhaseEnded);
    for (UITouch* t : touches) t->release();
}

void TouchInjector::cancelled(const std::vector<TouchPoint>& points) {
    UITouchSet touches;
    finish(m_active, points, UITouchPhaseCancelled, &touches);
    deliver(touches, UITouchPhaseCancelled);
    for (UITouch* t : touches) t->release();
}

void TouchInjector::tap(CGPoint location, int finger) {
    began({{finger, location}});
    ended({{finger, location}});
}

void TouchInjector::drag(CGPoint from, CGPoint to, int steps, int finger) {
    began({{finger, from}});
    for (int i = 1; i <= steps; ++i) {
        // From x 0 to 100 in 4 steps the moves land on 25, 50, 75 and 100. With 0 steps the loop
        // is skipped, so nothing divides by zero.
        double f = static_cast<double>(i) / steps;
        moved({{finger, CGPointMake(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f)}});
    }
    ended({{finger, to}});
}

}  // namespace sdk
