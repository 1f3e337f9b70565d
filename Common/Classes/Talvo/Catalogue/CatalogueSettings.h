#ifndef TALVO_CATALOGUE_CATALOGUESETTINGS_H
#define TALVO_CATALOGUE_CATALOGUESETTINGS_H

#include <cstdint>
#include <string>

namespace talvopapers {

// The catalogue's hosts, client text and limits come from the settings
// file (sdk::Settings), never from code; their values are never logged.
// A missing host or client text is logged by name and the request that
// needs it is not sent.
namespace catalogue_settings {

// Looks a required key up; logs "catalogue: setting KEY is missing" once
// per call when absent.
bool require(const char* key, std::string* value);
std::string value(const char* key, const std::string& fallback = "");
// A number key's value in the range the settings table gives it, or the
// table's default (Settings::wholeNumberForKey / positiveNumberForKey).
uint64_t number(const char* key);
double seconds(const char* key);

// Keys.
extern const char* const kClientText;        // 16-character client identification text
extern const char* const kDiscoveryHost;     // "host[:port]" with "{n}" for the host number 1 to 4
extern const char* const kSessionHost;       // the session stanza's address
extern const char* const kServiceDomain;     // the template address of the stanzas
extern const char* const kVendorHost;        // host of the vendor query namespaces
extern const char* const kStagingURL;        // the staging server (scheme and host)
extern const char* const kRequestTimeout;    // seconds
extern const char* const kDownloadTimeout;   // seconds
extern const char* const kMessageTimeout;    // seconds; without it, sdk::package::changeReplySeconds
extern const char* const kReplyMaxBytes;     // bytes
extern const char* const kDownloadMaxBytes;  // bytes
extern const char* const kSessionRetries;    // session restarts for one request

}  // namespace catalogue_settings

// Server-given addresses and paths.
namespace catalogue_urls {
// An absolute http or https address without user information, at most
// 2048 bytes, no blanks or control characters.
bool isAcceptableBaseURL(const std::string& url);
// A relative path of the catalogue: no scheme, no "@", no leading "/",
// no "..", no backslash, no control characters, at most 1024 bytes.
bool isAcceptableRelativePath(const std::string& path);
// Percent-encodes everything but unreserved characters.
std::string percentEncode(const std::string& value);
}  // namespace catalogue_urls

}  // namespace talvopapers

#endif
