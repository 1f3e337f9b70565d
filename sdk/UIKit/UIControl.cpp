/*
 * Turns touches into control events and keeps a button's content for each state. A touch that
 * begins on an enabled control starts tracking; its end or cancellation stops tracking and sends
 * one closing event to the registered actions whose mask matches. Button getters fall back to the
 * normal state when the requested one has nothing of its own.
 */
#include "UIKit/UIControl.h"

#include "UIKit/UIGestureRecognizer.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITouch.h"

#include <algorithm>

void UIControl::addTargetActionForControlEvents(const void* target, Action action, UIControlEvents events) {
    // Adding the same target twice makes it fire twice. The target pointer is not retained; it
    // just identifies the entry for removal.
    if (action && events) m_targets.push_back({target, std::move(action), events});
}

void UIControl::removeTargetForControlEvents(const void* target, UIControlEvents events) {
    // Clears just the given bits, so an entry for touch-down and touch-up-inside survives losing
    // one of them. Entries with no events left are dropped.
    for (Target& t : m_targets)
        if (t.target == target) t.events &= ~events;
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(), [](const Target& t) { return t.events == 0; }),
                    m_targets.end());
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    // Actions may remove targets or the control itself.
    retain();
    // Iterating over a copy means that changes made by an action count from the next send; a
    // target removed midway still fires in this one.
    std::vector<Target> targets = m_targets;
    for (const Target& t : targets)
        if (t.events & events) t.action(this);
    release();
}

size_t UIControl::actionCount(UIControlEvents events) const {
    return static_cast<size_t>(
        std::count_if(m_targets.begin(), m_targets.end(), [events](const Target& t) { return t.events & events; }));
}

bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    auto* tap = dynamic_cast<UITapGestureRecognizer*>(recognizer);
    // Refuses a single tap recognized by another view, such as a parent, so that the control
    // handles the touch itself. Its own recognizers and multi-tap ones may begin.
    return !(tap && tap->view() != this && tap->numberOfTapsRequired() == 1);
}

void UIControl::touchesBeganWithEvent(const UITouchSet& touches, UIEvent*) {
    if (!m_bEnabled || touches.empty()) return;
    m_bTracking = true;
    m_bHighlighted = true;
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void UIControl::touchesMovedWithEvent(const UITouchSet& touches, UIEvent*) {
    if (!m_bTracking || touches.empty()) return;
    // The highlight follows the finger out of the bounds and back in, while tracking goes on.
    m_bHighlighted = CGRectContainsPoint(bounds(), touches[0]->locationInView(this));
}

void UIControl::touchesEndedWithEvent(const UITouchSet& touches, UIEvent*) {
    if (!m_bTracking || touches.empty()) return;
    // State is reset before the actions run, so they see a control that is no longer tracked.
    // Where the finger lifts decides between inside and outside.
    m_bTracking = false;
    m_bHighlighted = false;
    bool inside = CGRectContainsPoint(bounds(), touches[0]->locationInView(this));
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelledWithEvent(const UITouchSet&, UIEvent*) {
    if (!m_bTracking) return;
    m_bTracking = false;
    m_bHighlighted = false;
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

UIButton* UIButton::buttonWithType(UIButtonType type) {
    UIButton* b = new UIButton();
    b->initWithFrame(CGRectZero);
    b->m_nType = type;
    b->autorelease();
    return b;
}

UIButton::~UIButton() {
    for (auto& s : m_states) {
        sdkRelease(s.second.image);
        sdkRelease(s.second.titleColor);
    }
}

// Adds an empty entry when the state has none, which is why the getters use find instead.
UIButton::StateContent& UIButton::content(UIControlState state) {
    for (auto& s : m_states)
        if (s.first == state) return s.second;
    m_states.push_back({state, StateContent()});
    return m_states.back().second;
}

const UIButton::StateContent* UIButton::find(UIControlState state) const {
    for (auto& s : m_states)
        if (s.first == state) return &s.second;
    return nullptr;
}

void UIButton::setTitleForState(const std::string& title, UIControlState state) {
    StateContent& c = content(state);
    c.title = title;
    // Marks the title as set, so an empty title given on purpose hides the normal one instead of
    // falling back to it.
    c.hasTitle = true;
}

std::string UIButton::titleForState(UIControlState state) const {
    const StateContent* c = find(state);
    if (c && c->hasTitle) return c->title;
    c = find(UIControlStateNormal);
    return c ? c->title : "";
}

void UIButton::setImageForState(UIImage* image, UIControlState state) {
    StateContent& c = content(state);
    // Retaining first keeps the image alive when the same one is set again. A null image makes the
    // state fall back to the normal one.
    sdkRetain(image);
    sdkRelease(c.image);
    c.image = image;
}

UIImage* UIButton::imageForState(UIControlState state) const {
    const StateContent* c = find(state);
    if (c && c->image) return c->image;
    c = find(UIControlStateNormal);
    return c ? c->image : nullptr;
}

void UIButton::setTitleColorForState(UIColor* color, UIControlState state) {
    StateContent& c = content(state);
    sdkRetain(color);
    sdkRelease(c.titleColor);
    c.titleColor = color;
}

// Null when neither this state nor the normal one has a colour; the caller does not own the
// result.
UIColor* UIButton::titleColorForState(UIControlState state) const {
    const StateContent* c = find(state);
    if (c && c->titleColor) return c->titleColor;
    c = find(UIControlStateNormal);
    return c ? c->titleColor : nullptr;
}
