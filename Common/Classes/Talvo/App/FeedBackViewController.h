#ifndef TALVO_APP_FEEDBACKVIEWCONTROLLER_H
#define TALVO_APP_FEEDBACKVIEWCONTROLLER_H

#include "UIKit/SDKMessagesViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace talvopapers {

// The feedback chat: a greeting from the maker, then the suggestions the
// user sent from this page, each posted to the catalogue server. A
// suggestion joins the list only once the server accepted it; until then
// the text stays in the field, and a failure shows the network toast.
// The conversation lives in memory only.
class FeedBackViewController : public SDKMessagesViewController {
public:
    // Autoreleased.
    static FeedBackViewController* messagesViewController();
    ~FeedBackViewController() override;

    std::vector<SDKMessage>& messages();
    SDKMessagesBubbleImage incomingBubbleImageData();
    SDKMessagesBubbleImage outgoingBubbleImageData();
    SDKMessagesAvatarImage* talvoAvatarImageImageData();
    SDKMessagesAvatarImage* userAvatarImageImageData();
    // A suggestion on its way to the server.
    bool isSending() const { return m_bSending; }

    void viewDidLoad() override;
    std::string senderId() override { return "User"; }
    std::string senderDisplayName() override { return "User"; }
    int numberOfMessages() override { return static_cast<int>(messages().size()); }
    SDKMessage messageDataForItemAtIndex(int row) override;
    SDKMessagesBubbleImage messageBubbleImageDataForItemAtIndex(int row) override;
    SDKMessagesAvatarImage* avatarImageDataForItemAtIndex(int row) override;
    std::string attributedTextForCellTopLabelAtIndex(int row) override;
    CGFloat heightForCellTopLabelAtIndex(int row) override;
    void didPressSendButtonWithMessageTextSenderIdSenderDisplayNameDate(const std::string& text,
                                                                        const std::string& senderId,
                                                                        const std::string& displayName,
                                                                        double date) override;
    const char* className() const override { return "FeedBackViewController"; }

private:
    std::vector<SDKMessage> m_messages;
    bool m_bMessagesMade = false;
    SDKMessagesAvatarImage* m_pTalvoAvatar = nullptr;
    SDKMessagesAvatarImage* m_pUserAvatar = nullptr;
    bool m_bSending = false;
    // Cleared when the page goes, so that a late answer finds no page.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace talvopapers

#endif
