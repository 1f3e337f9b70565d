/*
 * Turns each share request into a SharePost kept in memory and answers it with a code read from
 * the settings. A post gathers its arguments, the current WeChat kind and a PNG of the picture, is
 * logged and stored, and only then is its completion queued on the main run loop. The kind set on
 * the service therefore has to be in place before the post is made.
 */
#include "SocialShare/SDKShareService.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/UIImage.h"

#include <cstdlib>

namespace sdk {

const char* const ShareTargetSinaWeibo = "sina";
const char* const ShareTargetTencentWeibo = "tencent";
const char* const ShareTargetWeChatTimeline = "wxtimeline";
const char* const ShareResponseCodeSetting = "share.response_code";

namespace {
int configuredResponseCode() {
    return static_cast<int>(Settings::shared().wholeNumberForKey(ShareResponseCodeSetting));
}
}  // namespace

ShareService& ShareService::shared() {
    static ShareService* s = new ShareService();
    return *s;
}

void ShareService::postSNSWithTypesContentImageLocationUrlResourcePresentedController(
    const std::vector<std::string>& targets, const std::string& content, UIImage* image, bool location,
    bool urlResource, UIViewController*, Completion completion) {
    SharePost post;
    post.targets = targets;
    post.content = content;
    post.hasLocation = location;
    post.hasURLResource = urlResource;
    post.weChatMessageKind = m_nWeChatKind;
    // Without a picture the size stays 0 x 0; if encoding fails the size is kept but imagePNG
    // stays empty.
    if (image && image->CGImage()) {
        const CGImage* cg = image->CGImage();
        post.imageWidth = cg->width();
        post.imageHeight = cg->height();
        std::vector<uint8_t> png;
        if (encodePNG(cg->pixels().data(), cg->width(), cg->height(), 4, true, png)) post.imagePNG.assign(png.begin(), png.end());
    }
    // Read once, so the log, the record and the completion agree even if the setting changes
    // before the block runs.
    post.responseCode = configuredResponseCode();
    std::string names;
    for (const std::string& t : targets) names += (names.empty() ? "" : ",") + t;
    NSLog("share: post to %s (%d x %d picture), response %d", names.c_str(), post.imageWidth, post.imageHeight,
          post.responseCode);
    m_posts.push_back(post);
    ShareResponse response;
    response.responseCode = post.responseCode;
    // Captured by value, since the locals are gone when the block runs.
    NSRunLoop::mainRunLoop()->performBlock([completion, response] {
        if (completion) completion(response);
    });
}

// Completions already queued still run, as they hold their own copies.
void ShareService::reset() {
    m_nWeChatKind = ShareWeChatMessageKindText;
    m_posts.clear();
}

}  // namespace sdk
