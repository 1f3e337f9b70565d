#ifndef SDK_FOUNDATION_NSURL_H
#define SDK_FOUNDATION_NSURL_H

#include "Foundation/NSObject.h"

#include <string>

// An absolute URL made from text.
//
// The rule for which texts form a URL (URLWithString returns null for
// every other text): the whole text must be an absolute URI in the
// generic syntax of RFC 3986, section 3:
//   scheme ":" hier-part [ "?" query ] [ "#" fragment ]
// - scheme: a letter, then letters, digits, "+", "-" or ".";
// - only URI characters appear: letters, digits, "-._~", the delimiters
//   ":/?#[]@!$&'()*+,;=", and "%" followed by two hex digits; a space,
//   a control character, a non-ASCII byte, a lone "%" or a second "#"
//   means the text forms no URL;
// - after "//" comes the authority: [ userinfo "@" ] host [ ":" port ],
//   the host a bracketed IP literal or a registered name (which may be
//   empty, as in "file:///tmp"), the port at most five digits and not
//   above 65535;
// - "[" and "]" appear only around an IP-literal host.
// Relative references ("example.com/a", "/a") form no URL: without a
// scheme they name nothing that could be opened.
class NSURL : public NSObject {
public:
    // Autoreleased; null when the text forms no URL by the rule above.
    static NSURL* URLWithString(const std::string& text);

    // The text as given.
    const std::string& absoluteString() const { return m_sText; }
    // As written (schemes compare without regard to case).
    const std::string& scheme() const { return m_sScheme; }
    bool hasAuthority() const { return m_bHasAuthority; }
    // Without the brackets of an IP literal; "" when there is none.
    const std::string& host() const { return m_sHost; }
    // -1 when the URL names no port.
    int port() const { return m_nPort; }
    const std::string& user() const { return m_sUser; }
    const std::string& password() const { return m_sPassword; }
    const std::string& path() const { return m_sPath; }
    const std::string& query() const { return m_sQuery; }
    const std::string& fragment() const { return m_sFragment; }

    std::string description() const override { return m_sText; }
    const char* className() const override { return "NSURL"; }

private:
    NSURL() = default;
    bool parse(const std::string& text);

    std::string m_sText;
    std::string m_sScheme;
    bool m_bHasAuthority = false;
    std::string m_sUser;
    std::string m_sPassword;
    std::string m_sHost;
    int m_nPort = -1;
    std::string m_sPath;
    std::string m_sQuery;
    std::string m_sFragment;
};

#endif
