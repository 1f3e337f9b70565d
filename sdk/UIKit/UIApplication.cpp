#include "UIKit/UIApplication.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSURL.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::vector<std::string> g_opened;
}  // namespace

UIApplication* UIApplication::sharedApplication() {
    static UIApplication* app = new UIApplication();
    return app;
}

bool UIApplication::openURL(NSURL* url) {
    if (!url) return false;
    NSLog("UIApplication: openURL %s", url->absoluteString().c_str());
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opened.push_back(url->absoluteString());
    return true;
}

namespace sdk {

std::vector<std::string> openedURLs() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_opened;
}

void clearOpenedURLs() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opened.clear();
}

}  // namespace sdk
