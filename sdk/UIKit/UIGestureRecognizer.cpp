/*
 * Turns touches into recogniser states and runs the actions attached to them. A touch phase enters
 * at routeTouchesToRecognizers and goes to GestureRouting, which collects the recognisers at
 * touch-down, from the touched view outwards, and hands them that touch until it is lifted or
 * cancelled. Their handlers measure movement in window coordinates and call setState, which checks
 * the transition and then runs the actions. A recogniser that claims its touches keeps them from
 * the views. When its last touch is gone it is reset and goes back to Possible.
 */
#include "UIKit/UIGestureRecognizer.h"

#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

#include <algorithm>
#include <cmath>
#include <set>

void UIGestureRecognizer::addTargetAction(const void* target, Action action) {
    // Empty actions are dropped here because setState calls the stored ones without testing them.
    if (action) m_actions.emplace_back(target, std::move(action));
}

void UIGestureRecognizer::removeTarget(const void* target) {
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(),
                                   [target](const std::pair<const void*, Action>& a) { return a.first == target; }),
                    m_actions.end());
}

void UIGestureRecognizer::setEnabled(bool e) {
    m_bEnabled = e;
    // A gesture under way is ended through setState, so its actions hear of the cancellation.
    if (!e && (m_nState == UIGestureRecognizerStateBegan || m_nState == UIGestureRecognizerStateChanged))
        setState(UIGestureRecognizerStateCancelled);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    // With touches down the result is their mean: (10, 0) and (30, 40) give (20, 20). With none it
    // is where the last one was lifted, which route() saved.
    CGPoint w = m_tLastWindowLocation;
    if (!m_touches.empty()) {
        w = CGPointZero;
        for (UITouch* t : m_touches) {
            CGPoint p = t->locationInView(nullptr);
            w.x += p.x / m_touches.size();
            w.y += p.y / m_touches.size();
        }
    }
    return view ? view->convertPointFromView(w, nullptr) : w;
}

void UIGestureRecognizer::touchesCancelledWithEvent(const UITouchSet&, UIEvent*) {
    if (m_nState == UIGestureRecognizerStateBegan || m_nState == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    else if (m_nState == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
}

// The gate for state changes made by the handlers. A refused change is dropped silently, so a
// handler may ask again for a state it has already reached without running the actions twice,
// except for Changed, which repeats with each move.
void UIGestureRecognizer::setState(UIGestureRecognizerState s) {
    const UIGestureRecognizerState from = m_nState;
    // Only the platform's transitions: from Possible to Began,
    // Recognized or Failed; from Began/Changed to Changed, Ended or
    // Cancelled.
    bool allowed = false;
    if (from == UIGestureRecognizerStatePossible)
        allowed = s == UIGestureRecognizerStateBegan || s == UIGestureRecognizerStateEnded ||
                  s == UIGestureRecognizerStateFailed;
    else if (from == UIGestureRecognizerStateBegan || from == UIGestureRecognizerStateChanged)
        allowed = s == UIGestureRecognizerStateChanged || s == UIGestureRecognizerStateEnded ||
                  s == UIGestureRecognizerStateCancelled;
    if (!allowed) return;
    // The delegate is asked once, on the way out of Possible, and a refusal turns the change into
    // a failure. Failing needs no permission.
    if (from == UIGestureRecognizerStatePossible && s != UIGestureRecognizerStateFailed && m_pDelegate &&
        !m_pDelegate->gestureRecognizerShouldBegin(this))
        s = UIGestureRecognizerStateFailed;
    m_nState = s;
    if (s == UIGestureRecognizerStateFailed) return;
    // An action may drop the last other reference to this recogniser or change its targets, so the
    // object is held and a copy of the list is walked.
    retain();
    auto actions = m_actions;
    for (auto& a : actions) a.second(this);
    release();
}

// Tap ------------------------------------------------------------------

void UITapGestureRecognizer::touchesBeganWithEvent(const UITouchSet& touches, UIEvent*) {
    // The start is taken for the first tap only; later taps of a multi-tap are measured from that
    // same point.
    if (!touches.empty() && m_nSeen == 0) m_tStart = touches[0]->locationInView(nullptr);
}

void UITapGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, UIEvent*) {
    for (UITouch* t : touches) {
        CGPoint p = t->locationInView(nullptr);
        // The limit itself is still a tap: a move of (6, 8) is exactly 10 points and passes, (8,
        // 8) is about 11.3 and fails.
        if (std::hypot(p.x - m_tStart.x, p.y - m_tStart.y) > 10) setState(UIGestureRecognizerStateFailed);
    }
}

void UITapGestureRecognizer::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    // The lifting point is tested like a move, as the finger may have gone too far since the last
    // one; that can fail the tap, hence the state test after it.
    touchesMovedWithEvent(touches, event);
    if (state() != UIGestureRecognizerStatePossible) return;
    // With two taps wanted, the first lift counts 1 and leaves the state Possible; the second
    // counts 2 and recognises.
    if (++m_nSeen >= m_nTaps) setState(UIGestureRecognizerStateRecognized);
}

