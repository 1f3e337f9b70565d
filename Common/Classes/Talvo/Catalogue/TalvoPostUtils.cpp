/*
 * Runs the catalogue's conversation with its servers: finds the server list, opens a session,
 * registers or logs in an account, then posts for categories, items or a suggestion and stores
 * what comes back through TalvoCoreData. Each step's success callback starts the next one, and
 * m_postFrom remembers which request the chain serves, so that the login ends by resuming it. A
 * refused request id sends the chain back to the session step, a limited number of times. Images
 * and package archives come from the separate download list and use clients of their own. The
 * steps pass through guard(), which stops them while the network is reported lost.
 */
#include "TalvoPostUtils.h"

#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoImageCache.h"
#include "TalvoSystemInfo.h"
#include "TalvoUtils.h"
#include "TalvoXMLReader.h"
#include "TalvoXMLWriter.h"
#include "TalvoZipUtils.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "HTTPClient/SDKHTTPClient.h"
#include "UIKit/UIDevice.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace talvopapers {

using namespace catalogue_settings;

namespace {

// Error texts name the kind of failure only: the client's own texts carry
// hosts and addresses, which are kept out of the log.
std::string errorText(const sdk::HTTPError& e) {
    // Of all the texts only the bad response carries a number: a status of 503 reads "bad server
    // response (status 503)".
    switch (e.code) {
    case sdk::URLErrorCancelled: return "cancelled";
    case sdk::URLErrorTimedOut: return "timed out";
    case sdk::URLErrorBadServerResponse: return "bad server response (status " + std::to_string(e.status) + ")";
    case sdk::URLErrorCannotConnectToHost: return "cannot connect to the host";
    case sdk::URLErrorCannotFindHost: return "cannot find the host";
    case sdk::URLErrorNetworkConnectionLost: return "connection lost";
    case sdk::URLErrorDataLengthExceedsMaximum: return "reply longer than allowed";
    case sdk::URLErrorSecureConnectionFailed: return "secure connection failed";
    case sdk::URLErrorUnsupportedURL: return "unsupported address";
    default: return "request failed";
    }
}

// An image's path from the store: "0" is the store's missing value.
bool isImagePath(const std::string& localpath) {
    // Both forms of a missing path are caught first, so the log tells an item without an image
    // from a path that was refused.
    if (localpath.empty() || localpath == StringNil) {
        NSLog("error : localpath is nil");
        return false;
    }
    if (!catalogue_urls::isAcceptableRelativePath(localpath)) {
        NSLog("error : localpath refused");
        return false;
    }
    return true;
}

// Keeps the order of the list, since m_serverURLIndex and a view's urlIndex() are places in the
// filtered result: with the second of three addresses refused, index 1 means the third.
std::vector<std::string> acceptableURLs(const std::vector<std::string>& urls, const char* what) {
    std::vector<std::string> out;
    for (const std::string& u : urls) {
        if (catalogue_urls::isAcceptableBaseURL(u))
            out.push_back(u);
        else
            NSLog("catalogue: refused an address of the %s list", what);
    }
    return out;
}

}  // namespace

namespace {
TalvoPostUtils* s_sharedSession = nullptr;
}

// Made on first use without a lock, so the first call must not race with another one.
TalvoPostUtils* TalvoPostUtils::sharedInstance() {
    if (!s_sharedSession) s_sharedSession = new TalvoPostUtils();
    return s_sharedSession;
}

// Pointers obtained earlier from sharedInstance() dangle after this. The next call there builds a
// new object, which has to discover its servers again.
void TalvoPostUtils::resetSharedInstance() {
    delete s_sharedSession;
    s_sharedSession = nullptr;
}

TalvoPostUtils::TalvoPostUtils() : m_images(new TalvoImageCache()) {}

TalvoPostUtils::~TalvoPostUtils() {
    // A page waiting for its suggestion hears nothing more.
    m_suggestionDone = nullptr;
    // The handler captures this, so it has to be taken back before the members it reaches are
    // gone.
    sdk::Reachability::shared().setStatusChangeHandler({});
    // The clients go first: their queued callbacks are dropped with them.
    m_http.reset();
    m_downloads.reset();
    m_images.reset();
}

sdk::HTTPClient& TalvoPostUtils::httpManager() {
    if (!m_http) m_http.reset(new sdk::HTTPClient(4));
    return *m_http;
}

