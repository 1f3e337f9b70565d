#include "UIKit/UITouch.h"

#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

UITouch::UITouch(UIView* view, CGPoint windowLocation, double timestamp)
    : m_pView(view), m_tLocation(windowLocation), m_tPrevious(windowLocation), m_dTimestamp(timestamp) {
    if (m_pView) m_pView->retain();
}

UITouch::~UITouch() {
    if (m_pView) m_pView->release();
}

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromView(m_tLocation, nullptr) : m_tLocation;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromView(m_tPrevious, nullptr) : m_tPrevious;
}

UIWindow* UITouch::window() const { return m_pView ? m_pView->window() : nullptr; }

void UITouch::moveTo(CGPoint windowLocation, UITouchPhase phase, double timestamp) {
    m_tPrevious = m_tLocation;
    m_tLocation = windowLocation;
    m_nPhase = phase;
    m_dTimestamp = timestamp;
}

UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet out;
    for (UITouch* t : m_touches)
        if (t->view() == view) out.push_back(t);
    return out;
}
