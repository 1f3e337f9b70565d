/*
 * Backs an engine edit box with a native text field that sits on the GL view while it is being
 * edited. Opening the keyboard attaches and focuses the field; its delegate callbacks then check
 * each edit against the length limit, copy the text into the engine box, and notify the box's
 * delegate first and its script handler second. Ending the edit, by whatever route, passes through
 * textFieldShouldEndEditing. The methods that touch the field need a successful init first.
 */
#include "platform/ios/EditBoxImplIOS.h"

#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "text_input_node/CCEditBox.h"

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIColor.h"

namespace talvo2d {

namespace {
// Five units times the horizontal view scale, divided by the content scale: with scales 2 and 2
// the inset is 2 * 5 / 2 = 5, with 1 and 2 it is 2.5. A missing view or a non-positive content
// scale counts as 1.
float textInset()
{
    EAGLView* gl = EAGLView::sharedEGLView();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    const float scale = gl ? static_cast<float>(gl->contentScaleFactor()) : 1.0f;
    const float x = view ? view->getScaleX() : 1.0f;
    return (x * 5.0f) / (scale > 0 ? scale : 1.0f);
}
}  // namespace

// The inset comes off both sides, hence 2 * d in the size: with d = 5, a width of 100 becomes 90,
// starting 5 further right.
CGRect CustomUITextField::textRectForBounds(CGRect bounds)
{
    const float d = textInset();
    return CGRectMake(static_cast<float>(bounds.origin.x) + d, static_cast<float>(bounds.origin.y) + d,
                      static_cast<float>(bounds.size.width) - 2 * d, static_cast<float>(bounds.size.height) - 2 * d);
}

// Same rectangle as for display, so the text does not jump when editing starts.
CGRect CustomUITextField::editingRectForBounds(CGRect bounds) { return textRectForBounds(bounds); }

// On failure the field is released and nulled, which the destructor relies on, and null is
// returned. The edit box pointer is stored only on success.
EditBoxImplIOS* EditBoxImplIOS::initWithFrameEditBox(const CGRect& frame, CCEditBoxImpl* editBox)
{
    editState_ = false;
    textField_ = new CustomUITextField();
    if (!textField_->initWithFrame(frame)) {
        sdkRelease(textField_);
        textField_ = nullptr;
        return nullptr;
    }
    textField_->setTextColor(UIColor::whiteColor());
    // Two thirds of the height, so a 30-high frame gets a 20-point font. This is set once;
    // setContentSize() does not update it.
    textField_->setFont(UIFont::systemFontOfSize(frame.size.height * 2 / 3));
    textField_->setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
    textField_->setBackgroundColor(UIColor::clearColor());
    textField_->setBorderStyle(UITextBorderStyleNone);
    textField_->setDelegate(this);
    textField_->setReturnKeyType(UIReturnKeyDefault);
    textField_->addTargetActionForControlEvents(this, [this](UIControl*) { textChanged(); },
                                                UIControlEventEditingChanged);
    editBox_ = editBox;
    return this;
}

EditBoxImplIOS::~EditBoxImplIOS()
{
    // Delegate and target are detached before the field gives up focus; otherwise ending the edit
    // would call back into an object being destroyed.
    if (textField_) {
        textField_->setDelegate(nullptr);
        textField_->removeTargetForControlEvents(this, UIControlEventEditingChanged);
        textField_->resignFirstResponder();
        textField_->removeFromSuperview();
        sdkRelease(textField_);
        textField_ = nullptr;
    }
}

void EditBoxImplIOS::setPosition(CGPoint position)
{
    CGRect f = textField_->frame();
    f.origin = position;
    textField_->setFrame(f);
}

void EditBoxImplIOS::setContentSize(CGSize size)
{
    CGRect f = textField_->frame();
    f.size = size;
    textField_->setFrame(f);
}

void EditBoxImplIOS::openKeyboard()
{
    // The field must be in the view hierarchy before it can become first responder, so it is added
    // first.
    if (EAGLView* gl = EAGLView::sharedEGLView()) gl->addSubview(textField_);
    textField_->becomeFirstResponder();
}

void EditBoxImplIOS::closeKeyboard()
{
    // Resign while the field is still attached; the end-of-edit callbacks come from this step, not
    // from the removal.
    textField_->resignFirstResponder();
    textField_->removeFromSuperview();
}

void EditBoxImplIOS::doAnimationWhenKeyboardMoveWithDurationDistance(float duration, float distance)
{
    if (EAGLView* gl = EAGLView::sharedEGLView()) gl->doAnimationWhenKeyboardMoveWithDurationDistance(duration, distance);
}

void EditBoxImplIOS::animationSelector()
{
    if (EAGLView* gl = EAGLView::sharedEGLView()) gl->doAnimationWhenAnotherEditBeClicked();
}

void EditBoxImplIOS::scriptEvent(const char* name)
{
    CCEditBox* box = editBox_ ? editBox_->getCCEditBox() : nullptr;
    // A zero handler means that no script is registered for the box.
    if (!box || !box->getScriptEditBoxHandler()) return;
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine())
        engine->executeEvent(box->getScriptEditBoxHandler(), name, box);
}

