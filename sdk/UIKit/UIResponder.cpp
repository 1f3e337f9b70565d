/*
 * Hands touches up the next-responder chain, where they are dropped if no responder is left, and
 * tracks the first responder in one pointer shared by the whole process.
 */
#include "UIKit/UIResponder.h"

namespace {
UIResponder* g_firstResponder = nullptr;
}

void UIResponder::touchesBeganWithEvent(const UITouchSet& t, UIEvent* e) {
    if (UIResponder* n = nextResponder()) n->touchesBeganWithEvent(t, e);
}
void UIResponder::touchesMovedWithEvent(const UITouchSet& t, UIEvent* e) {
    if (UIResponder* n = nextResponder()) n->touchesMovedWithEvent(t, e);
}
void UIResponder::touchesEndedWithEvent(const UITouchSet& t, UIEvent* e) {
    if (UIResponder* n = nextResponder()) n->touchesEndedWithEvent(t, e);
}
void UIResponder::touchesCancelledWithEvent(const UITouchSet& t, UIEvent* e) {
    if (UIResponder* n = nextResponder()) n->touchesCancelledWithEvent(t, e);
}

bool UIResponder::becomeFirstResponder() {
    if (g_firstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    // The present holder must give way first; if it refuses, this call fails and the pointer is
    // left alone.
    if (g_firstResponder && !g_firstResponder->resignFirstResponder()) return false;
    g_firstResponder = this;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (!canResignFirstResponder()) return false;
    if (g_firstResponder == this) g_firstResponder = nullptr;
    // Also true when this object was not the first responder.
    return true;
}

bool UIResponder::isFirstResponder() const { return g_firstResponder == this; }
UIResponder* UIResponder::currentFirstResponder() { return g_firstResponder; }

UIResponder::~UIResponder() {
    // The pointer is not retained, so it would dangle if left set.
    if (g_firstResponder == this) g_firstResponder = nullptr;
}
