/*
 * Writes the XML text posted to the catalogue server, one request per call. Each public method
 * picks a stanza template and a revision, and build() parses the template, fills in its blanks,
 * puts it into a fresh "body" wrapper and returns the text. The request counter, session id,
 * stanza id, account and domains are members, so they carry over from one request to the next. The
 * register and login stanzas need setDomain first, the wallpaper and feedback ones setSubDomain,
 * and login also the account.
 */
#include "TalvoXMLWriter.h"

#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoSystemInfo.h"
#include "XMLDocument.h"

#include "Foundation/NSLog.h"

#include <cinttypes>
#include <cstdio>

namespace talvopapers {

namespace {

// The templates. Addresses are left empty here and written from the
// settings file, so no host of the service is carried in code.
const char* const httpBodyString = "<body rid=\"1\" sid=\"\" count=\"1\" wait=\"2\" alive=\"3600\"/>";
const char* const xmppGetSidString =
    "<stream:stream to=\"\" xmlns=\"jabber:client\" xmlns:stream=\"http://etherx.jabber.org/streams\" "
    "version=\"1.0\"/>";
// The "from" attribute has no revision step, so it goes out empty.
const char* const xmppGetUidString = "<iq id=\"\" type=\"set\" to=\"\" from=\"\"><query xmlns=\"\"/></iq>";
// build() fills the query's children by position, counted from 0: uid 0, password 1, platform 3,
// product 4, device 7, apn 8, timezone 9, language 10, screen_width 12, screen_height 13. Adding,
// removing or moving a child here means changing those indices too.
const char* const xmppLoginString =
    "<iq to=\"\" id=\"\" type=\"get\"><query xmlns=\"\"><uid/><password/><resource>iphone</resource>"
    "<platform version=\"\">ios</platform><product soft=\"\" file=\"0\">ios-iphone</product>"
    "<promotion>5001</promotion><branch>talvo-ios</branch><device/><apn/><timezone/><language/>"
    "<background>false</background><screen_width/><screen_height/></query></iq>";
const char* const xmppWallpaperTypesString =
    "<iq to=\"livewallpaper\" id=\"\" type=\"get\"><query xmlns=\"jabber:iq:livewallpaper\">"
    "<method name=\"get:wallpaper:tag\"/></query></iq>";
// The tag element is the third level below iq (query, method, tag), where firstChildThreeTimes()
// looks for it; another nesting level would send the name and time to the wrong element.
const char* const xmppWallpaperItemString =
    "<iq to=\"livewallpaper\" id=\"\" type=\"get\"><query xmlns=\"jabber:iq:livewallpaper\">"
    "<method name=\"get:wallpaper:list\"><tag name=\"\" time=\"\"/></method></query></iq>";
const char* const xmppFeedBackString =
    "<iq to=\"note\" id=\"\" type=\"get\"><query xmlns=\"jabber:iq:note\"><method name=\"send:note\">"
    "<item message=\"\"/></method></query></iq>";

// Selects which blanks build() fills. The header declares the parameter as int because this enum
// is local to the source file.
enum Revision { kNone, kSession, kRegister, kLogin, kPrefixed, kItems, kFeedback };

std::string vendorNamespace(const char* plain) {
    return "http://" + catalogue_settings::value(catalogue_settings::kVendorHost) + "/features/iq-query/" + plain;
}

// An empty prefix gives the bare domain, without a leading dot. With the domain "a.b" in the
// settings, "note" gives "note.a.b" and "" gives "a.b".
std::string templateAddress(const char* prefix) {
    std::string domain = catalogue_settings::value(catalogue_settings::kServiceDomain);
    return *prefix ? std::string(prefix) + "." + domain : domain;
}

xmlNodePtr firstChildThreeTimes(xmlNodePtr node) {
    for (int i = 0; i < 3 && node; ++i) node = XMLDocument::childAt(node, 0);
    return node;
}

}  // namespace

TalvoXMLWriter* TalvoXMLWriter::sharedInstance() {
    static TalvoXMLWriter* writer = new TalvoXMLWriter();
    return writer;
}

TalvoXMLWriter::TalvoXMLWriter() {}

// The Wi-Fi flag survives along with the account. The next body has rid 1 and the next stanza id
// is 1.
void TalvoXMLWriter::cleanStatus() {
    m_sid.clear();
    m_iqID = 0;
    m_bHasIqID = false;
    m_subDomain.clear();
    m_domain.clear();
    m_rid = 0;
}

// The flag tells "no id yet" apart from a real id of 0: after cleanStatus() the first id is 1,
// while after setIqID(0) it is also 1 and after setIqID(7) it is 8.
std::string TalvoXMLWriter::nextStanzaID() {
    // Unsigned arithmetic: the largest id is written as its twenty digits
    // and the one after it wraps to 0.
    m_iqID = m_bHasIqID ? m_iqID + 1 : 1;
    m_bHasIqID = true;
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRIu64, m_iqID);
    return text;
}