bool EditBoxImplIOS::textFieldShouldBeginEditing(UITextField*)
{
    editState_ = true;
    EAGLView* gl = EAGLView::sharedEGLView();
    if (gl && gl->isKeyboardShown()) {
        // On a later turn of the run loop, once this field has the keyboard.
        retain();
        // The block captures a bare this, so the retain before it keeps the object alive until the
        // block runs. Its release balances that retain and must stay last.
        NSRunLoop::mainRunLoop()->performBlock([this] {
            animationSelector();
            release();
        });
    }
    if (editBox_ && editBox_->getDelegate() && editBox_->getCCEditBox())
        editBox_->getDelegate()->editBoxEditingDidBegin(editBox_->getCCEditBox());
    scriptEvent("began");
    return true;
}

bool EditBoxImplIOS::textFieldShouldChangeCharactersInRangeReplacementString(UITextField* textField, NSRange range,
                                                                            const std::string& string)
{
    // A negative maximum means no limit, and a missing box is treated the same way.
    const int maxLength = editBox_ ? editBox_->getMaxLength() : -1;
    if (maxLength < 0) return true;
    // Length after the edit, in UTF-16 units like the range: 8 units, minus 2 replaced, plus 5
    // typed gives 11, which a limit of 10 refuses. A character outside the basic plane counts as
    // 2.
    const long long length = static_cast<long long>(UTF16Length(textField->text())) -
                             static_cast<long long>(range.length) + static_cast<long long>(UTF16Length(string));
    return length <= maxLength;
}

void EditBoxImplIOS::textChanged()
{
    if (!editBox_) return;
    // The engine side takes the field's new text first, so that the
    // delegate, the script and every later read see what was typed.
    editBox_->setText(textField_->text().c_str());
    CCEditBox* box = editBox_->getCCEditBox();
    if (editBox_->getDelegate() && box) editBox_->getDelegate()->editBoxTextChanged(box, std::string(editBox_->getText()));
    scriptEvent("changed");
}

bool EditBoxImplIOS::textFieldShouldReturn(UITextField* textField)
{
    // Giving up focus leads to textFieldShouldEndEditing, which sends the events, so none are sent
    // here.
    if (textField == textField_) textField_->resignFirstResponder();
    return false;
}

bool EditBoxImplIOS::textFieldShouldEndEditing(UITextField*)
{
    // Cleared before the box check, so the state is right even without a box.
    editState_ = false;
    if (!editBox_) return true;
    // What the field holds is the box's text from now on.
    editBox_->setText(textField_->text().c_str());
    CCEditBox* box = editBox_->getCCEditBox();
    if (editBox_->getDelegate() && box) {
        editBox_->getDelegate()->editBoxEditingDidEnd(box);
        editBox_->getDelegate()->editBoxReturn(box);
    }
    scriptEvent("ended");
    // Sent after "ended" whenever editing ends, not only when the return key was pressed.
    scriptEvent("return");
    editBox_->onEndEditing();
    return true;
}

}  // namespace talvo2d
