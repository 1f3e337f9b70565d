#ifndef TALVO2D_TEXT_INPUT_NODE_CCIMEDELEGATE_H
#define TALVO2D_TEXT_INPUT_NODE_CCIMEDELEGATE_H

#include "cocoa/CCGeometry.h"

NS_CC_BEGIN

// Keyboard frames in design units and the animation time.
struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration;

    CCIMEKeyboardNotificationInfo() : begin(CCRectZero), end(CCRectZero), duration(0.0f) {}
};

// An engine object that accepts text. It registers with the dispatcher
// for its whole life; at most one delegate is attached to the keyboard.
class CC_DLL CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class CCIMEDispatcher;

    CCIMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, int len) { (void)text; (void)len; }
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
};

NS_CC_END

#endif
