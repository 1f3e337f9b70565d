#ifndef TALVO_CATALOGUE_TALVOPOSTUTILS_H
#define TALVO_CATALOGUE_TALVOPOSTUTILS_H

#include "HTTPClient/SDKReachability.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {
class HTTPClient;
struct HTTPRequest;
struct HTTPResponse;
struct HTTPError;
}

namespace talvopapers {

class TalvoImageCache;

// What the thumbnail grid page hears from the session and the downloads.
class ThumbnailPage {
public:
    virtual ~ThumbnailPage() = default;
    virtual void typesDownloadFinish() {}
    virtual void itemsDownloadFinish() {}
    // Network loss, or a request chain that ended without a result.
    virtual void networkNotReachable() {}
    // A package download finished; unpacked says whether its archive
    // unpacked (only then is the item recorded as downloaded).
    virtual void zipFileDownloaded(const std::string& itemID, const std::string& typeTag, bool unpacked) {}
};

// An image view of the grid or detail page.
class ImageTarget {
public:
    virtual ~ImageTarget() = default;
    // The index of the download address to use.
    virtual int urlIndex() const { return 0; }
    virtual void setImageData(const std::string& bytes) = 0;
};

// The application's one connection to the catalogue server: discovery of
// the server and download lists, session, register, login, the requests
// of the pages with their recovery paths, reachability, and the image and
// package downloads. Everything runs on the main thread; the HTTP work on
// the clients' queues, whose callbacks come back on the main run loop.
class TalvoPostUtils {
public:
    static TalvoPostUtils* sharedInstance();
    // Ends the shared session (its requests are cancelled); the next
    // sharedInstance() starts a new one. Tests and a relaunch in one
    // process use it.
    static void resetSharedInstance();
    TalvoPostUtils();
    ~TalvoPostUtils();
    TalvoPostUtils(const TalvoPostUtils&) = delete;
    TalvoPostUtils& operator=(const TalvoPostUtils&) = delete;

    void setGridPage(ThumbnailPage* page) { m_page = page; }

    // Requests of the pages.
    void postForWallpaperTypes();
    void postForWallpaperItemsByTypeTag(const std::string& typeTag, const std::string& timestamp);
    // done (when given) hears once whether the server accepted the
    // suggestion: true for a result reply; false when the chain failed,
    // the network went, the request was cancelled or the reply was not a
    // result. A newer suggestion ends an older one's wait with false.
    using SuggestionCompletion = std::function<void(bool accepted)>;
    void postForSuggestion(const std::string& suggestion, SuggestionCompletion done = nullptr);
    void startNetworkMonitor();
    bool isNetworkNotReachable() const { return m_bNetworkNotReachable; }

    // Steps of the chain.
    void getForServerURL();
    void getForDownloadURL();
    void postForSid();
    void postForUid();
    void postForLogin();
    std::optional<sdk::HTTPRequest> postURLRequestWithHttpBody(const std::string& body);
    void netWorkStatusChange(sdk::Reachability::Status status);
    void netWorkNotReachable();

    // Downloads.
    void downloadImageForImageView(const std::shared_ptr<ImageTarget>& view, const std::string& localpath,
                                   const std::string& placeholder);
    void downloadImageForLocalpath(const std::string& localpath);
    // Downloads the package archive at localpath for the item (id and
    // category tag), unpacks it into the packages root and tells the page.
    void downloadZipFileWithLocalPath(const std::string& localpath, const std::string& itemID,
                                      const std::string& typeTag);

    // The staging server's base address (scheme and host, from the
    // settings file): the fallback base of image addresses.
    static std::string baseURLStage();
    // What the pending page requests carry across a session restart.
    const std::string& postTypeTag() const { return m_postTypeTag; }
    const std::string& postTimestamp() const { return m_postTimestamp; }
    const std::string& postSuggestion() const { return m_postSuggestion; }

    // The daily client token: MD5 of the client text and the local date.
    static std::string dailyToken(const std::string& clientText);

    const std::optional<std::vector<std::string>>& serverURLs() const { return m_serverURLs; }
    const std::optional<std::vector<std::string>>& downloadURLs() const { return m_downloadURLs; }
    int64_t serverURLIndex() const { return m_serverURLIndex; }
    int32_t serverGetIndex() const { return m_serverGetIndex; }
    int32_t downloadGetIndex() const { return m_downloadGetIndex; }
    const std::string& sid() const { return m_sid; }
    uint64_t postFrom() const { return m_postFrom; }
    // HTTP operations queued or running (catalogue, images, packages).
    size_t operationCount() const;
    sdk::HTTPClient& httpManager();
    TalvoImageCache& imageManager();

private:
    using Success = std::function<void(const sdk::HTTPResponse&)>;
    using BadResponse = std::function<void()>;
    bool guard();
    void send(const char* what, const sdk::HTTPRequest& request, Success success, BadResponse bad);
    void sendBody(const char* what, const std::string& body, Success success, BadResponse bad);
    void discover(bool servers);
    void chainFailed(const char* why);
    void restartSession();
    void imageTimedOut();
    void startTypes();
    void startItems();
    void startSuggestion();
    void finishSuggestion(bool accepted);
    std::string imageBase(int index) const;

    ThumbnailPage* m_page = nullptr;
    std::unique_ptr<sdk::HTTPClient> m_http;
    std::unique_ptr<sdk::HTTPClient> m_downloads;
    std::unique_ptr<TalvoImageCache> m_images;
    std::optional<std::vector<std::string>> m_serverURLs;
    std::optional<std::vector<std::string>> m_downloadURLs;
    int64_t m_serverURLIndex = 0;
    int32_t m_serverGetIndex = 1;
    int32_t m_downloadGetIndex = 1;
    std::string m_sid;
    uint64_t m_postFrom = 0;
    std::string m_postTypeTag, m_postTimestamp, m_postSuggestion;
    SuggestionCompletion m_suggestionDone;
    bool m_bNetworkNotReachable = false;
    int m_sessionRestarts = 0;
    uint64_t m_downloadCounter = 0;
};

}  // namespace talvopapers

#endif
