/*
 * Records every URL the program opens and passes it to the handler registered for its scheme, if
 * there is one. Schemes are lowercased both when registered and when looked up, so their case does
 * not matter. The handler is copied under the mutex and called after it is released, so it may
 * open further URLs or change the registrations itself.
 */
#include "UIKit/UIApplication.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSURL.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {
std::mutex g_applicationMutex;
std::vector<std::string> g_opened;
std::map<std::string, std::function<void(const std::string&)>> g_handlers;

std::string lowered(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

UIApplication* UIApplication::sharedApplication() {
    static UIApplication* app = new UIApplication();
    return app;
}

bool UIApplication::openURL(NSURL* url) {
    if (!url) return false;
    NSLog("UIApplication: openURL %s", url->absoluteString().c_str());
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(g_applicationMutex);
        g_opened.push_back(url->absoluteString());
        auto it = g_handlers.find(lowered(url->scheme()));
        if (it != g_handlers.end()) handler = it->second;
    }
    if (handler) handler(url->absoluteString());
    // True even when no handler took the URL; canOpenURL is what tells whether one is registered.
    return true;
}

bool UIApplication::canOpenURL(NSURL* url) const {
    if (!url) return false;
    std::lock_guard<std::mutex> lock(g_applicationMutex);
    return g_handlers.count(lowered(url->scheme())) != 0;
}

namespace sdk {

std::vector<std::string> openedURLs() {
    std::lock_guard<std::mutex> lock(g_applicationMutex);
    return g_opened;
}

void clearOpenedURLs() {
    std::lock_guard<std::mutex> lock(g_applicationMutex);
    g_opened.clear();
}

void registerURLHandler(const std::string& scheme, std::function<void(const std::string& url)> handler) {
    std::lock_guard<std::mutex> lock(g_applicationMutex);
    // An empty handler removes the entry instead of being stored, since canOpenURL counts entries
    // and would otherwise answer true.
    if (handler)
        g_handlers[lowered(scheme)] = std::move(handler);
    else
        g_handlers.erase(lowered(scheme));
}

}  // namespace sdk
