#ifndef TALVO_CATALOGUE_TALVOXMLREADER_H
#define TALVO_CATALOGUE_TALVOXMLREADER_H

#include "Foundation/NSValue.h"

#include <optional>
#include <string>
#include <vector>

namespace talvopapers {

// Turns the catalogue server's reply bytes into plain values; no state.
// Data that is not XML gives the empty results the protocol expects.
class TalvoXMLReader {
public:
    static std::optional<std::string> getSidFromXMLData(const std::string& data);
    // "domain" and "subDomain" (the text after the first "."; a domain
    // without a "." is its own subdomain); empty without a domain.
    static NSDictionary getDomainFromXMLData(const std::string& data);
    static std::vector<std::string> getURLsFromXMLData(const std::string& data);
    // "userID" and "passwd"; empty without a user id, "userID" alone
    // without a password.
    static NSDictionary getUidAndPasswordFromXMLData(const std::string& data);
    static NSArray getWallpaperTypesFromXMLData(const std::string& data);
    // "time" (absent when the list element has none) and "itemsArray";
    // nothing when the reply has no list element.
    static std::optional<NSDictionary> getWallpaperItemsFromXMLData(const std::string& data);

    // Whether the reply's stanza carries the error "bad-request-id"
    // (body / iq / error / bad-request-id); the words elsewhere in a
    // reply, in a description or a name, do not count.
    static bool isBadRequestIdReply(const std::string& data);
    // Whether the reply's stanza is a result (body / iq type="result").
    static bool isResultReply(const std::string& data);
};

}  // namespace talvopapers

#endif
