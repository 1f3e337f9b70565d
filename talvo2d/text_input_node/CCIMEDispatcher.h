/*
 * Declares the link between the platform's keyboard and the objects that take its text. Platform
 * code calls the public dispatch methods, while registering, attaching and removing are protected
 * and reached by CCIMEDelegate through friendship.
 */
#ifndef TALVO2D_TEXT_INPUT_NODE_CCIMEDISPATCHER_H
#define TALVO2D_TEXT_INPUT_NODE_CCIMEDISPATCHER_H

#include "text_input_node/CCIMEDelegate.h"

NS_CC_BEGIN

// Carries the platform view's typed text to the attached delegate and
// keyboard notifications to every registered one. Main thread only.
class CC_DLL CCIMEDispatcher {
public:
    ~CCIMEDispatcher();

    static CCIMEDispatcher* sharedDispatcher();

    void dispatchInsertText(const char* pText, int nLen);
    void dispatchDeleteBackward();
    const char* getContentText();

    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

protected:
    friend class CCIMEDelegate;

    void addDelegate(CCIMEDelegate* pDelegate);
    bool attachDelegateWithIME(CCIMEDelegate* pDelegate);
    bool detachDelegateWithIME(CCIMEDelegate* pDelegate);
    void removeDelegate(CCIMEDelegate* pDelegate);

private:
    // Private, so outside code gets its dispatcher from sharedDispatcher instead of making one.
    CCIMEDispatcher();

    // Defined out of this header, so the dispatcher's state can change without touching its users.
    class Impl;
    Impl* m_pImpl;
};

NS_CC_END

#endif