TalvoImageCache& TalvoPostUtils::imageManager() { return *m_images; }

// The catalogue and archive clients are made on first use, so a null one counts as 0 operations.
// The image cache exists from construction on.
size_t TalvoPostUtils::operationCount() const {
    return (m_http ? m_http->operationCount() : 0) + (m_downloads ? m_downloads->operationCount() : 0) +
           m_images->client().operationCount();
}

// The token is a hash of the client text followed directly by the device's local date as
// year-month-day, so it changes at local midnight and depends on the device's clock and time zone.
std::string TalvoPostUtils::dailyToken(const std::string& clientText) {
    time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof(date), "%Y-%m-%d", &local);
    return TalvoUtils::getMd5_32Bit_String(clientText + date);
}

void TalvoPostUtils::startNetworkMonitor() {
    sdk::Reachability::shared().setStatusChangeHandler(
        [this](sdk::Reachability::Status status) { netWorkStatusChange(status); });
    sdk::Reachability::shared().startMonitoring();
}

// The writer is told of WiFi before anything else happens, so bodies made later carry the current
// state. A return of the network only clears the flag; requests cancelled by the loss are not sent
// again from here.
void TalvoPostUtils::netWorkStatusChange(sdk::Reachability::Status status) {
    sdk::traceLog("network status: %s", sdk::Reachability::nameOf(status));
    TalvoXMLWriter::sharedInstance()->setReachableViaWiFi(status == sdk::Reachability::ReachableViaWiFi);
    if (status == sdk::Reachability::NotReachable) {
        m_bNetworkNotReachable = true;
        netWorkNotReachable();
    } else {
        m_bNetworkNotReachable = false;
    }
}

// Ends everything under way: catalogue requests, archives and images are cancelled, a waiting
// suggestion is answered with false and the page is told. The server index goes back to 0 so the
// next attempt begins with the first server. It leaves m_bNetworkNotReachable alone, so after a
// mere request failure guard() still lets a new attempt through.
void TalvoPostUtils::netWorkNotReachable() {
    m_serverURLIndex = 0;
    httpManager().cancelAllOperations();
    if (m_downloads) m_downloads->cancelAllOperations();
    m_images->cancelAll();
    finishSuggestion(false);
    if (m_page) m_page->networkNotReachable();
}

void TalvoPostUtils::imageTimedOut() {
    // Treated as network loss for the catalogue, but the package downloads
    // on their own queue go on.
    m_serverURLIndex = 0;
    httpManager().cancelAllOperations();
    if (m_page) m_page->networkNotReachable();
}

// Answers a waiting suggestion at most once; with none waiting it does nothing, so the failure
// paths may call it freely. The callback is moved out and the member cleared before it runs,
// because done may itself post a new suggestion, which would otherwise be found as still waiting
// or be wiped afterwards.
void TalvoPostUtils::finishSuggestion(bool accepted) {
    if (!m_suggestionDone) return;
    SuggestionCompletion done = std::move(m_suggestionDone);
    m_suggestionDone = nullptr;
    NSLog("catalogue: suggestion %s", accepted ? "accepted" : "not accepted");
    done(accepted);
}

// The end for a chain that cannot go on although the network may be fine. Unlike
// netWorkNotReachable() it cancels nothing, so images and archives under way continue.
void TalvoPostUtils::chainFailed(const char* why) {
    NSLog("catalogue: request chain ended: %s", why);
    finishSuggestion(false);
    if (m_page) m_page->networkNotReachable();
}

// Called at the start of a step. A false result means the loss has already been reported to the
// page and to a waiting suggestion, so the caller just returns.
bool TalvoPostUtils::guard() {
    if (!m_bNetworkNotReachable) return true;
    netWorkNotReachable();
    return false;
}

