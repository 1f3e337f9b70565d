/*
 * Posts a picture and a text to one social network and reports the outcome to the user. The public
 * share methods differ only in the target and the text; they all end in post(), which hands the
 * work to the share service with a completion callback. That callback picks shareSuccess() or
 * shareFailed(), and each logs before it shows a toast.
 */
#include "TalvoShareUtils.h"

#include "TalvoAppDelegate.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "SocialShare/SDKShareService.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/UIWindow.h"

#include <mutex>

namespace talvopapers {

TalvoShareUtils* TalvoShareUtils::sharedInstance() {
    static std::once_flag once;
    static TalvoShareUtils* shared = nullptr;
    // call_once lets several threads ask first at the same time and still makes a single instance.
    std::call_once(once, [] { shared = new TalvoShareUtils(); });
    return shared;
}

void TalvoShareUtils::post(const char* target, const std::string& message, UIImage* image, UIViewController* root) {
    // The callback captures this and may run after the call has returned, which holds because the
    // shared instance is never deleted.
    sdk::ShareService::shared().postSNSWithTypesContentImageLocationUrlResourcePresentedController(
        {target}, message, image, false, false, root, [this](const sdk::ShareResponse& response) {
            // Only 200 counts as success, so a cancelled post or another 2xx code such as 201 ends
            // in the failure toast.
            if (response.responseCode == 200) shareSuccess();
            else shareFailed();
        });
}

void TalvoShareUtils::shareToSinaWeiboWithMessageImageRootController(const std::string& message, UIImage* image,
                                                                    UIViewController* root) {
    post(sdk::ShareTargetSinaWeibo, message, image, root);
}

void TalvoShareUtils::shareToTCWeiboWithMessageImageRootController(const std::string& message, UIImage* image,
                                                                  UIViewController* root) {
    post(sdk::ShareTargetTencentWeibo, message, image, root);
}

void TalvoShareUtils::shareToWeiXinWithMessageImageRootController(const std::string& message, UIImage* image,
                                                                 UIViewController* root) {
    // The timeline takes the picture as an image message; the kind stays
    // set for every later post.
    sdk::ShareService::shared().setWeChatMessageKind(sdk::ShareWeChatMessageKindImage);
    post(sdk::ShareTargetWeChatTimeline, message, image, root);
}

void TalvoShareUtils::shareToSinaWeiboWithImageRootController(UIImage* image, UIViewController* root) {
    // The text is looked up at each call and then takes the same path as a caller's own message.
    shareToSinaWeiboWithMessageImageRootController(NSLocalizedString("ShareMessage"), image, root);
}

void TalvoShareUtils::shareToTCWeiboWithImageRootController(UIImage* image, UIViewController* root) {
    shareToTCWeiboWithMessageImageRootController(NSLocalizedString("ShareMessage"), image, root);
}

void TalvoShareUtils::shareToWeiXinWithImageRootController(UIImage* image, UIViewController* root) {
    shareToWeiXinWithMessageImageRootController(NSLocalizedString("ShareMessage"), image, root);
}

namespace {
void toast(const char* key) {
    // On the window: the page that shared may be gone by now.
    TalvoAppDelegate* app = TalvoAppDelegate::appDelegate();
    // Before the delegate or its window exists there is nowhere to draw, so the toast is dropped
    // and only the log line tells the outcome.
    if (!app || !app->window()) return;
    sdk::makeToast(app->window(), NSLocalizedString(key), 2.0, "center", NSLocalizedString("ToastTitle"));
}
}  // namespace

void TalvoShareUtils::shareSuccess() {
    NSLog("share: success");
    toast("ShareSuccess");
}

void TalvoShareUtils::shareFailed() {
    NSLog("share: failed");
    toast("ShareFailed");
}

}  // namespace talvopapers
