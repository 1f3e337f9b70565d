/*
 * Looks up the catalogue's settings by key and screens addresses and relative paths before they
 * are used. The lookups keep no copy: each call asks the shared sdk::Settings again. The checks
 * and the encoder depend on their argument alone, so they can run in any order. A text that breaks
 * a rule is refused whole, never repaired.
 */
#include "CatalogueSettings.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"

namespace talvopapers {
namespace catalogue_settings {

const char* const kClientText = "catalogue.client_text";
const char* const kDiscoveryHost = "catalogue.discovery_host";
const char* const kSessionHost = "catalogue.session_host";
const char* const kServiceDomain = "catalogue.service_domain";
const char* const kVendorHost = "catalogue.vendor_host";
const char* const kStagingURL = "catalogue.staging_url";
const char* const kRequestTimeout = "catalogue.request_timeout";
const char* const kDownloadTimeout = "catalogue.download_timeout";
const char* const kMessageTimeout = "catalogue.message_timeout";
const char* const kReplyMaxBytes = "catalogue.reply_max_bytes";
const char* const kDownloadMaxBytes = "catalogue.download_max_bytes";
const char* const kSessionRetries = "catalogue.session_retries";

// An empty value counts as missing. On failure *out keeps what it held, so callers must go by the
// result.
bool require(const char* key, std::string* out) {
    std::string v = sdk::Settings::shared().stringForKey(key);
    if (v.empty()) {
        NSLog("catalogue: setting %s is missing", key);
        return false;
    }
    *out = v;
    return true;
}

std::string value(const char* key, const std::string& fallback) {
    return sdk::Settings::shared().stringForKey(key, fallback);
}

uint64_t number(const char* key) { return sdk::Settings::shared().wholeNumberForKey(key); }

double seconds(const char* key) { return sdk::Settings::shared().positiveNumberForKey(key); }

}  // namespace catalogue_settings

namespace catalogue_urls {

static bool hasControlOrBlank(const std::string& s) {
    // The bytes are taken as unsigned; as signed ones, UTF-8 bytes above 0x7f could be negative
    // and pass for control characters.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

bool isAcceptableBaseURL(const std::string& url) {
    if (url.empty() || url.size() > 2048 || hasControlOrBlank(url) || url.find('\\') != std::string::npos)
        return false;
    size_t hostStart;
    // The comparison is case-sensitive, so a scheme in capitals is refused.
    if (url.compare(0, 7, "http://") == 0)
        hostStart = 7;
    else if (url.compare(0, 8, "https://") == 0)
        hostStart = 8;
    else
        return false;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    return true;
}

bool isAcceptableRelativePath(const std::string& path) {
    if (path.empty() || path.size() > 1024 || path[0] == '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '@') return false;
    // Two dots are refused anywhere, so a name such as "a..b" fails too.
    if (path.find("..") != std::string::npos) return false;
    // A scheme ("x:" before any "/") would make the path an address of its own.
    size_t colon = path.find(':');
    // "a:b/c" is refused, its colon (1) being before the slash (3); "a/b:c" passes.
    size_t slash = path.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return false;
    if (path.compare(0, 2, "//") == 0) return false;
    return true;
}

std::string percentEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Each byte is encoded by itself: a blank (0x20) gives "%20", and a two-byte UTF-8
            // character gives two such groups.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace catalogue_urls
}  // namespace talvopapers
