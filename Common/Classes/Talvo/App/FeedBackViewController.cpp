/*
 * Drives a chat page whose first row is a locally made greeting and whose later rows are texts the
 * server accepted. The row callbacks read one list through messages() and choose the look by row
 * number alone: row 0 is the incoming side, the rest are outgoing. A press on send starts one post
 * at a time, and its answer either appends the message or shows a toast. A shared flag tells that
 * answer whether the page still exists.
 */
#include "FeedBackViewController.h"

#include "TalvoAppDelegate.h"

#include "TalvoPostUtils.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"

#include <ctime>

namespace talvopapers {

FeedBackViewController* FeedBackViewController::messagesViewController() {
    FeedBackViewController* page = new FeedBackViewController();
    page->autorelease();
    return page;
}

// The flag is lowered before anything is released. A pending answer holds its own reference to the
// flag, so it can still read it after the page is gone.
FeedBackViewController::~FeedBackViewController() {
    *m_alive = false;
    sdkRelease(m_pTalvoAvatar);
    sdkRelease(m_pUserAvatar);
}

// The greeting is added on the first call, so code that reads m_messages directly could miss it
// and shift the rows by one.
std::vector<SDKMessage>& FeedBackViewController::messages() {
    if (!m_bMessagesMade) {
        m_bMessagesMade = true;
        m_messages.push_back(SDKMessage::messageWithSenderIdSenderDisplayNameDateText(
            "Talvo", "Talvo", static_cast<double>(std::time(nullptr)), NSLocalizedString("FeedBackPlaceHolder")));
    }
    return m_messages;
}

SDKMessagesBubbleImage FeedBackViewController::incomingBubbleImageData() {
    // The hue is written in degrees over 360.0: 130 / 360.0 is about 0.36, a green. The decimal
    // point matters, as 130 / 360 in integers would be 0.
    return SDKMessagesBubbleImageFactory::incomingMessagesBubbleImageWithColor(
        UIColor::colorWithHueSaturationBrightnessAlpha(130 / 360.0, 0.68, 0.80, 1));
}

SDKMessagesBubbleImage FeedBackViewController::outgoingBubbleImageData() {
    return SDKMessagesBubbleImageFactory::outgoingMessagesBubbleImageWithColor(
        UIColor::colorWithHueSaturationBrightnessAlpha(210 / 360.0, 0.94, 1.0, 1));
}

SDKMessagesAvatarImage* FeedBackViewController::talvoAvatarImageImageData() {
    // Made on the first request and retained, so that later rows share one object until the
    // destructor releases it.
    if (!m_pTalvoAvatar)
        m_pTalvoAvatar = sdkRetain(SDKMessagesAvatarImageFactory::avatarImageWithImageDiameter(
            UIImage::imageNamed("feedback_official_icon"), 40));
    return m_pTalvoAvatar;
}

SDKMessagesAvatarImage* FeedBackViewController::userAvatarImageImageData() {
    if (!m_pUserAvatar)
        m_pUserAvatar = sdkRetain(SDKMessagesAvatarImageFactory::avatarImageWithImageDiameter(
            UIImage::imageNamed("feedback_user_icon"), 40));
    return m_pUserAvatar;
}

void FeedBackViewController::viewDidLoad() {
    SDKMessagesViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle(NSLocalizedString("dNaviTitleFeedback"));
    // The bar holds only the text field and the send button.
    inputToolbar()->setLeftBarButtonItem(nullptr);
    inputToolbar()->sendButton()->setTitleForState(NSLocalizedString("FeedBackSend"), UIControlStateNormal);
    inputToolbar()->textView()->setPlaceholder(NSLocalizedString("FeedBackInputPlaceHolder"));
}

SDKMessage FeedBackViewController::messageDataForItemAtIndex(int row) {
    // at() throws std::out_of_range on a bad row; a negative one becomes a huge size_t and throws
    // as well.
    return messages().at(static_cast<size_t>(row));
}

SDKMessagesBubbleImage FeedBackViewController::messageBubbleImageDataForItemAtIndex(int row) {
    return row == 0 ? incomingBubbleImageData() : outgoingBubbleImageData();
}

SDKMessagesAvatarImage* FeedBackViewController::avatarImageDataForItemAtIndex(int row) {
    return row == 0 ? talvoAvatarImageImageData() : userAvatarImageImageData();
}

std::string FeedBackViewController::attributedTextForCellTopLabelAtIndex(int row) {
    // The greeting has no time label, and heightForCellTopLabelAtIndex gives the same row a height
    // of 0; change the two together.
    if (row == 0) return "";
    return timestampTextForDate(messages().at(static_cast<size_t>(row)).date);
}

CGFloat FeedBackViewController::heightForCellTopLabelAtIndex(int row) { return row == 0 ? 0 : 20; }

void FeedBackViewController::didPressSendButtonWithMessageTextSenderIdSenderDisplayNameDate(
    const std::string& text, const std::string& senderId, const std::string& displayName, double) {
    sdk::traceLog("didPressSendButton");
    if (m_bSending) {
        NSLog("feedback: the last suggestion is still on its way; this one waits in the field");
        return;
    }
    // Raised before the post starts, so that an answer arriving at once can still lower it.
    m_bSending = true;
    // Built at the press and copied into the callback, so the time shown is that of sending, not
    // of acceptance.
    const SDKMessage message =
        SDKMessage::messageWithSenderIdSenderDisplayNameDateText(senderId, displayName, static_cast<double>(std::time(nullptr)), text);
    std::shared_ptr<bool> alive = m_alive;
    TalvoPostUtils::sharedInstance()->postForSuggestion(text, [this, alive, message](bool accepted) {
        // Must come before any use of a member, since `this` may already be destroyed.
        if (!*alive) return;
        m_bSending = false;
        if (!accepted) {
            // Not shown as sent: the text stays in the field for another try.
            TalvoAppDelegate* app = TalvoAppDelegate::appDelegate();
            UIView* on = app && app->window() ? static_cast<UIView*>(app->window()) : view();
            sdk::makeToast(on, NSLocalizedString("NetworkReachableError"), 2.0, "center",
                           NSLocalizedString("ToastTitle"));
            return;
        }
        // Appended before either refresh below, so that numberOfMessages() already counts the new
        // row.
        messages().push_back(message);
        // What was typed meanwhile stays in the field.
        if (inputToolbar()->textView()->text() == message.text) finishSendingMessage();
        else reloadMessages();
    });
}

}  // namespace talvopapers
