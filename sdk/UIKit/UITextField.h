#ifndef SDK_UIKIT_UITEXTFIELD_H
#define SDK_UIKIT_UITEXTFIELD_H

#include "UIKit/UIControl.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextInput.h"

#include <string>

class UITextField;

// The editing events of text controls.
enum : UIControlEvents {
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
};

// A range of text in UTF-16 units, as the platform's strings count.
struct NSRange {
    size_t location = 0;
    size_t length = 0;
};
inline NSRange NSMakeRange(size_t location, size_t length) { return NSRange{location, length}; }

// Length of UTF-8 text in UTF-16 units (a character outside the basic
// plane counts two); bytes that are not UTF-8 count one each.
size_t UTF16Length(const std::string& utf8);

// Asked and told by a text field; optional methods answer yes.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField* textField) { return true; }
    virtual void textFieldDidBeginEditing(UITextField* textField) {}
    virtual bool textFieldShouldEndEditing(UITextField* textField) { return true; }
    virtual void textFieldDidEndEditing(UITextField* textField) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* textField, NSRange range,
                                                                        const std::string& string) {
        return true;
    }
    virtual bool textFieldShouldReturn(UITextField* textField) { return true; }
};

typedef int UITextBorderStyle;
enum { UITextBorderStyleNone = 0, UITextBorderStyleLine = 1, UITextBorderStyleBezel = 2, UITextBorderStyleRoundedRect = 3 };
typedef int UIControlContentVerticalAlignment;
enum { UIControlContentVerticalAlignmentCenter = 0, UIControlContentVerticalAlignmentTop = 1 };
typedef int UIReturnKeyType;
enum { UIReturnKeyDefault = 0, UIReturnKeyDone = 9 };

// A one-line text field. A tap (or becomeFirstResponder) starts editing
// when the delegate agrees: the field becomes the first responder and the
// keyboard slides in (its notifications are posted) unless it is up
// already. Typed text comes in through insertText (the keyboard, the
// scenario's `type`, the window's key events) at the end of the text:
// the delegate may refuse each change, an accepted one sends
// EditingChanged. A typed return asks textFieldShouldReturn and never
// inserts anything. Resigning asks textFieldShouldEndEditing, sends
// EditingDidEnd, and the keyboard slides out on the next run-loop pass
// unless another field took it. The text is drawn in textRectForBounds
// (editingRectForBounds while editing), which subclasses override.
class UITextField : public UIControl, public UIKeyInput {
public:
    UITextField();
    ~UITextField() override;

    const std::string& text() const { return m_sText; }
    void setText(const std::string& t) { m_sText = t; }
    const std::string& placeholder() const { return m_sPlaceholder; }
    void setPlaceholder(const std::string& p) { m_sPlaceholder = p; }
    UIColor* textColor() const { return m_pTextColor; }
    void setTextColor(UIColor* c);
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& f) { m_font = f; }
    UITextBorderStyle borderStyle() const { return m_nBorderStyle; }
    void setBorderStyle(UITextBorderStyle s) { m_nBorderStyle = s; }
    NSTextAlignment textAlignment() const { return m_nAlignment; }
    void setTextAlignment(NSTextAlignment a) { m_nAlignment = a; }
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return m_nVertical; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a) { m_nVertical = a; }
    UIReturnKeyType returnKeyType() const { return m_nReturnKey; }
    void setReturnKeyType(UIReturnKeyType k) { m_nReturnKey = k; }
    UITextFieldDelegate* delegate() const { return m_pDelegate; }
    void setDelegate(UITextFieldDelegate* d) { m_pDelegate = d; }
    bool isEditing() const { return m_bEditing; }

    virtual CGRect textRectForBounds(CGRect bounds);
    virtual CGRect editingRectForBounds(CGRect bounds);

    // UIKeyInput.
    bool hasText() override { return !m_sText.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    bool canBecomeFirstResponder() override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;

    std::string displayedText() const override { return m_sText.empty() ? m_sPlaceholder : m_sText; }
    const char* className() const override { return "UITextField"; }

    // Whether the keyboard is on screen (some field is editing, or one
    // just stopped and the keyboard has not left yet).
    static bool isKeyboardShown();

private:
    // Replaces range (UTF-16 units) when the delegate agrees.
    void replace(NSRange range, const std::string& replacement);
    std::string m_sText, m_sPlaceholder;
    UIColor* m_pTextColor = nullptr;
    UIFont m_font = UIFont::systemFontOfSize(17);
    UITextBorderStyle m_nBorderStyle = UITextBorderStyleNone;
    NSTextAlignment m_nAlignment = NSTextAlignmentLeft;
    UIControlContentVerticalAlignment m_nVertical = UIControlContentVerticalAlignmentTop;
    UIReturnKeyType m_nReturnKey = UIReturnKeyDefault;
    UITextFieldDelegate* m_pDelegate = nullptr;
    bool m_bEditing = false;
};

#endif
