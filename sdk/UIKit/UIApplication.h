#ifndef SDK_UIKIT_UIAPPLICATION_H
#define SDK_UIKIT_UIAPPLICATION_H

#include "Foundation/NSObject.h"
#include "UIKit/UIResponder.h"

#include <functional>
#include <string>
#include <vector>

class NSURL;
class UIWindow;

typedef int UIInterfaceOrientation;
enum {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

// The process's application object: status-bar orientation (portrait
// unless a host or test says otherwise) and the key window.
class UIApplication : public UIResponder {
public:
    static UIApplication* sharedApplication();
    UIInterfaceOrientation statusBarOrientation() const { return m_nOrientation; }
    void setStatusBarOrientation(UIInterfaceOrientation o) { m_nOrientation = o; }
    UIWindow* keyWindow() const { return m_pKeyWindow; }
    // Not retained: a window clears itself when it goes.
    void setKeyWindow(UIWindow* w) { m_pKeyWindow = w; }
    // There is nothing here to hand a URL to: the request is logged and
    // recorded (sdk::openedURLs()). False for a null URL.
    bool openURL(NSURL* url);
    // Whether something here takes the URL's scheme: a handler registered
    // with sdk::registerURLHandler. False for a null URL.
    bool canOpenURL(NSURL* url) const;
    const char* className() const override { return "UIApplication"; }

private:
    UIInterfaceOrientation m_nOrientation = UIInterfaceOrientationPortrait;
    UIWindow* m_pKeyWindow = nullptr;
};

namespace sdk {
// The URLs given to openURL, oldest first, as their text.
std::vector<std::string> openedURLs();
void clearOpenedURLs();
// openURL hands URLs of the scheme (compared without regard to case) to
// the handler as well; an empty handler removes the scheme.
void registerURLHandler(const std::string& scheme, std::function<void(const std::string& url)> handler);
}  // namespace sdk

#endif
