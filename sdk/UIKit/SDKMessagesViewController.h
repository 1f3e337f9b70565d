#ifndef SDK_UIKIT_SDKMESSAGESVIEWCONTROLLER_H
#define SDK_UIKIT_SDKMESSAGESVIEWCONTROLLER_H

#include "UIKit/UIControl.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewController.h"

#include "Foundation/NSNotificationCenter.h"
#include "QuartzCore/CGColor.h"

#include <string>
#include <vector>

class UIColor;
class UIImage;

// The chat message screen: a list of text messages drawn as coloured
// bubbles beside round avatars, each with an optional line above it (a
// time stamp), over an input bar holding a left button, a text field and
// the send button. A page derives from it and answers its questions row
// by row; the screen asks again whenever it reloads.
struct SDKMessage {
    std::string senderId, senderDisplayName, text;
    double date = 0;  // seconds since 1970
    static SDKMessage messageWithSenderIdSenderDisplayNameDateText(const std::string& senderId,
                                                                   const std::string& displayName, double date,
                                                                   const std::string& text) {
        return SDKMessage{senderId, displayName, text, date};
    }
};

// A bubble's look: its colour and on which side it sits.
struct SDKMessagesBubbleImage {
    CGColor color;
    bool outgoing = false;
};

class SDKMessagesBubbleImageFactory {
public:
    static SDKMessagesBubbleImage outgoingMessagesBubbleImageWithColor(UIColor* color);
    static SDKMessagesBubbleImage incomingMessagesBubbleImageWithColor(UIColor* color);
};

// A round avatar: the image cut to a circle of the diameter (in points),
// retained.
class SDKMessagesAvatarImage : public NSObject {
public:
    ~SDKMessagesAvatarImage() override;
    UIImage* avatarImage() const { return m_pImage; }
    CGFloat diameter() const { return m_fDiameter; }
    const char* className() const override { return "SDKMessagesAvatarImage"; }

private:
    friend class SDKMessagesAvatarImageFactory;
    UIImage* m_pImage = nullptr;
    CGFloat m_fDiameter = 0;
};

class SDKMessagesAvatarImageFactory {
public:
    // Autoreleased; null when the image is.
    static SDKMessagesAvatarImage* avatarImageWithImageDiameter(UIImage* image, CGFloat diameter);
};

// The bar under the messages.
class SDKMessagesInputToolbar : public UIView {
public:
    SDKMessagesInputToolbar* initWithFrame(const CGRect& frame) override;
    ~SDKMessagesInputToolbar() override;
    UITextField* textView() const { return m_pField; }
    UIButton* sendButton() const { return m_pSend; }
    // Null once removed; the text field then starts at the bar's left.
    UIButton* leftBarButtonItem() const { return m_pLeft; }
    void setLeftBarButtonItem(UIButton* button);
    void layoutSubviews() override;
    const char* className() const override { return "SDKMessagesInputToolbar"; }

private:
    UITextField* m_pField = nullptr;
    UIButton* m_pSend = nullptr;
    UIButton* m_pLeft = nullptr;
};

class SDKMessagesViewController : public UIViewController, public UITextFieldDelegate {
public:
    static constexpr CGFloat kInputBarHeight = 44;
    static constexpr CGFloat kKeyboardHeight = 216;
    ~SDKMessagesViewController() override;

    // The data the screen asks for.
    virtual std::string senderId() { return ""; }
    virtual std::string senderDisplayName() { return ""; }
    virtual int numberOfMessages() { return 0; }
    virtual SDKMessage messageDataForItemAtIndex(int row) = 0;
    virtual SDKMessagesBubbleImage messageBubbleImageDataForItemAtIndex(int row) = 0;
    virtual SDKMessagesAvatarImage* avatarImageDataForItemAtIndex(int row) { return nullptr; }
    // The line above a row's bubble ("" for none) and its height.
    virtual std::string attributedTextForCellTopLabelAtIndex(int row) { return ""; }
    virtual CGFloat heightForCellTopLabelAtIndex(int row) { return 0; }
    // The send button was pressed with the field's text.
    virtual void didPressSendButtonWithMessageTextSenderIdSenderDisplayNameDate(const std::string& text,
                                                                                const std::string& senderId,
                                                                                const std::string& displayName,
                                                                                double date) {}

    // Empties the input field and shows the rows again, the last in view.
    void finishSendingMessage();
    // Shows the rows again.
    void reloadMessages();
    // The screen's standard time stamp of a date: "yyyy-MM-dd HH:mm", local time.
    static std::string timestampTextForDate(double date);

    SDKMessagesInputToolbar* inputToolbar() const { return m_pToolbar; }
    UIScrollView* messagesView() const { return m_pList; }
    // The bubbles on screen, in row order (their text is the message's).
    std::vector<UIView*> bubbleViews() const { return m_bubbles; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool textFieldShouldReturn(UITextField* textField) override;
    const char* className() const override { return "SDKMessagesViewController"; }

private:
    void layoutForKeyboard(bool shown);
    void sendPressed();
    SDKMessagesInputToolbar* m_pToolbar = nullptr;
    UIScrollView* m_pList = nullptr;
    std::vector<UIView*> m_bubbles;
    bool m_bObserving = false;
    bool m_bKeyboardShown = false;
};

#endif