// Queues one catalogue request and sorts its failures. what is captured as a pointer, not copied,
// so it must outlive the request; the callers pass string literals.
void TalvoPostUtils::send(const char* what, const sdk::HTTPRequest& request, Success success, BadResponse bad) {
    httpManager().enqueue(
        request,
        [what, success](const sdk::HTTPResponse& r) {
            sdk::traceLog("%s reply: %" PRIu64 " bytes", what, static_cast<uint64_t>(r.body.size()));
            sdk::traceLog("----------------------------------------------");
            success(r);
        },
        [this, what, bad](const sdk::HTTPError& e) {
            sdk::traceLog("---------------------------------------------- post failure");
            // The request's failure is a step: what a person reads is what
            // follows from it (the network that cannot be reached, the
            // chain that ended), said once.
            sdk::traceLog("Error: %s %s", what, errorText(e).c_str());
            sdk::traceLog("Error code : %ld", static_cast<long>(e.code));
            if (e.code == sdk::URLErrorCancelled) {
                // Nothing more comes for a suggestion whose request went.
                finishSuggestion(false);
                return;
            }
            // A bad response goes to the caller's handler, which may try another server or
            // session. With a null handler, as for register and login, it is treated like any
            // other failure: as a network that cannot be reached.
            if (e.code == sdk::URLErrorBadServerResponse && bad)
                bad();
            else
                netWorkNotReachable();
        });
}

// When no request can be built there is nothing to queue and neither callback will run, so the
// chain is ended here.
void TalvoPostUtils::sendBody(const char* what, const std::string& body, Success success, BadResponse bad) {
    std::optional<sdk::HTTPRequest> request = postURLRequestWithHttpBody(body);
    if (!request) {
        chainFailed("no catalogue server address left");
        return;
    }
    send(what, *request, std::move(success), std::move(bad));
}

// Builds the POST for the server at m_serverURLIndex, or gives nothing when there is no server
// list, the index has run off its end or the client text setting is missing.
std::optional<sdk::HTTPRequest> TalvoPostUtils::postURLRequestWithHttpBody(const std::string& body) {
    if (!m_serverURLs) {
        NSLog("serverURLs is nil");
        return std::nullopt;
    }
    // This is what stops the walk through the servers. With two addresses, failures at 0 and 1
    // raise the index to 2; that is not below 2, so it returns to 0 for the next attempt and the
    // empty result ends this chain.
    if (m_serverURLIndex < 0 || static_cast<size_t>(m_serverURLIndex) >= m_serverURLs->size()) {
        m_serverURLIndex = 0;
        NSLog("serverURLIndex too big");
        return std::nullopt;
    }
    std::string clientText;
    if (!require(kClientText, &clientText)) return std::nullopt;
    const std::string& base = (*m_serverURLs)[static_cast<size_t>(m_serverURLIndex)];
    using catalogue_urls::percentEncode;
    sdk::HTTPRequest r;
    // The values taken from the device, the session and the version are percent-encoded, so a
    // space or an ampersand in a device name cannot break the query apart.
    r.url = base + "?v=4&st=" + dailyToken(clientText) + "&version=" + percentEncode(AppVersion) +
            "&sid=" + percentEncode(m_sid) + "&c=p&product=ios-" + percentEncode(AppVersion) +
            "-qop&device=" + percentEncode(TalvoSystemInfo::deviceModel()) +
            "&timezone=" + percentEncode(TalvoSystemInfo::timeZone()) +
            "&language=" + percentEncode(TalvoSystemInfo::language());
    // The address carries the token, the session and the device: only the
    // server's place in the list is logged.
    sdk::traceLog("httpURL catalogue server %" PRId64, m_serverURLIndex);
    r.method = "POST";
    r.headers = {{"User-Agent", httpUserAgent}, {"Content-Type", "text/html"}, {"platform", "ios"}};
    r.body = body;
    r.timeoutSeconds = seconds(kRequestTimeout);
    r.maxBytes = number(kReplyMaxBytes);
    return r;
}

void TalvoPostUtils::getForServerURL() { discover(true); }

void TalvoPostUtils::getForDownloadURL() { discover(false); }