void UITapGestureRecognizer::reset() {
    // A multi-tap waits for its next tap; anything else starts over.
    if (state() != UIGestureRecognizerStatePossible || m_nSeen >= m_nTaps) m_nSeen = 0;
}

// Swipe ----------------------------------------------------------------

void UISwipeGestureRecognizer::touchesBeganWithEvent(const UITouchSet& touches, UIEvent*) {
    if (touches.empty()) return;
    m_tStart = touches[0]->locationInView(nullptr);
    m_dStart = touches[0]->timestamp();
}

// Judges the swipe by its longer axis, ties going to the horizontal. For example, dx = 60 and dy =
// 20 within the time limit is a swipe right of 60 points, recognised if right is among the wanted
// directions.
bool UISwipeGestureRecognizer::check(CGPoint p, double t, bool final) {
    double dx = p.x - m_tStart.x, dy = p.y - m_tStart.y;
    if (t - m_dStart > 0.5) {
        setState(UIGestureRecognizerStateFailed);
        return false;
    }
    UISwipeGestureRecognizerDirection d = 0;
    if (std::fabs(dx) >= std::fabs(dy))
        d = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
    else
        d = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
    double along = std::max(std::fabs(dx), std::fabs(dy));
    // Up to 10 points the direction is not judged, so a small wobble at the start does not fail
    // the swipe.
    if (along > 10 && !(d & m_nDirection)) {
        setState(UIGestureRecognizerStateFailed);
        return false;
    }
    if (along >= 50) {
        setState(UIGestureRecognizerStateRecognized);
        return true;
    }
    // The finger is up before 50 points were covered, so no later move can complete the swipe.
    if (final) setState(UIGestureRecognizerStateFailed);
    return false;
}

void UISwipeGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, UIEvent*) {
    // Moves that arrive after recognition are harmless: setState allows no change out of Ended.
    if (!touches.empty()) check(touches[0]->locationInView(nullptr), touches[0]->timestamp(), false);
}

void UISwipeGestureRecognizer::touchesEndedWithEvent(const UITouchSet& touches, UIEvent*) {
    if (!touches.empty() && state() == UIGestureRecognizerStatePossible)
        check(touches[0]->locationInView(nullptr), touches[0]->timestamp(), true);
}

// Pan ------------------------------------------------------------------

void UIPanGestureRecognizer::touchesBeganWithEvent(const UITouchSet& touches, UIEvent*) {
    // A further finger landing during a pan must not move the start point, so only a pan still in
    // Possible takes one.
    if (touches.empty() || state() != UIGestureRecognizerStatePossible) return;
    m_tStart = m_tPrevious = touches[0]->locationInView(nullptr);
    m_dPrevious = touches[0]->timestamp();
    m_tVelocity = CGPointZero;
}

