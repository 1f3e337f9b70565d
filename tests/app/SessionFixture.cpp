#include "SessionFixture.h"

#include "TalvoConstants.h"
#include "TalvoUtils.h"
#include "TalvoXMLWriter.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKSettings.h"
#include "HTTPClient/SDKReachability.h"

#include <chrono>

namespace apptest {

void SessionTest::SetUp() {
    AppTest::SetUp();
    catalogueserver::ServerOptions options;
    options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
    options.clientText = "0123456789abcdef";
    options.domain = "im.talvo.test";
    // A delayed reply never comes while the test runs (the server lets
    // it go when it stops): the client's time-out is the only way such a
    // request ends, however late a busy machine runs the client's thread.
    options.delaySeconds = 3600;
    server.reset(new catalogueserver::CatalogueServer(options));
    ASSERT_TRUE(server->start());
    sdk::Settings& s = sdk::Settings::shared();
    s.setStringForKey(server->discoveryHostPattern(), "catalogue.discovery_host");
    s.setStringForKey("http://127.0.0.1:" + std::to_string(server->port()) + "/files", "catalogue.staging_url");
    // Far longer than any request here takes, however busy the machine:
    // the cases that need a time-out shorten it just before their request.
    s.setStringForKey("60", "catalogue.request_timeout");
    s.setStringForKey("60", "catalogue.download_timeout");
    NSUserDefaults* prefs = talvopapers::TalvoUtils::sharedPreferences();
    prefs->setObjectForKey(NSValue("0"), talvopapers::UserDefaultKeyUserID);
    prefs->setObjectForKey(NSValue("0"), talvopapers::UserDefaultKeyPasswd);
    talvopapers::TalvoXMLWriter::sharedInstance()->cleanStatus();
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::ReachableViaWiFi);
    session.reset(new talvopapers::TalvoPostUtils());
    session->setGridPage(&page);
    session->startNetworkMonitor();
    settle();
}

void SessionTest::TearDown() {
    session.reset();
    sdk::Reachability::shared().stopMonitoring();
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::Unknown);
    if (server) server->stop();
    server.reset();
    // Blocks the session posted and never ran are dropped with it.
    while (NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now())) {
    }
    AppTest::TearDown();
}

bool SessionTest::runUntil(const std::function<bool()>& done, double deadlineSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.02);
    }
    return true;
}

bool SessionTest::settle(double deadlineSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    int quiet = 0;
    while (quiet < 3) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        bool ran = NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.01);
        quiet = ran || session->operationCount() > 0 ? 0 : quiet + 1;
    }
    return true;
}

std::vector<std::string> SessionTest::takeLog() {
    std::vector<std::string> log = server->requestLog();
    server->clearLog();
    return log;
}

void SessionTest::shortenTimeouts() {
    sdk::Settings::shared().setStringForKey("1", "catalogue.request_timeout");
    sdk::Settings::shared().setStringForKey("1", "catalogue.download_timeout");
}

void SessionTest::loadCatalogue() {
    session->postForWallpaperTypes();
    ASSERT_TRUE(settle());
    session->postForWallpaperItemsByTypeTag("live", "0");
    ASSERT_TRUE(settle());
    page.events.clear();
    server->clearLog();
}

}  // namespace apptest
