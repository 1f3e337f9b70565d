// The session chain and its recovery paths, read from the server's
// request log; every fault switch ends in a decided state, in bounded time.
#include "LogCapture.h"
#include "SessionFixture.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoUtils.h"

#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKSettings.h"
#include "HTTPClient/SDKReachability.h"

#include <functional>

using namespace talvopapers;
using catalogueserver::Endpoint;
using catalogueserver::Fault;

namespace apptest {
namespace {

// Drives a session against a test server that logs requests and can be told to misbehave, then
// compares the order of requests, the messages the page received and what the store holds. A test
// makes a request, waits for settle() and only then calls takeLog(), which hands over the lines
// logged since the last call. Where the catalogue is loaded first, the log shows the recovery
// alone and not the first launch. Tables of cases pair a fault with the requests and the final
// message it has to lead to.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

std::vector<std::string> typeTags() {
    std::vector<std::string> tags;
    for (const auto& t : TalvoCoreData::searchWallpaperTypeArray()) tags.push_back(t.tag);
    return tags;
}

TEST_F(SessionTest, FirstLaunchDiscoversRegistersLogsInAndStores) {
    session->postForWallpaperTypes();
    ASSERT_TRUE(settle());
    std::vector<std::string> log = takeLog();
    ASSERT_EQ(log.size(), 6u) << joined(log);
    EXPECT_EQ(log[0], "GET server-list 1");
    // The download list and the session go out together: the list may
    // reach the server anywhere in the session's chain, which keeps its
    // own order.
    std::vector<std::string> chain;
    // Entry 0 is the server list, checked above. Six entries, less that one and the four of the
    // chain, leave exactly one for the download list, so dropping it here still proves that it was
    // requested once.
    for (size_t i = 1; i < log.size(); ++i) {
        if (log[i] != "GET download-list 1") chain.push_back(log[i]);
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"POST session", "POST register", "POST login", "POST categories"}))
        << joined(log);
    EXPECT_EQ(page.events, std::vector<std::string>{"typesDownloadFinish"});
    EXPECT_EQ(typeTags(), (std::vector<std::string>{"new", "still", "live"}));
    EXPECT_NE(TalvoUtils::sharedPreferences()->stringForKey(UserDefaultKeyUserID), "0");
    EXPECT_EQ(server->refusedCount(), 0);

    // The grid's next request, items of its first category with time "0",
    // goes out in the same session.
    session->postForWallpaperItemsByTypeTag(typeTags()[0], "0");
    ASSERT_TRUE(settle());
    // The earlier takeLog() emptied the log, so a single line here means that no new session or
    // login came before the items request.
    EXPECT_EQ(takeLog(), std::vector<std::string>{"POST items tag=new time=0"});
    EXPECT_EQ(page.events.back(), "itemsDownloadFinish");
    EXPECT_EQ(TalvoCoreData::searchWallpaperTypeTimestampByTypeTag("new").value_or(""), "1400000000000");
    std::vector<WallpaperItem> items = TalvoCoreData::searchWallpaperItemsArrayByTypeTag("new");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].itemID, "101");  // the one with a horizontal thumbnail
    EXPECT_EQ(items[0].hThumbLocalpath, "wallpaper/101/wide.png");
    ASSERT_TRUE(session->downloadURLs());
    EXPECT_EQ(session->downloadURLs()->size(), 1u);
}

// A bad-request-id reply and a status 500 lead to the same recovery: a new session, a login with
// the account already held, then the same request with the same arguments. No POST register shows
// up, because the account outlives the session.
TEST_F(SessionTest, RejectedRequestsOpenANewSessionAndAreSentAgain) {
    loadCatalogue();
    struct Case {
        const char* what;
        Endpoint endpoint;
        Fault fault;
        std::function<void()> request;
        std::vector<std::string> expected;
        std::string event;  // the page's last message, "" for none
    };
    Fault badOnce;
    badOnce.badRequestId = 1;
    Fault status500Once;
    status500Once.status = 500;
    status500Once.times = 1;
    std::vector<Case> cases = {
        {"bad-request-id", Endpoint::Categories, badOnce, [&] { session->postForWallpaperTypes(); },
         {"POST categories", "POST session", "POST login", "POST categories"}, "typesDownloadFinish"},
        {"bad response", Endpoint::Items, status500Once, [&] { session->postForWallpaperItemsByTypeTag("live", "1"); },
         {"POST items tag=live time=1", "POST session", "POST login", "POST items tag=live time=1"},
         "itemsDownloadFinish"},
        {"feedback", Endpoint::Feedback, badOnce, [&] { session->postForSuggestion("a < b & c"); },
         {"POST feedback message=a < b & c", "POST session", "POST login", "POST feedback message=a < b & c"}, ""},
    };
    for (const Case& c : cases) {
        // Each row starts without the previous row's fault or messages. The feedback row expects
        // no message at all, and an event left from the row before would be taken for one.
        server->clearFaults();
        server->setFault(c.endpoint, c.fault);
        page.events.clear();
        c.request();
        ASSERT_TRUE(settle()) << c.what;
        EXPECT_EQ(takeLog(), c.expected) << c.what;
        EXPECT_EQ(page.events.empty() ? "" : page.events.back(), c.event) << c.what;
    }
}