void UIPanGestureRecognizer::touchesMovedWithEvent(const UITouchSet& touches, UIEvent*) {
    if (touches.empty()) return;
    CGPoint p = touches[0]->locationInView(nullptr);
    double t = touches[0]->timestamp();
    // Velocity covers the last step only: 5 points in 0.1 time units is 50. When the time has not
    // advanced the earlier value stays, which avoids dividing by zero.
    if (t > m_dPrevious)
        m_tVelocity = CGPointMake((p.x - m_tPrevious.x) / (t - m_dPrevious), (p.y - m_tPrevious.y) / (t - m_dPrevious));
    m_tPrevious = p;
    m_dPrevious = t;
    if (state() == UIGestureRecognizerStatePossible) {
        // The start point is not moved when the pan begins, so its first translation already holds
        // the distance covered, for example (6, 8).
        if (std::hypot(p.x - m_tStart.x, p.y - m_tStart.y) >= 10) setState(UIGestureRecognizerStateBegan);
    } else {
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPanGestureRecognizer::touchesEndedWithEvent(const UITouchSet&, UIEvent*) {
    if (state() == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateFailed);
    else setState(UIGestureRecognizerStateEnded);
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView*) const {
    return CGPointMake(m_tPrevious.x - m_tStart.x, m_tPrevious.y - m_tStart.y);
}

// Shifts the start point so that translationInView gives the wanted value. With the finger at x =
// 130, setting 0 moves the start to 130, and a move to 135 then reads 5.
void UIPanGestureRecognizer::setTranslationInView(CGPoint translation, const UIView*) {
    m_tStart = CGPointMake(m_tPrevious.x - translation.x, m_tPrevious.y - translation.y);
}

void UIPanGestureRecognizer::reset() { m_tVelocity = CGPointZero; }

// Routing --------------------------------------------------------------

struct GestureRouting {
    // Recognisers of each touch down, retained while it is down.
    std::map<UITouch*, std::vector<UIGestureRecognizer*>> byTouch;
    // Touches a recogniser took: the views hear no more of them.
    std::set<UITouch*> taken;

    static GestureRouting& shared() {
        static GestureRouting* r = new GestureRouting();
        return *r;
    }

    // The views from where the touch began up to (not including) the
    // recogniser's own view may keep the touch from it.
    static bool viewsBelowAllow(UIView* from, UIView* owner, UIGestureRecognizer* g) {
        // The walk stops before the owner, so a view has no say here over its own recognisers,
        // while a control can refuse one that belongs to its superview.
        for (UIView* u = from; u && u != owner; u = u->superview())
            if (!u->gestureRecognizerShouldBegin(g)) return false;
        return true;
    }

    static bool recognised(const UIGestureRecognizer* g) {
        UIGestureRecognizerState s = g->state();
        return s == UIGestureRecognizerStateBegan || s == UIGestureRecognizerStateChanged ||
               s == UIGestureRecognizerStateEnded;
    }

    // Works in four steps: collect the recognisers per touch, call their handlers, pick the
    // touches left for the views, and clean up after lifted touches. Newly taken touches of this
    // phase are added to cancelled, which must not be null.
    UITouchSet route(const UITouchSet& touches, int phase, UIEvent* event, UITouchSet* cancelled) {
        // Per recogniser, the touches of this phase that are its own.
        std::vector<std::pair<UIGestureRecognizer*, UITouchSet>> work;
        for (UITouch* t : touches) {
            if (phase == UITouchPhaseBegan) {
                // The list is fixed at touch-down, innermost view first; a recogniser attached
                // later does not hear of this touch.
                std::vector<UIGestureRecognizer*>& list = byTouch[t];
                for (UIView* v = t->view(); v; v = v->superview())
                    for (UIGestureRecognizer* g : v->gestureRecognizers())
                        if (g->isEnabled() && std::find(list.begin(), list.end(), g) == list.end() &&
                            viewsBelowAllow(t->view(), v, g)) {
                            // Balanced by the release when the touch ends, so a recogniser removed
                            // from its view in mid-touch stays valid.
                            g->retain();
                            list.push_back(g);
                        }
            }
            auto it = byTouch.find(t);
            if (it == byTouch.end()) continue;
            for (UIGestureRecognizer* g : it->second) {
                auto w = std::find_if(work.begin(), work.end(),
                                      [g](const std::pair<UIGestureRecognizer*, UITouchSet>& p) { return p.first == g; });
                // Touches are grouped so that a recogniser gets one call per phase with its
                // touches together, not one call per finger.
                if (w == work.end()) work.push_back({g, UITouchSet{t}});
                else w->second.push_back(t);
            }
        }
        for (auto& w : work) {
            UIGestureRecognizer* g = w.first;
            // One that failed or was cancelled hears nothing more until its touches are gone and
            // it has been reset.
            if (g->state() == UIGestureRecognizerStateFailed || g->state() == UIGestureRecognizerStateCancelled)
                continue;
            // Added before the handler runs, so that locationInView counts the new touches inside
            // an action.
            if (phase == UITouchPhaseBegan)
                for (UITouch* t : w.second) g->m_touches.push_back(t);
            // Remembered so that touches are claimed only on the change into a recognised state,
            // not again at each later move.
            bool before = recognised(g);
            switch (phase) {
            case UITouchPhaseBegan: g->touchesBeganWithEvent(w.second, event); break;
            case UITouchPhaseMoved: g->touchesMovedWithEvent(w.second, event); break;
            case UITouchPhaseEnded: g->touchesEndedWithEvent(w.second, event); break;
            default: g->touchesCancelledWithEvent(w.second, event); break;
            }
            // Claiming depends on cancelsTouchesInView: with it off, the views keep the touches
            // and the other recognisers keep running. Others that have already left Possible are
            // not failed either way.
            if (!before && recognised(g) && g->cancelsTouchesInView()) {
                for (UITouch* t : g->m_touches)
                    if (taken.insert(t).second && std::find(touches.begin(), touches.end(), t) != touches.end())
                        cancelled->push_back(t);
                // The first to recognise wins the touches: the others fail.
                for (UITouch* t : g->m_touches)
                    for (UIGestureRecognizer* other : byTouch[t])
                        if (other != g && other->state() == UIGestureRecognizerStatePossible)
                            other->setState(UIGestureRecognizerStateFailed);
            }
        }
        // Filtered after the handlers, so the very move that completes a gesture is already kept
        // from the views.
        UITouchSet forViews;
        for (UITouch* t : touches)
            if (!taken.count(t)) forViews.push_back(t);
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) {
            for (UITouch* t : touches) {
                auto it = byTouch.find(t);
                if (it == byTouch.end()) continue;
                for (UIGestureRecognizer* g : it->second) {
                    g->m_tLastWindowLocation = t->locationInView(nullptr);
                    g->m_touches.erase(std::remove(g->m_touches.begin(), g->m_touches.end(), t), g->m_touches.end());
                    if (g->m_touches.empty()) {
                        // A handler may leave its gesture open although no touch remains;
                        // cancelling through setState lets the actions hear of its end.
                        if (g->state() == UIGestureRecognizerStateBegan || g->state() == UIGestureRecognizerStateChanged)
                            g->setState(UIGestureRecognizerStateCancelled);
                        // reset() runs before the state is put back because the tap recogniser
                        // reads how the touch ended. The field is then set directly, as setState
                        // refuses a return to Possible.
                        g->reset();
                        g->m_nState = UIGestureRecognizerStatePossible;
                    }
                    g->release();
                }
                byTouch.erase(it);
                // Forgotten along with the list, since a later touch may come with the same
                // pointer.
                taken.erase(t);
            }
        }
        return forViews;
    }
};

namespace sdk {
UITouchSet routeTouchesToRecognizers(const UITouchSet& touches, int phase, UIEvent* event,
                                     UITouchSet* cancelledForViews) {
    return GestureRouting::shared().route(touches, phase, event, cancelledForViews);
}
}  // namespace sdk