// Asks the numbered discovery hosts for a list, the servers' or the downloads'. Each list has its
// own index, and the index stays where a host answered, so a later search begins there. Failure to
// get the server list ends the chain, while a missing download list is only logged, as images can
// still come from the staging address.
void TalvoPostUtils::discover(bool servers) {
    if (!guard()) return;
    int32_t& index = servers ? m_serverGetIndex : m_downloadGetIndex;
    const char* what = servers ? "server-list" : "download-list";
    // Host 4 is the last one asked: a bad response from it raises the index to 5, which ends this
    // search and sets the next one to begin at 1.
    if (index >= 5) {
        index = 1;
        if (servers)
            chainFailed("no discovery host answered");
        else
            NSLog("catalogue: no download list host answered");
        return;
    }
    std::string pattern;
    if (!require(kDiscoveryHost, &pattern)) {
        if (servers) chainFailed("no discovery host");
        return;
    }
    std::string host = pattern;
    // The three characters of {n} give way to the index: "list{n}.example" with index 2 becomes
    // "list2.example". A setting without {n} is used as it is, so each try then goes to the same
    // host.
    size_t at = host.find("{n}");
    if (at != std::string::npos) host.replace(at, 3, std::to_string(index));
    sdk::HTTPRequest r;
    r.url = "http://" + host + (servers ? "/front/server/" : "/front/download/") + "?id=" +
            catalogue_urls::percentEncode(UIDevice::currentDevice()->identifierForVendor()) +
            "&sv=" + catalogue_urls::percentEncode(AppVersion) + "&v=4&p=i";
    // Checked after the host has been put in, because the setting is free text and could turn the
    // address into something other than a plain host with a path.
    if (!catalogue_urls::isAcceptableBaseURL(r.url)) {
        NSLog("catalogue: the discovery host setting is not a host name");
        if (servers) chainFailed("no discovery host");
        return;
    }
    r.timeoutSeconds = seconds(kRequestTimeout);
    r.maxBytes = number(kReplyMaxBytes);
    sdk::traceLog("httpURL %s host %d", what, index);
    sdk::traceLog("timeout %f", r.timeoutSeconds);
    send(
        what, r,
        [this, servers](const sdk::HTTPResponse& reply) {
            std::vector<std::string> urls =
                acceptableURLs(TalvoXMLReader::getURLsFromXMLData(reply.body), servers ? "server" : "download");
            // The download list is a side branch: it is kept even when empty, which imageBase()
            // and the archive download test for, and nothing in the chain waits for it.
            if (!servers) {
                m_downloadURLs = urls;
                return;
            }
            if (urls.empty()) {
                chainFailed("the server list is empty");
                return;
            }
            // The list must be stored before postForSid(), which takes its server address from it.
            // The download list is requested alongside, so the session may well be open before
            // that list arrives.
            m_serverURLs = urls;
            getForDownloadURL();
            postForSid();
        },
        [this, servers] {
            int32_t& next = servers ? m_serverGetIndex : m_downloadGetIndex;
            ++next;
            discover(servers);
        });
}

// Opens a session with the current server. Both a bad response and a reply without a session or
// domain move on to the next server and try again, until postURLRequestWithHttpBody() finds the
// list used up and the chain ends.
void TalvoPostUtils::postForSid() {
    if (!guard()) return;
    TalvoXMLWriter* writer = TalvoXMLWriter::sharedInstance();
    writer->cleanStatus();
    sendBody(
        "session", writer->httpBodyForSid(),
        [this](const sdk::HTTPResponse& reply) {
            TalvoXMLWriter* writer = TalvoXMLWriter::sharedInstance();
            std::optional<std::string> sid = TalvoXMLReader::getSidFromXMLData(reply.body);
            NSDictionary domain = TalvoXMLReader::getDomainFromXMLData(reply.body);
            if (!sid || sid->empty() || domain.empty()) {
                // Nothing to open a session with: as a bad response.
                NSLog("catalogue: a session reply without a session");
                ++m_serverURLIndex;
                postForSid();
                return;
            }
            // The writer needs these values for the bodies that follow, while m_sid is this
            // object's own copy for the address. They must be in place before the next step builds
            // its request.
            writer->setSid(*sid);
            writer->setSubDomain(domain["subDomain"].stringValue());
            writer->setDomain(domain["domain"].stringValue());
            writer->setIqID(TalvoUtils::makeIqID());
            m_sid = *sid;
            // StringNil as the stored user id means this device has no account yet, so one is
            // registered first; postForUid() then goes on to the login itself.
            if (TalvoUtils::sharedPreferences()->stringForKey(UserDefaultKeyUserID) == StringNil)
                postForUid();
            else
                postForLogin();
        },
        [this] {
            ++m_serverURLIndex;
            postForSid();
        });
}

void TalvoPostUtils::postForUid() {
    if (!guard()) return;
    sendBody(
        "register", TalvoXMLWriter::sharedInstance()->httpBodyForUid(),
        [this](const sdk::HTTPResponse& reply) {
            NSDictionary account = TalvoXMLReader::getUidAndPasswordFromXMLData(reply.body);
            auto uid = account.find(UserDefaultKeyUserID);
            if (uid == account.end() || !account.count(UserDefaultKeyPasswd) ||
                uid->second.stringValue().empty() || uid->second.stringValue() == StringNil) {
                // An account without its password could never log in.
                chainFailed("the register reply holds no account");
                return;
            }
            // The login reads the account back from the preferences and the password store, so it
            // has to be saved before postForLogin() is called.
            TalvoUtils::setUidAndPasswd(account);
            postForLogin();
        },
        nullptr);
}

