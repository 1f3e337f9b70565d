#ifndef TALVO_APP_TALVOAPPSERVICES_H
#define TALVO_APP_TALVOAPPSERVICES_H

#include "Foundation/PackageContract.h"

#include <string>
#include <vector>

class NSURL;

namespace talvopapers {

// The usage-analytics client: a local stand-in that records what the
// application reports (no outside service is reachable). Its key comes
// from the settings file and is never logged.
class TalvoAnalytics {
public:
    static TalvoAnalytics* sharedInstance();
    void setCrashReportEnabled(bool on);
    void setAppVersion(const std::string& version);
    // False (logged) when the settings file has no key.
    bool startWithAppkey(const std::string& key);
    void event(const std::string& name);
    bool isStarted() const { return m_bStarted; }
    std::vector<std::string> events() const { return m_events; }
    void reset();

private:
    bool m_bStarted = false;
    std::vector<std::string> m_events;
};

// The social-share client: a local stand-in that records its set-up and
// refuses the URLs handed to it (nothing here answers a share callback).
class TalvoShareClient {
public:
    static TalvoShareClient* sharedInstance();
    void setAppKey(const std::string& key);
    void setWeChat(const std::string& appKey, const std::string& appSecret, const std::string& redirectURL);
    bool isConfigured() const { return m_bAppKey && m_bWeChat; }
    // Logs and refuses the URL.
    bool handleOpenURL(NSURL* url);
    void applicationDidBecomeActive();
    std::vector<std::string> events() const { return m_events; }
    void reset();

private:
    bool m_bAppKey = false, m_bWeChat = false;
    std::vector<std::string> m_events;
};

// The outside services' keys live in the settings file under these keys
// (their values are never logged).
extern const char* const AnalyticsApiKey;   // "catalogue.analytics_key"
extern const char* const ShareAppKey;       // "catalogue.share_app_key"
extern const char* const WeChatAppKey;      // "catalogue.wechat_app_key"
extern const char* const WeChatAppSecret;   // "catalogue.wechat_app_secret"
extern const char* const ShareRedirectURL;  // "catalogue.share_redirect_url"

// Asks the home-screen host to restart itself over the messaging socket
// (its owner-only, uid-checked folder); no command runner, no shell.
// False (logged) when nobody answered.
bool requestHomeScreenRestart();
inline constexpr const char* dMessageCenterHomeScreen = sdk::package::kMessageCenterHomeScreen;
inline constexpr const char* dMessageRestartHomeScreen = sdk::package::kMessageRestartHomeScreen;
// URLs for this application opened in the home screen come over the
// messaging centre of the application's own name, one message each.
inline constexpr const char* dMessageCenterApplication = sdk::package::kMessageCenterApplication;
inline constexpr const char* dMessageOpenURL = sdk::package::kMessageOpenURL;
inline constexpr const char* dMessageKeyURL = sdk::package::kMessageKeyURL;

// The application's text for key from the main bundle's strings table.
std::string localized(const char* key);

}  // namespace talvopapers

#endif
