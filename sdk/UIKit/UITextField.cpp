#include "UIKit/UITextField.h"

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIColor.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"

#include <algorithm>

namespace {
bool s_keyboardShown = false;

// Byte offsets of UTF-16 positions: each UTF-8 sequence is one code
// point, two units when it lies outside the basic plane.
size_t unitsOf(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
size_t bytesOf(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
size_t byteOffset(const std::string& s, size_t units) {
    size_t i = 0, u = 0;
    while (i < s.size() && u < units) {
        u += unitsOf(static_cast<unsigned char>(s[i]));
        i += bytesOf(static_cast<unsigned char>(s[i]));
    }
    return std::min(i, s.size());
}
}  // namespace

size_t UTF16Length(const std::string& s) {
    size_t i = 0, u = 0;
    while (i < s.size()) {
        u += unitsOf(static_cast<unsigned char>(s[i]));
        i += bytesOf(static_cast<unsigned char>(s[i]));
    }
    return u;
}

UITextField::UITextField() { setTextColor(UIColor::blackColor()); }

UITextField::~UITextField() {
    if (isFirstResponder()) UIResponder::resignFirstResponder();
    sdkRelease(m_pTextColor);
}

void UITextField::setTextColor(UIColor* c) {
    sdkRetain(c);
    sdkRelease(m_pTextColor);
    m_pTextColor = c;
}

bool UITextField::isKeyboardShown() { return s_keyboardShown; }

// A rounded field keeps its text clear of its border, as the platform's
// does (7 points each side); the other styles draw it from the edge.
CGRect UITextField::textRectForBounds(CGRect bounds) {
    if (borderStyle() != UITextBorderStyleRoundedRect || bounds.size.width <= 14) return bounds;
    return CGRectMake(bounds.origin.x + 7, bounds.origin.y, bounds.size.width - 14, bounds.size.height);
}

CGRect UITextField::editingRectForBounds(CGRect bounds) { return textRectForBounds(bounds); }

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (m_pDelegate && !m_pDelegate->textFieldShouldBeginEditing(this)) return false;
    if (!UIResponder::becomeFirstResponder()) return false;
    m_bEditing = true;
    retain();
    if (!s_keyboardShown) {
        s_keyboardShown = true;
        sdk::simulateKeyboardShow();
    }
    if (m_pDelegate) m_pDelegate->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    release();
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) return UIResponder::resignFirstResponder();
    if (m_pDelegate && !m_pDelegate->textFieldShouldEndEditing(this)) return false;
    if (!UIResponder::resignFirstResponder()) return false;
    m_bEditing = false;
    retain();
    if (m_pDelegate) m_pDelegate->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    release();
    // The keyboard leaves unless another field takes it meanwhile.
    NSRunLoop::mainRunLoop()->performBlock([] {
        if (!s_keyboardShown || dynamic_cast<UITextField*>(UIResponder::currentFirstResponder())) return;
        s_keyboardShown = false;
        sdk::simulateKeyboardHide();
    });
    return true;
}

void UITextField::touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) {
    UIControl::touchesEndedWithEvent(touches, event);
    if (!touches.empty() && CGRectContainsPoint(bounds(), touches[0]->locationInView(this))) becomeFirstResponder();
}

void UITextField::replace(NSRange range, const std::string& replacement) {
    if (m_pDelegate && !m_pDelegate->textFieldShouldChangeCharactersInRangeReplacementString(this, range, replacement))
        return;
    const size_t from = byteOffset(m_sText, range.location);
    const size_t to = byteOffset(m_sText, range.location + range.length);
    m_sText = m_sText.substr(0, from) + replacement + m_sText.substr(to);
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::insertText(const std::string& text) {
    if (!isFirstResponder()) return;
    // Text up to a return goes in; the return itself only asks the delegate.
    size_t nl = text.find('\n');
    std::string typed = text.substr(0, nl);
    retain();
    if (!typed.empty()) replace(NSMakeRange(UTF16Length(m_sText), 0), typed);
    if (nl != std::string::npos) {
        if (!m_pDelegate || m_pDelegate->textFieldShouldReturn(this)) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        if (nl + 1 < text.size() && isFirstResponder()) insertText(text.substr(nl + 1));
    }
    release();
}

void UITextField::deleteBackward() {
    if (!isFirstResponder() || m_sText.empty()) return;
    size_t units = UTF16Length(m_sText);
    // The last character: one unit, or two for one outside the basic plane.
    size_t last = m_sText.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(m_sText[last]) & 0xC0) == 0x80) --last;
    size_t n = unitsOf(static_cast<unsigned char>(m_sText[last]));
    replace(NSMakeRange(units - n, n), "");
}