void TalvoPostUtils::postForLogin() {
    if (!guard()) return;
    TalvoXMLWriter* writer = TalvoXMLWriter::sharedInstance();
    writer->setUid(TalvoUtils::sharedPreferences()->stringForKey(UserDefaultKeyUserID));
    writer->setPasswd(TalvoUtils::accountPassword());
    std::string body = writer->httpBodyForLogin();
    // The writer keeps the account only while the body is made.
    writer->setPasswd("");
    sendBody(
        "login", body,
        [this](const sdk::HTTPResponse& reply) {
            // A refused login ends the chain and does not go to restartSession(), so the same
            // account is not sent again and again.
            if (!TalvoXMLReader::isResultReply(reply.body)) {
                chainFailed("the login was refused");
                return;
            }
            // Resumes the request that began the chain. Its arguments are still in the m_post
            // members, so its body is built anew with the session just opened.
            switch (m_postFrom) {
            case 0: startTypes(); break;
            case 1: startItems(); break;
            case 2: startSuggestion(); break;
            default: break;
            }
        },
        nullptr);
}

// Counts the new sessions opened for one request. With a limit of 2, the first and second refusals
// each open a session and the third ends the chain; without the count a server that keeps refusing
// would keep the chain going round for ever.
void TalvoPostUtils::restartSession() {
    int limit = static_cast<int>(number(kSessionRetries));
    if (++m_sessionRestarts > limit) {
        chainFailed("the server kept refusing the request");
        return;
    }
    postForSid();
}

// The public entry clears the restart count and startTypes() does not, because the login also
// comes back through startTypes(). Clearing it there would undo the limit in restartSession(). The
// items and suggestion entries are split in the same way.
void TalvoPostUtils::postForWallpaperTypes() {
    m_sessionRestarts = 0;
    m_postFrom = 0;
    startTypes();
}

void TalvoPostUtils::postForWallpaperItemsByTypeTag(const std::string& typeTag, const std::string& timestamp) {
    m_sessionRestarts = 0;
    m_postFrom = 1;
    m_postTypeTag = typeTag;
    m_postTimestamp = timestamp;
    startItems();
}

void TalvoPostUtils::postForSuggestion(const std::string& suggestion, SuggestionCompletion done) {
    // There is room for one waiting callback, so the older one is answered with false before the
    // new one takes its place.
    if (m_suggestionDone) {
        NSLog("catalogue: a newer suggestion replaces the one still on its way");
        finishSuggestion(false);
    }
    m_suggestionDone = std::move(done);
    m_sessionRestarts = 0;
    m_postFrom = 2;
    m_postSuggestion = suggestion;
    startSuggestion();
}

void TalvoPostUtils::startTypes() {
    if (!guard()) return;
    m_postFrom = 0;
    // Without a server list the request is not sent now: discovery, session and login run first,
    // and the login calls this method again by way of m_postFrom.
    if (!m_serverURLs) {
        getForServerURL();
        return;
    }
    sendBody(
        "categories", TalvoXMLWriter::sharedInstance()->httpBodyForWallpaperTypes(),
        [this](const sdk::HTTPResponse& reply) {
            // Tested before the reply is parsed for categories, as a refusal of the request id
            // calls for a new session and holds nothing to store.
            if (TalvoXMLReader::isBadRequestIdReply(reply.body)) {
                restartSession();
                return;
            }
            TalvoCoreData::insertWallpaperTypes(TalvoXMLReader::getWallpaperTypesFromXMLData(reply.body));
            if (m_page) m_page->typesDownloadFinish();
        },
        [this] { restartSession(); });
}

