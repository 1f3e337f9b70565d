#ifndef TALVO_CATALOGUE_TALVOXMLWRITER_H
#define TALVO_CATALOGUE_TALVOXMLWRITER_H

#include <cstdint>
#include <string>

namespace talvopapers {

class XMLDocument;

// Builds the request bodies of the catalogue protocol: a "body" wrapper
// carrying the request counter and session id around one stanza. Holds
// the session state the stanzas need. Used on the main thread.
class TalvoXMLWriter {
public:
    static TalvoXMLWriter* sharedInstance();
    TalvoXMLWriter();

    // A new session: sid, iqID, domain and subDomain cleared, rid 0; the
    // account stays.
    void cleanStatus();

    std::string httpBody();
    std::string httpBodyForSid();
    std::string httpBodyForUid();
    std::string httpBodyForLogin();
    std::string httpBodyForWallpaperTypes();
    std::string httpBodyForWallpaperItemWithTypeTag(const std::string& typeTag, const std::string& timestamp);
    std::string httpBodyForFeedBackWithSuggestion(const std::string& suggestion);

    // Whether the apn field says Wi-Fi (the session sets it from its
    // reachability monitor).
    void setReachableViaWiFi(bool wifi) { m_bWiFi = wifi; }

    const std::string& sid() const { return m_sid; }
    void setSid(const std::string& v) { m_sid = v; }
    const std::string& uid() const { return m_uid; }
    void setUid(const std::string& v) { m_uid = v; }
    const std::string& passwd() const { return m_passwd; }
    void setPasswd(const std::string& v) { m_passwd = v; }
    bool hasIqID() const { return m_bHasIqID; }
    uint64_t iqID() const { return m_iqID; }
    void setIqID(uint64_t v) {
        m_iqID = v;
        m_bHasIqID = true;
    }
    const std::string& domain() const { return m_domain; }
    void setDomain(const std::string& v) { m_domain = v; }
    const std::string& subDomain() const { return m_subDomain; }
    void setSubDomain(const std::string& v) { m_subDomain = v; }
    int32_t rid() const { return m_rid; }

private:
    std::string build(const char* kind, const std::string& stanzaTemplate, int revision,
                      const std::string& a = "", const std::string& b = "");
    std::string nextStanzaID();

    std::string m_sid, m_uid, m_passwd, m_domain, m_subDomain;
    uint64_t m_iqID = 0;
    bool m_bHasIqID = false;
    int32_t m_rid = 0;
    bool m_bWiFi = true;
};

}  // namespace talvopapers

#endif