TEST_F(SessionTest, FaultsEndInTheDecidedStateWithoutLosingTheStore) {
    struct Case {
        const char* what;
        bool loaded;  // the catalogue is loaded first
        bool timesOut;  // the request gives up after a second
        std::vector<std::pair<Endpoint, Fault>> faults;
        std::function<void(TalvoPostUtils&)> request;
        std::vector<std::string> expectedLog;  // empty: not compared
        const char* event;
        size_t categories;  // stored afterwards
    };
    auto fault = [](std::function<void(Fault&)> set) {
        Fault f;
        set(f);
        return f;
    };
    auto types = [](TalvoPostUtils& s) { s.postForWallpaperTypes(); };
    auto items = [](TalvoPostUtils& s) { s.postForWallpaperItemsByTypeTag("live", "5"); };
    // With no limit in times the status stays 500 for every request to the endpoint, which is why
    // the first row runs through all four discovery hosts. The second row sets times to 1 and
    // recovers.
    const Fault status500 = fault([](Fault& f) { f.status = 500; });
    // Among these rows a failing status moves discovery on to the next host, while an empty list,
    // a malformed one or a timeout ends it after the first. With bad-request-id on every reply,
    // the first attempt is followed by three rounds of session, login and categories, 1 + 3 x 3 =
    // 10 requests, and then the page is told. A malformed or empty category reply still ends in
    // typesDownloadFinish, with the three stored categories kept.
    std::vector<Case> cases = {
        {"every discovery host fails", false, false, {{Endpoint::ServerList, status500}}, types,
         {"GET server-list 1", "GET server-list 2", "GET server-list 3", "GET server-list 4"}, "networkNotReachable", 0},
        {"first discovery host fails", false, false, {{Endpoint::ServerList, fault([](Fault& f) { f.status = 503; f.times = 1; })}},
         types, {}, "typesDownloadFinish", 3},
        {"empty server list", false, false, {{Endpoint::ServerList, fault([](Fault& f) { f.emptyList = true; })}}, types,
         {"GET server-list 1"}, "networkNotReachable", 0},
        {"malformed server list", false, false, {{Endpoint::ServerList, fault([](Fault& f) { f.malformed = true; })}}, types,
         {"GET server-list 1"}, "networkNotReachable", 0},
        {"discovery times out", false, true, {{Endpoint::ServerList, fault([](Fault& f) { f.delay = true; })}}, types,
         {"GET server-list 1"}, "networkNotReachable", 0},
        {"session always fails", false, false, {{Endpoint::Session, status500}}, types, {}, "networkNotReachable", 0},
        {"register without password", false, false, {{Endpoint::Register, fault([](Fault& f) { f.noPassword = true; })}},
         types, {}, "networkNotReachable", 0},
        {"login fails", false, false, {{Endpoint::Login, status500}}, types, {}, "networkNotReachable", 0},
        {"login refused", true, false, {{Endpoint::Categories, fault([](Fault& f) { f.badRequestId = 1; })}},
         [](TalvoPostUtils& s) {
             // A password the server does not know.
             TalvoUtils::setUidAndPasswd({{"userID", NSValue("1001")}, {"passwd", NSValue("wrong")}});
             // The password is replaced after the catalogue was loaded, so it plays no part until
             // the rejected request forces a new login. That login fails, and the chain stops
             // there without registering or sending the categories again.
             s.postForWallpaperTypes();
         },
         {"POST categories", "POST session", "POST login"}, "networkNotReachable", 3},
        {"bad-request-id forever", true, false, {{Endpoint::Categories, fault([](Fault& f) { f.badRequestId = 1000; })}},
         types,
         {"POST categories", "POST session", "POST login", "POST categories", "POST session", "POST login",
          "POST categories", "POST session", "POST login", "POST categories"},
         "networkNotReachable", 3},
        {"categories time out", true, true, {{Endpoint::Categories, fault([](Fault& f) { f.delay = true; })}}, types,
         {"POST categories"}, "networkNotReachable", 3},
        {"connection dropped", true, false, {{Endpoint::Categories, fault([](Fault& f) { f.drop = true; })}}, types,
         {"POST categories"}, "networkNotReachable", 3},
        {"oversized reply", true, false, {{Endpoint::Categories, fault([](Fault& f) { f.oversized = true; })}}, types,
         {"POST categories"}, "networkNotReachable", 3},
        {"malformed categories", true, false, {{Endpoint::Categories, fault([](Fault& f) { f.malformed = true; })}}, types,
         {"POST categories"}, "typesDownloadFinish", 3},
        {"empty categories", true, false, {{Endpoint::Categories, fault([](Fault& f) { f.emptyList = true; })}}, types,
         {"POST categories"}, "typesDownloadFinish", 3},
        {"item reply without its list", true, false, {{Endpoint::Items, fault([](Fault& f) { f.noItemList = true; })}}, items,
         {"POST items tag=live time=5"}, "networkNotReachable", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives every row a fixture of its own inside one test. The framework's SetUp() is closed
        // by the first TearDown() here, and the last SetUp() by the framework's TearDown(), so the
        // calls stay paired.
        TearDown();
        SetUp();
        if (c.loaded) loadCatalogue();
        // Taken after loading and before the faults are set, so it records what has to survive.
        // The "-" stands for a tag that has no stored time.
        std::string liveTime = TalvoCoreData::searchWallpaperTypeTimestampByTypeTag("live").value_or("-");
        size_t liveItems = TalvoCoreData::searchWallpaperItemsArrayByTypeTag("live").size();
        for (const auto& f : c.faults) server->setFault(f.first, f.second);
        if (c.timesOut) shortenTimeouts();
        c.request(*session);
        ASSERT_TRUE(settle());
        std::vector<std::string> log = takeLog();
        // The rows without an expected log get past discovery, where the download list has no
        // fixed place among the other requests.
        if (!c.expectedLog.empty()) {
            EXPECT_EQ(log, c.expectedLog) << joined(log);
        }
        ASSERT_FALSE(page.events.empty());
        EXPECT_EQ(page.events.back(), c.event);
        EXPECT_EQ(TalvoCoreData::searchWallpaperTypeArray().size(), c.categories);
        if (c.loaded) {
            // What was stored stays.
            EXPECT_EQ(TalvoCoreData::searchWallpaperTypeTimestampByTypeTag("live").value_or("-"), liveTime);
            EXPECT_EQ(TalvoCoreData::searchWallpaperItemsArrayByTypeTag("live").size(), liveItems);
        }
        // Whatever went wrong, the URL index ends at 0 and the discovery index within 1 to 4, the
        // numbers the server-list requests carry in the log.
        EXPECT_EQ(session->serverURLIndex(), 0);
        EXPECT_EQ(session->serverGetIndex() >= 1 && session->serverGetIndex() <= 4, true);
    }
}

TEST_F(SessionTest, NetworkLossStopsEveryRequestUntilTheNetworkIsBack) {
    loadCatalogue();
    // The change of status alone makes the page hear of the loss; no request has been made since
    // the catalogue was loaded.
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::NotReachable);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(session->isNetworkNotReachable());
    EXPECT_EQ(page.events, std::vector<std::string>{"networkNotReachable"});
    session->postForWallpaperTypes();
    session->downloadZipFileWithLocalPath("wallpaper/4525/4525.zip", "4525", "live");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(takeLog().empty());
    // Two calls were made while offline and the count went from 1 to 2, so together they add one
    // message.
    EXPECT_EQ(page.events.size(), 2u);
    // Back: the lists and the session stay, the request goes out at once.
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::ReachableViaWWAN);
    ASSERT_TRUE(settle());
    session->postForWallpaperTypes();
    ASSERT_TRUE(settle());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"POST categories"});
}

TEST_F(SessionTest, LogsCarryNoAccountTokenSessionOrHost) {
    talvotest::LogCapture log;
    session->postForWallpaperTypes();
    ASSERT_TRUE(settle());
    std::string all = log.all();
    std::string password = TalvoUtils::accountPassword();
    // Searching for an empty string finds it at position 0, so an empty password would fail the
    // next check for the wrong reason.
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(all.find(password), std::string::npos);
    EXPECT_EQ(all.find(session->sid()), std::string::npos);
    EXPECT_EQ(all.find("st="), std::string::npos);
    EXPECT_EQ(all.find("127.0.0."), std::string::npos);
    EXPECT_EQ(all.find(TalvoPostUtils::dailyToken("0123456789abcdef")), std::string::npos);
    // Shows that the capture did record; without it, an empty log would pass the searches above.
    EXPECT_TRUE(log.contains("-- Post Body: categories"));
}

}  // namespace
}  // namespace apptest
