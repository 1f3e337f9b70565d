/*
 * Looks an image up on disk under a key cut from its address and, when it is missing, fetches it
 * over HTTP and stores the bytes for next time. Both routes end in the same completion call, so a
 * caller need not know which one was taken.
 */
#include "TalvoImageCache.h"

#include "CatalogueSettings.h"
#include "TalvoUtils.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKPaths.h"
#include "HTTPClient/SDKHTTPClient.h"

namespace talvopapers {

TalvoImageCache::TalvoImageCache() : m_client(new sdk::HTTPClient(2)) {}

TalvoImageCache::~TalvoImageCache() = default;

sdk::HTTPClient& TalvoImageCache::client() { return *m_client; }

std::string TalvoImageCache::cacheKeyForURL(const std::string& url) {
    size_t at = url.find("wallpaper");
    return at == std::string::npos ? url : url.substr(at + 1);
}

std::string TalvoImageCache::folder() const { return sdk::deviceRoot() + "/Library/Caches/TalvoImages"; }

std::string TalvoImageCache::pathForKey(const std::string& key) const {
    return folder() + "/" + TalvoUtils::sha256Hex(key);
}

// The read is bounded by kReplyMaxBytes, the same limit a download has. A failed read gives "",
// which downloadImageWithURL() takes as not cached and answers with a new fetch.
std::string TalvoImageCache::imageForKey(const std::string& key) const {
    std::vector<uint8_t> bytes;
    if (!sdk::readWholeFile(pathForKey(key), bytes, catalogue_settings::number(catalogue_settings::kReplyMaxBytes)))
        return "";
    return std::string(bytes.begin(), bytes.end());
}

void TalvoImageCache::downloadImageWithURL(const std::string& url, Completion completion) {
    std::string key = cacheKeyForURL(url);
    std::string cached = imageForKey(key);
    if (!cached.empty()) {
        // A cache hit is posted to the run loop too, so completion does not run before this call
        // has returned.
        NSRunLoop::mainRunLoop()->performBlock([completion, cached] { completion(cached, 0); });
        return;
    }
    sdk::HTTPRequest request;
    request.url = url;
    request.timeoutSeconds = catalogue_settings::seconds(catalogue_settings::kRequestTimeout);
    request.maxBytes = catalogue_settings::number(catalogue_settings::kReplyMaxBytes);
    std::string path = pathForKey(key);
    std::string dir = folder();
    m_client->enqueue(
        request,
        [completion, path, dir](const sdk::HTTPResponse& r) {
            // The folder must exist before the file is written. The write's result is not
            // consulted: the caller gets the bytes even when they could not be stored.
            sdk::createDirectories(dir, 0700);
            sdk::writeFileAtomically(path, r.body);
            completion(r.body, 0);
        },
        [completion](const sdk::HTTPError& e) { completion("", e.code); });
}

void TalvoImageCache::cancelAll() { m_client->cancelAllOperations(); }

}  // namespace talvopapers
