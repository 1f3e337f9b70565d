#ifndef TALVO2D_PLATFORM_IOS_EDITBOXIMPLIOS_H
#define TALVO2D_PLATFORM_IOS_EDITBOXIMPLIOS_H

#include "Foundation/NSObject.h"
#include "UIKit/UITextField.h"

namespace talvo2d {

class CCEditBoxImpl;

// The text field of an engine edit box: its text sits inside an inset that
// follows the scene's scale, d = (design scale in x * 5) / the GL view's
// content scale, on all four sides.
class CustomUITextField : public UITextField {
public:
    CGRect textRectForBounds(CGRect bounds) override;
    CGRect editingRectForBounds(CGRect bounds) override;
    const char* className() const override { return "CustomUITextField"; }
};

// The system text field behind an engine edit box, and its delegate: it
// lays the field over the engine's GL view and passes the field's editing
// on to the engine-side implementation, the box's delegate and the box's
// script handler (delegate first, then the script).
class EditBoxImplIOS : public NSObject, public UITextFieldDelegate {
public:
    // Null when the field cannot be made.
    EditBoxImplIOS* initWithFrameEditBox(const CGRect& frame, CCEditBoxImpl* editBox);
    ~EditBoxImplIOS() override;

    CustomUITextField* textField() const { return textField_; }
    CCEditBoxImpl* editBox() const { return editBox_; }
    void setEditBox(CCEditBoxImpl* editBox) { editBox_ = editBox; }
    bool editState() const { return editState_; }
    bool isEditState() const { return editState_; }

    void setPosition(CGPoint position);
    void setContentSize(CGSize size);
    void visit() {}
    void openKeyboard();
    void closeKeyboard();
    void doAnimationWhenKeyboardMoveWithDurationDistance(float duration, float distance);
    void animationSelector();

    bool textFieldShouldBeginEditing(UITextField* textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* textField, NSRange range,
                                                                const std::string& string) override;
    void textChanged();
    bool textFieldShouldReturn(UITextField* textField) override;
    bool textFieldShouldEndEditing(UITextField* textField) override;
    const char* className() const override { return "EditBoxImplIOS"; }

private:
    void scriptEvent(const char* name);
    CustomUITextField* textField_ = nullptr;
    CCEditBoxImpl* editBox_ = nullptr;
    bool editState_ = false;
};

}  // namespace talvo2d

#endif
