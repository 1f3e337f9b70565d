#ifndef TALVO_CATALOGUE_TALVOIMAGECACHE_H
#define TALVO_CATALOGUE_TALVOIMAGECACHE_H

#include <functional>
#include <memory>
#include <string>

namespace sdk {
class HTTPClient;
struct HTTPError;
}

namespace talvopapers {

// The image download cache: image bytes on disk under
// <device root>/Library/Caches/TalvoImages, one file per key named by
// the key's SHA-256, fetched on a queue of its own when missing.
class TalvoImageCache {
public:
    using Completion = std::function<void(const std::string& bytes, int errorCode)>;

    TalvoImageCache();
    ~TalvoImageCache();

    // The key of an image address: from the second character of its
    // first "wallpaper" to the end, so one file fetched from different
    // servers has one entry; an address without "wallpaper" is its own key.
    static std::string cacheKeyForURL(const std::string& url);
    std::string folder() const;
    std::string pathForKey(const std::string& key) const;
    // The cached bytes, or "" when there are none.
    std::string imageForKey(const std::string& key) const;
    // Calls completion on the main run loop with the bytes (from the
    // cache at once when present) or "" and the error code.
    void downloadImageWithURL(const std::string& url, Completion completion);
    void cancelAll();
    sdk::HTTPClient& client();

private:
    std::unique_ptr<sdk::HTTPClient> m_client;
};

}  // namespace talvopapers

#endif