void TalvoPostUtils::startItems() {
    if (!guard()) return;
    m_postFrom = 1;
    if (!m_serverURLs) {
        getForServerURL();
        return;
    }
    // The reply is stored under the tag it was asked for. A later call may change m_postTypeTag
    // while this request is on its way, and the callback would then file the items in the wrong
    // category.
    std::string tag = m_postTypeTag;
    sendBody(
        "items", TalvoXMLWriter::sharedInstance()->httpBodyForWallpaperItemWithTypeTag(tag, m_postTimestamp),
        [this, tag](const sdk::HTTPResponse& reply) {
            sdk::traceLog("postForWallpaperItemsByTypeTag %s", tag.c_str());
            if (TalvoXMLReader::isBadRequestIdReply(reply.body)) {
                restartSession();
                return;
            }
            std::optional<NSDictionary> result = TalvoXMLReader::getWallpaperItemsFromXMLData(reply.body);
            if (!result) {
                chainFailed("the item reply holds no list");
                return;
            }
            auto time = result->find(dXMLKeyWallpaperTypeTimestamp);
            // A reply without a timestamp passes nullopt, which leaves the stored one as it was;
            // an empty string would count as a value.
            TalvoCoreData::updateWallpaperTypeTimestamp(
                time == result->end() ? std::nullopt : std::optional<std::string>(time->second.stringValue()), tag);
            const NSArray* items = (*result)[dXMLKeyWallpaperItemsArray].arrayValue();
            // A list that is missing or not an array is stored as an empty batch, and the page is
            // still told that the download has finished.
            TalvoCoreData::insertWallpaperItemsWithListArray(items ? *items : NSArray(), tag);
            if (m_page) m_page->itemsDownloadFinish();
        },
        [this] { restartSession(); });
}

void TalvoPostUtils::startSuggestion() {
    if (!guard()) return;
    m_postFrom = 2;
    if (!m_serverURLs) {
        getForServerURL();
        return;
    }
    sendBody(
        "feedback", TalvoXMLWriter::sharedInstance()->httpBodyForFeedBackWithSuggestion(m_postSuggestion),
        [this](const sdk::HTTPResponse& reply) {
            sdk::traceLog("postForSuggestion %" PRIu64 " bytes", static_cast<uint64_t>(reply.body.size()));
            if (TalvoXMLReader::isBadRequestIdReply(reply.body)) {
                restartSession();
                return;
            }
            // The suggestion counts as accepted only when the reply is a result; any other reply
            // reaches the page as false.
            finishSuggestion(TalvoXMLReader::isResultReply(reply.body));
        },
        [this] { restartSession(); });
}

// The download address at index, or the staging address when the network is reported lost, the
// list is missing or empty, or index lies outside it. Only the staging address gets a slash added,
// so the list's own entries must already end in one to be joined to a relative path. An empty
// result means that no address is available.
std::string TalvoPostUtils::imageBase(int index) const {
    if (!m_bNetworkNotReachable && m_downloadURLs && !m_downloadURLs->empty() && index >= 0 &&
        static_cast<size_t>(index) < m_downloadURLs->size())
        return (*m_downloadURLs)[static_cast<size_t>(index)];
    std::string staging = baseURLStage();
    return staging.empty() ? "" : staging + "/";
}

std::string TalvoPostUtils::baseURLStage() { return value(kStagingURL); }

void TalvoPostUtils::downloadImageForImageView(const std::shared_ptr<ImageTarget>& view,
                                               const std::string& localpath, const std::string& placeholder) {
    sdk::traceLog("----------- downloadImageForImageView begin");
    if (!isImagePath(localpath)) return;
    // Without a view the first address is used and the download still goes ahead, which puts the
    // image in the cache.
    int index = view ? view->urlIndex() : 0;
    // With two addresses, an index of 2 means both have been tried. The check keeps imageBase()
    // from falling back to staging in that case; with no list at all it is skipped and staging is
    // used.
    if (m_downloadURLs && !m_downloadURLs->empty() && index >= static_cast<int>(m_downloadURLs->size())) {
        NSLog("error : urls have all been tried");
        return;
    }
    std::string base = imageBase(index);
    if (base.empty()) {
        NSLog("catalogue: setting %s is missing", kStagingURL);
        return;
    }
    sdk::traceLog("imageURLString %s", localpath.c_str());
    // The placeholder goes in before the download is queued, so the image's bytes replace it and
    // not the other way round.
    if (view) view->setImageData(placeholder);
    // Only a weak reference goes into the callback, so a slow download does not keep a view alive
    // after its page has let it go.
    std::weak_ptr<ImageTarget> weak = view;
    m_images->downloadImageWithURL(base + localpath, [this, weak](const std::string& bytes, int error) {
        // A timeout also stops the catalogue's own requests, whereas other errors just leave the
        // placeholder showing.
        if (error == sdk::URLErrorTimedOut) imageTimedOut();
        if (bytes.empty()) return;
        if (auto target = weak.lock()) target->setImageData(bytes);
    });
    sdk::traceLog("----------- downloadImageForImageView end");
}

