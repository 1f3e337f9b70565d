/*
 * Splits a URL string into its parts and rejects text with characters that a part does not allow.
 * parse() cuts the scheme off the front, then the fragment and the query off the end, and divides
 * what is left into authority and path. Parts are kept as written: percent triplets are checked,
 * not decoded.
 */
#include "Foundation/NSURL.h"

#include <cctype>
#include <cstring>

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// strchr also finds the terminating zero, so without the test of c a zero byte would count as
// allowed.
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || (c && std::strchr("-._~", c)); }
bool isSubDelim(char c) { return c && std::strchr("!$&'()*+,;=", c); }

// Every character of s is unreserved, a sub-delimiter, one of extra, or
// part of a complete percent triplet.
bool onlyChars(const std::string& s, const char* extra) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            // Both digits must lie inside s: "%4" has size 2, so i + 2 reaches the end and it is
            // refused.
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
            continue;
        }
        if (isUnreserved(c) || isSubDelim(c) || (c && std::strchr(extra, c))) continue;
        return false;
    }
    return true;
}

// IP-literal between the brackets: an IPv6 address (hex digits, ":" and
// a dotted tail) or an IPvFuture form "v" HEX "." ...
bool validIPLiteral(const std::string& s) {
    if (s.empty()) return false;
    if (s[0] == 'v' || s[0] == 'V') {
        size_t dot = s.find('.');
        // Needs at least one digit between "v" and the dot and one character after it: "v1.a"
        // passes, "v.a" and "v1." do not.
        if (dot == std::string::npos || dot < 2 || dot + 1 >= s.size()) return false;
        for (size_t i = 1; i < dot; ++i)
            if (!isHex(s[i])) return false;
        for (size_t i = dot + 1; i < s.size(); ++i)
            if (!isUnreserved(s[i]) && !isSubDelim(s[i]) && s[i] != ':') return false;
        return true;
    }
    if (s.find(':') == std::string::npos) return false;
    for (char c : s)
        if (!isHex(c) && c != ':' && c != '.') return false;
    return true;
}

}  // namespace

NSURL* NSURL::URLWithString(const std::string& text) {
    NSURL* url = new NSURL();
    if (!url->parse(text)) {
        url->release();
        return nullptr;
    }
    url->autorelease();
    return url;
}

// The authority's fields are stored before the later checks are done, so after a false return the
// object may be half filled; URLWithString() releases it then.
bool NSURL::parse(const std::string& text) {
    // Scheme.
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !isAlpha(text[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    std::string rest = text.substr(colon + 1);

    // Fragment and query; a fragment holds no second "#".
    std::string fragment, query;
    bool hasFragment = false, hasQuery = false;
    // The fragment goes first because a "?" after the "#" belongs to it: "a:b#c?d" has the
    // fragment "c?d" and no query.
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        fragment = rest.substr(hash + 1);
        rest.resize(hash);
        hasFragment = true;
        if (!onlyChars(fragment, ":@/?")) return false;
    }
    size_t question = rest.find('?');
    if (question != std::string::npos) {
        query = rest.substr(question + 1);
        rest.resize(question);
        hasQuery = true;
        if (!onlyChars(query, ":@/?")) return false;
    }

    // Authority and path.
    std::string path = rest;
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        std::string authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        // The path keeps its leading slash: "//h:80/p" gives the authority "h:80" and the path
        // "/p".
        path = slash == std::string::npos ? std::string() : rest.substr(slash);
        size_t at = authority.rfind('@');
        std::string hostPort = authority;
        if (at != std::string::npos) {
            std::string userinfo = authority.substr(0, at);
            if (!onlyChars(userinfo, ":")) return false;
            hostPort = authority.substr(at + 1);
            size_t uc = userinfo.find(':');
            // The first colon ends the user, so "u:p:q" has the password "p:q". Without a colon,
            // uc is npos and substr takes everything.
            m_sUser = userinfo.substr(0, uc);
            if (uc != std::string::npos) m_sPassword = userinfo.substr(uc + 1);
        }
        std::string port;
        bool hasPort = false;
        // Brackets are handled apart because the colons inside them must not be taken for the port
        // separator.
        if (!hostPort.empty() && hostPort[0] == '[') {
            size_t close = hostPort.find(']');
            if (close == std::string::npos || !validIPLiteral(hostPort.substr(1, close - 1))) return false;
            m_sHost = hostPort.substr(1, close - 1);
            std::string after = hostPort.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return false;
                port = after.substr(1);
                hasPort = true;
            }
        } else {
            size_t pc = hostPort.rfind(':');
            m_sHost = hostPort.substr(0, pc);
            if (pc != std::string::npos) {
                port = hostPort.substr(pc + 1);
                hasPort = true;
            }
            // A colon left in the host fails here, so "a:b:80" is refused.
            if (!onlyChars(m_sHost, "")) return false;
        }
        // A colon with nothing after it is accepted and leaves m_nPort untouched.
        if (hasPort && !port.empty()) {
            // Five digits are at most 99999, which keeps stoi from overflowing before the range
            // check.
            if (port.size() > 5) return false;
            for (char c : port)
                if (!isDigit(c)) return false;
            m_nPort = std::stoi(port);
            if (m_nPort > 65535) return false;
        }
        m_bHasAuthority = true;
    }
    if (!onlyChars(path, ":@/")) return false;

    m_sText = text;
    m_sScheme = text.substr(0, colon);
    m_sPath = path;
    if (hasQuery) m_sQuery = query;
    if (hasFragment) m_sFragment = fragment;
    return true;
}
