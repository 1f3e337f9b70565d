/*
 * Turns the catalogue server's XML replies into plain values, dictionaries and arrays. Each method
 * parses the text afresh and keeps nothing between calls. Session values are read from attributes
 * of the root, while account, type and item data are found by position, a fixed number of levels
 * down. Text that does not parse gives an empty result, nullopt or false, depending on the return
 * type.
 */
#include "TalvoXMLReader.h"

#include "TalvoConstants.h"
#include "XMLDocument.h"

namespace talvopapers {

namespace {

// Attributes with an empty value are left out, so for a reader of the dictionary an empty
// attribute and a missing one look the same.
NSDictionary nonEmptyAttributes(xmlNodePtr node) {
    NSDictionary d;
    for (const auto& a : XMLDocument::attributes(node))
        if (!a.second.empty()) d[a.first] = NSValue(a.second);
    return d;
}

// Follows the first child the given number of times, whatever its name. It stops with null as soon
// as a level has no child.
xmlNodePtr descend(xmlNodePtr node, int times) {
    for (int i = 0; i < times && node; ++i) node = XMLDocument::childAt(node, 0);
    return node;
}

}  // namespace

std::optional<std::string> TalvoXMLReader::getSidFromXMLData(const std::string& data) {
    auto doc = XMLDocument::parse(data);
    // Only a missing attribute gives nullopt; a sid that is present but empty comes back as an
    // empty string.
    if (!doc || !XMLDocument::hasAttribute(doc->root(), "sid")) return std::nullopt;
    return XMLDocument::attribute(doc->root(), "sid");
}

NSDictionary TalvoXMLReader::getDomainFromXMLData(const std::string& data) {
    NSDictionary d;
    auto doc = XMLDocument::parse(data);
    if (!doc || !XMLDocument::hasAttribute(doc->root(), "domain")) return d;
    std::string domain = XMLDocument::attribute(doc->root(), "domain");
    size_t dot = domain.find('.');
    d["domain"] = NSValue(domain);
    // The part after the first dot: "a.example.com" gives "example.com". A domain without a dot is
    // used whole.
    d["subDomain"] = NSValue(dot == std::string::npos ? domain : domain.substr(dot + 1));
    return d;
}

std::vector<std::string> TalvoXMLReader::getURLsFromXMLData(const std::string& data) {
    std::vector<std::string> urls;
    auto doc = XMLDocument::parse(data);
    if (!doc) return urls;
    for (xmlNodePtr c : XMLDocument::children(doc->root()))
        if (c->type == XML_ELEMENT_NODE && XMLDocument::name(c) == "address") urls.push_back(XMLDocument::text(c));
    return urls;
}

NSDictionary TalvoXMLReader::getUidAndPasswordFromXMLData(const std::string& data) {
    NSDictionary d;
    auto doc = XMLDocument::parse(data);
    if (!doc) return d;
    // The id and the password are told apart by order alone: first child, then second. Without the
    // first the result is empty; without the second it holds just the id.
    xmlNodePtr query = descend(doc->root(), 2);
    xmlNodePtr uid = XMLDocument::childAt(query, 0);
    if (!uid) return d;
    d[UserDefaultKeyUserID] = NSValue(XMLDocument::text(uid));
    xmlNodePtr pw = XMLDocument::childAt(query, 1);
    if (pw) d[UserDefaultKeyPasswd] = NSValue(XMLDocument::text(pw));
    return d;
}

NSArray TalvoXMLReader::getWallpaperTypesFromXMLData(const std::string& data) {
    NSArray out;
    auto doc = XMLDocument::parse(data);
    if (!doc) return out;
    xmlNodePtr method = descend(doc->root(), 3);
    for (xmlNodePtr c : XMLDocument::children(method)) out.push_back(NSValue(nonEmptyAttributes(c)));
    return out;
}

std::optional<NSDictionary> TalvoXMLReader::getWallpaperItemsFromXMLData(const std::string& data) {
    auto doc = XMLDocument::parse(data);
    if (!doc) return std::nullopt;
    xmlNodePtr list = descend(doc->root(), 4);
    // nullopt means that the reply has no item list. A list element without children is a valid
    // reply and gives an empty items array.
    if (!list || list->type != XML_ELEMENT_NODE) return std::nullopt;
    NSDictionary result;
    if (XMLDocument::hasAttribute(list, "time"))
        result[dXMLKeyWallpaperTypeTimestamp] = NSValue(XMLDocument::attribute(list, "time"));
    // Maps the child elements of an item to the keys under which their localpath is stored. A new
    // kind of file needs only a new row here.
    static const std::pair<const char*, const char*> paths[] = {
        {"thumbnail", dEntityKeyWallpaperItemThumbLocalpath},
        {"thumbnail_horizontal", dEntityKeyWallpaperItemHThumbLocalpath},
        {"zip", dEntityKeyWallpaperItemZipLocalpath},
    };
    NSArray items;
    for (xmlNodePtr c : XMLDocument::children(list)) {
        NSDictionary item = nonEmptyAttributes(c);
        for (const auto& p : paths) {
            xmlNodePtr sub = XMLDocument::firstChildNamed(c, p.first);
            std::string localpath = XMLDocument::attribute(sub, "localpath");
            // A key is set only for a path that is not empty, so users of the item must expect any
            // of the three to be absent.
            if (!localpath.empty()) item[p.second] = NSValue(localpath);
        }
        items.push_back(NSValue(item));
    }
    result[dXMLKeyWallpaperItemsArray] = NSValue(items);
    return result;
}

// The error is recognised in two forms, as a child element named bad-request-id or as the type
// attribute of the error element. Only errors directly below the root's first child count.
bool TalvoXMLReader::isBadRequestIdReply(const std::string& data) {
    auto doc = XMLDocument::parse(data);
    if (!doc) return false;
    xmlNodePtr stanza = XMLDocument::childAt(doc->root(), 0);
    if (!stanza || stanza->type != XML_ELEMENT_NODE) return false;
    for (xmlNodePtr c : XMLDocument::children(stanza)) {
        if (c->type != XML_ELEMENT_NODE || XMLDocument::name(c) != "error") continue;
        if (XMLDocument::firstChildNamed(c, "bad-request-id")) return true;
        if (XMLDocument::attribute(c, "type") == "bad-request-id") return true;
    }
    return false;
}

// Looks only at the type of the root's first child; what the stanza contains is not checked.
bool TalvoXMLReader::isResultReply(const std::string& data) {
    auto doc = XMLDocument::parse(data);
    if (!doc) return false;
    xmlNodePtr stanza = XMLDocument::childAt(doc->root(), 0);
    return stanza && stanza->type == XML_ELEMENT_NODE && XMLDocument::attribute(stanza, "type") == "result";
}

}  // namespace talvopapers