// Fetches an image ahead of its use: the bytes are dropped here and stay in the image cache, where
// a later downloadImageForImageView() finds them.
void TalvoPostUtils::downloadImageForLocalpath(const std::string& localpath) {
    sdk::traceLog("----------- downloadImageForLocalpath begin");
    if (!isImagePath(localpath)) return;
    std::string base = imageBase(0);
    if (base.empty()) return;
    sdk::traceLog("imageURLString %s", localpath.c_str());
    m_images->downloadImageWithURL(base + localpath, [this](const std::string&, int error) {
        if (error == sdk::URLErrorTimedOut) imageTimedOut();
    });
    sdk::traceLog("----------- downloadImageForLocalPath end");
}

void TalvoPostUtils::downloadZipFileWithLocalPath(const std::string& localpath, const std::string& itemID,
                                                  const std::string& typeTag) {
    // Archives have no staging fallback: without a download list nothing is fetched.
    if (m_bNetworkNotReachable || !m_downloadURLs || m_downloadURLs->empty()) return;
    if (!catalogue_urls::isAcceptableRelativePath(localpath)) {
        NSLog("download zip refused: the archive path is not a catalogue path");
        return;
    }
    // The archive's file is named by its id: digits only.
    std::string name = localpath.substr(localpath.rfind('/') + 1);
    std::string id = name.substr(0, name.rfind('.'));
    if (!TalvoUtils::isWallpaperID(id) || !TalvoUtils::isWallpaperID(itemID)) {
        NSLog("download zip refused: the archive is not named by a wallpaper id");
        return;
    }
    sdk::traceLog("--- downzipURL %s", localpath.c_str());
    std::string target = TalvoUtils::pathForZipFiles() + "/" + id;
    // Written beside the target and renamed over it once whole, so an
    // interrupted download never leaves a part of an archive under its name.
    std::string partial = target + ".part" + std::to_string(++m_downloadCounter);
    sdk::HTTPRequest r;
    r.url = (*m_downloadURLs)[0] + localpath;
    r.outputPath = partial;
    r.timeoutSeconds = seconds(kDownloadTimeout);
    r.maxBytes = number(kDownloadMaxBytes);
    // A client apart from the catalogue's, so that imageTimedOut() can cancel the catalogue
    // requests without stopping an archive.
    if (!m_downloads) m_downloads.reset(new sdk::HTTPClient(2));
    m_downloads->enqueue(
        r,
        [this, target, partial, id, itemID, typeTag](const sdk::HTTPResponse&) {
            sdk::traceLog("download zip success");
            if (std::rename(partial.c_str(), target.c_str()) != 0) {
                std::remove(partial.c_str());
                NSLog("download zip: the archive could not be put in place");
                if (m_page) m_page->zipFileDownloaded(itemID, typeTag, false);
                return;
            }
            // A downloaded package may not replace the shared scripts, the
            // archives or any other package's files: such an entry refuses
            // the whole archive (UnzipLimits::ownerId).
            UnzipLimits limits = UnzipLimits::fromSettings();
            limits.ownerId = id;
            bool unpacked = TalvoZipUtils::unzipFileToPath(target, TalvoUtils::pathForUnzipTo(), limits);
            // The item is marked as downloaded only once its files are unpacked, since
            // wallpaperZipHasDownloaded() answers for the package and not for the archive. The
            // page hears the outcome either way, after the store has been updated.
            if (unpacked) TalvoCoreData::updateWallpaperItemWithZipDownloaded(true, itemID, typeTag);
            if (m_page) m_page->zipFileDownloaded(itemID, typeTag, unpacked);
        },
        [partial](const sdk::HTTPError& e) {
            // Removes what was written so far; the partial names differ from one download to the
            // next, so leftovers would not be overwritten by a later try.
            std::remove(partial.c_str());
            NSLog("download zip failed: %s", errorText(e).c_str());
        },
        [](size_t chunk, uint64_t soFar, int64_t expected) {
            sdk::traceLog("--- bytesRead %lu, %lld, %lld", static_cast<unsigned long>(chunk),
                          static_cast<long long>(soFar), static_cast<long long>(expected));
        });
}

}  // namespace talvopapers
