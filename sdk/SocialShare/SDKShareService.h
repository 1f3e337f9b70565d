#ifndef SDK_SOCIALSHARE_SDKSHARESERVICE_H
#define SDK_SOCIALSHARE_SDKSHARESERVICE_H

#include <functional>
#include <string>
#include <vector>

class UIImage;
class UIViewController;

namespace sdk {

// The social-share client's data service, standing in for the networks:
// nothing leaves the machine. Each post is recorded with what it carried,
// and its completion reports the response code that the setting
// "share.response_code" names (200 when unset or not a number), on the
// main run loop as the platform client does.
extern const char* const ShareTargetSinaWeibo;        // "sina"
extern const char* const ShareTargetTencentWeibo;     // "tencent"
extern const char* const ShareTargetWeChatTimeline;   // "wxtimeline"
extern const char* const ShareResponseCodeSetting;    // "share.response_code"

// The WeChat message kinds of the shared data.
enum { ShareWeChatMessageKindText = 1, ShareWeChatMessageKindImage = 2, ShareWeChatMessageKindApp = 3 };

struct SharePost {
    std::vector<std::string> targets;
    std::string content;
    // The picture's size in pixels (0 x 0: none) and its bytes as PNG.
    int imageWidth = 0, imageHeight = 0;
    std::vector<unsigned char> imagePNG;
    bool hasLocation = false, hasURLResource = false;
    // The WeChat message kind of the shared data when the post was made.
    int weChatMessageKind = ShareWeChatMessageKindText;
    int responseCode = 0;
};

struct ShareResponse {
    int responseCode = 0;
};

class ShareService {
public:
    using Completion = std::function<void(const ShareResponse&)>;
    static ShareService& shared();

    // The shared data's WeChat message kind (text until set); kept for
    // every later post.
    int weChatMessageKind() const { return m_nWeChatKind; }
    void setWeChatMessageKind(int kind) { m_nWeChatKind = kind; }

    // Records the post and calls completion with the response later.
    void postSNSWithTypesContentImageLocationUrlResourcePresentedController(
        const std::vector<std::string>& targets, const std::string& content, UIImage* image, bool location,
        bool urlResource, UIViewController* controller, Completion completion);

    std::vector<SharePost> posts() const { return m_posts; }
    void reset();

private:
    int m_nWeChatKind = ShareWeChatMessageKindText;
    std::vector<SharePost> m_posts;
};

}  // namespace sdk

#endif
