#ifndef TALVO_APP_TALVOSHAREUTILS_H
#define TALVO_APP_TALVOSHAREUTILS_H

#include <string>

class UIImage;
class UIViewController;

namespace talvopapers {

// Posts a picture with a short text to one of the three networks through
// the social-share client, and tells the user the outcome with a toast on
// the application's window (response code 200: success; anything else:
// failure). One per process, never freed.
class TalvoShareUtils {
public:
    static TalvoShareUtils* sharedInstance();

    void shareToSinaWeiboWithMessageImageRootController(const std::string& message, UIImage* image,
                                                        UIViewController* root);
    void shareToTCWeiboWithMessageImageRootController(const std::string& message, UIImage* image,
                                                      UIViewController* root);
    void shareToWeiXinWithMessageImageRootController(const std::string& message, UIImage* image,
                                                     UIViewController* root);
    // The same with the text of "ShareMessage".
    void shareToSinaWeiboWithImageRootController(UIImage* image, UIViewController* root);
    void shareToTCWeiboWithImageRootController(UIImage* image, UIViewController* root);
    void shareToWeiXinWithImageRootController(UIImage* image, UIViewController* root);

    void shareSuccess();
    void shareFailed();

private:
    TalvoShareUtils() = default;
    void post(const char* target, const std::string& message, UIImage* image, UIViewController* root);
};

}  // namespace talvopapers

#endif