// Each call advances rid, even for a bare wrapper, but only the iq stanzas take a stanza id, so
// the two counters drift apart. From a clean state, session gives rid 1 and no id, register rid 2
// and id 1, login rid 3 and id 2. A body that is built and then not sent still uses up its
// numbers.
std::string TalvoXMLWriter::build(const char* kind, const std::string& stanzaTemplate, int revision,
                                  const std::string& a, const std::string& b) {
    std::unique_ptr<XMLDocument> wrapper = XMLDocument::parseTemplate(httpBodyString);
    xmlNodePtr body = wrapper->root();
    ++m_rid;
    XMLDocument::setAttribute(body, "rid", std::to_string(m_rid));
    // Empty until setSid() is called, so the request that asks for a session goes out with sid="".
    XMLDocument::setAttribute(body, "sid", m_sid);

    std::string stanzaID;
    if (!stanzaTemplate.empty()) {
        std::unique_ptr<XMLDocument> stanzaDoc = XMLDocument::parseTemplate(stanzaTemplate);
        xmlNodePtr stanza = stanzaDoc->root();
        switch (revision) {
        case kSession:
            // The template text with its address from the settings file.
            XMLDocument::setAttribute(stanza, "to",
                                      catalogue_settings::value(catalogue_settings::kSessionHost));
            break;
        case kRegister:
        case kLogin: {
            XMLDocument::setAttribute(stanza, "to", templateAddress(""));
            XMLDocument::setAttribute(XMLDocument::childAt(stanza, 0), "xmlns",
                                      vendorNamespace(revision == kRegister ? "jabber:iq:register" : "jabber:iq:auth"));
            // reviseIqNodeForLogin: the stanza id and the domain.
            stanzaID = nextStanzaID();
            XMLDocument::setAttribute(stanza, "id", stanzaID);
            // Replaces the settings address written above: the stanza goes to the session's
            // domain.
            XMLDocument::setAttribute(stanza, "to", m_domain);
            if (revision == kLogin) {
                xmlNodePtr query = XMLDocument::childAt(stanza, 0);
                auto field = [&](size_t i) { return XMLDocument::childAt(query, i); };
                XMLDocument::setText(field(0), m_uid);
                XMLDocument::setText(field(1), m_passwd);
                XMLDocument::setAttribute(field(3), "version", TalvoSystemInfo::systemVersion());
                XMLDocument::setAttribute(field(4), "soft", AppVersion);
                XMLDocument::setText(field(7), TalvoSystemInfo::deviceModel());
                // The flag starts out true, so this says "WiFi" until setReachableViaWiFi(false)
                // is called.
                XMLDocument::setText(field(8), m_bWiFi ? "WiFi" : "3G");
                XMLDocument::setText(field(9), TalvoSystemInfo::timeZone());
                XMLDocument::setText(field(10), TalvoSystemInfo::language());
                XMLDocument::setText(field(12), TalvoSystemInfo::screenWidth());
                XMLDocument::setText(field(13), TalvoSystemInfo::screenHeight());
            }
            break;
        }
        case kPrefixed:
        case kItems:
        case kFeedback: {
            // reviseIqNode: the stanza id, and the address's service prefix
            // (up to its first ".") joined to the session's subdomain.
            XMLDocument::setAttribute(stanza, "to", templateAddress(XMLDocument::attribute(stanza, "to").c_str()));
            stanzaID = nextStanzaID();
            XMLDocument::setAttribute(stanza, "id", stanzaID);
            std::string to = XMLDocument::attribute(stanza, "to");
            // For feedback with the settings domain "a.b" and the subdomain "c.d", "note.a.b" is
            // cut to "note" and becomes "note.c.d".
            XMLDocument::setAttribute(stanza, "to", to.substr(0, to.find('.')) + "." + m_subDomain);
            // The categories template ends at its method element and has nothing to fill in here,
            // so the leaf is used only for items and feedback.
            xmlNodePtr leaf = firstChildThreeTimes(stanza);
            if (revision == kItems) {
                XMLDocument::setAttribute(leaf, "name", a);
                XMLDocument::setAttribute(leaf, "time", b);
            } else if (revision == kFeedback) {
                XMLDocument::setAttribute(leaf, "message", a);
            }
            break;
        }
        default:
            break;
        }
        // The wrapper receives a copy, so the stanza must be complete by now; its own document is
        // freed at the end of this block.
        wrapper->appendCopyOf(body, *stanzaDoc);
    }
    std::string text = XMLDocument::serialize(body);
    // The body holds the account and the session: only its kind and
    // counters are logged.
    sdk::traceLog("-- Post Body: %s rid=%d id=%s", kind, m_rid, stanzaID.empty() ? "-" : stanzaID.c_str());
    sdk::traceLog("-------------------------------------");
    return text;
}

// The empty template skips the stanza step: the result is the wrapper alone, with a new rid and
// the current sid.
std::string TalvoXMLWriter::httpBody() { return build("wrapper", "", kNone); }

std::string TalvoXMLWriter::httpBodyForSid() { return build("session", xmppGetSidString, kSession); }

std::string TalvoXMLWriter::httpBodyForUid() { return build("register", xmppGetUidString, kRegister); }

std::string TalvoXMLWriter::httpBodyForLogin() { return build("login", xmppLoginString, kLogin); }

std::string TalvoXMLWriter::httpBodyForWallpaperTypes() {
    return build("categories", xmppWallpaperTypesString, kPrefixed);
}

// An empty timestamp leaves time="" just as the template has it.
std::string TalvoXMLWriter::httpBodyForWallpaperItemWithTypeTag(const std::string& typeTag,
                                                                const std::string& timestamp) {
    return build("items", xmppWallpaperItemString, kItems, typeTag, timestamp);
}

std::string TalvoXMLWriter::httpBodyForFeedBackWithSuggestion(const std::string& suggestion) {
    return build("feedback", xmppFeedBackString, kFeedback, suggestion);
}

}  // namespace talvopapers
