/*
 * Holds the thin service layer the application talks to: usage analytics, sharing, the home-screen
 * restart request and text lookup. The two clients send nothing out; each call changes a flag or
 * appends a line to an in-memory event list, which events() hands back as a copy and reset()
 * clears. The restart request is the one call that leaves the process, and it waits for an answer.
 */
#include "TalvoAppServices.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSURL.h"

namespace talvopapers {

const char* const AnalyticsApiKey = "catalogue.analytics_key";
const char* const ShareAppKey = "catalogue.share_app_key";
const char* const WeChatAppKey = "catalogue.wechat_app_key";
const char* const WeChatAppSecret = "catalogue.wechat_app_secret";
const char* const ShareRedirectURL = "catalogue.share_redirect_url";

TalvoAnalytics* TalvoAnalytics::sharedInstance() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static TalvoAnalytics* a = new TalvoAnalytics();
    return a;
}

void TalvoAnalytics::setCrashReportEnabled(bool on) { m_events.push_back(on ? "crash-report on" : "crash-report off"); }

void TalvoAnalytics::setAppVersion(const std::string& version) { m_events.push_back("version " + version); }

// An empty key records nothing and leaves the started flag as it was. The other calls record their
// events whether or not this has succeeded.
bool TalvoAnalytics::startWithAppkey(const std::string& key) {
    if (key.empty()) {
        NSLog("analytics: no key in the settings file; not started");
        return false;
    }
    m_bStarted = true;
    m_events.push_back("start");
    return true;
}

void TalvoAnalytics::event(const std::string& name) { m_events.push_back("event " + name); }

void TalvoAnalytics::reset() {
    m_bStarted = false;
    m_events.clear();
}

TalvoShareClient* TalvoShareClient::sharedInstance() {
    static TalvoShareClient* s = new TalvoShareClient();
    return s;
}

void TalvoShareClient::setAppKey(const std::string& key) {
    // The event says only whether a key was given, so the key itself stays out of the list.
    m_bAppKey = !key.empty();
    m_events.push_back(m_bAppKey ? "app key" : "no app key");
}

void TalvoShareClient::setWeChat(const std::string& appKey, const std::string& appSecret,
                                 const std::string& redirectURL) {
    // All three values are needed. A later call with one of them empty turns the flag off again,
    // and isConfigured() with it.
    m_bWeChat = !appKey.empty() && !appSecret.empty() && !redirectURL.empty();
    m_events.push_back(m_bWeChat ? "wechat" : "no wechat");
}

bool TalvoShareClient::handleOpenURL(NSURL* url) {
    // A null URL is logged with an empty scheme and refused like the rest.
    std::string scheme = url ? url->scheme() : "";
    NSLog("TalvoPapers: refused a URL of scheme \"%s\" (only talvopapers://respring is handled)", scheme.c_str());
    m_events.push_back("refused url");
    return false;
}

void TalvoShareClient::applicationDidBecomeActive() { m_events.push_back("did become active"); }

void TalvoShareClient::reset() {
    m_bAppKey = m_bWeChat = false;
    m_events.clear();
}

bool requestHomeScreenRestart() {
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed(dMessageCenterHomeScreen);
    NSDictionary reply;
    std::string error;
    // Only whether an answer came decides the result; the reply's contents are not read.
    bool answered = center->sendMessageAndReceiveReplyName(dMessageRestartHomeScreen, NSDictionary(), 5.0, &reply,
                                                           &error);
    if (answered) NSLog("respring: the home screen was asked to restart");
    else NSLog("respring: the home screen did not answer the restart request (%s)", error.c_str());
    return answered;
}

std::string localized(const char* key) {
    return NSBundle::mainBundle()->localizedStringForKeyValueTable(key, "", nullptr);
}

}  // namespace talvopapers
