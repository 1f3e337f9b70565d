#include "Foundation/SDKPropertyList.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/PropertyList.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>

namespace sdk {
namespace {
// Seconds between 1970 and the property-list epoch, 1 January 2001.
constexpr double kEpoch2001 = 978307200.0;
// Property lists nest; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 256;
// The largest property list read; the parser takes 32-bit lengths.
constexpr size_t kMaxBytes = 0x7fffffff;

// The tree the parser gives, as values. Dates there count seconds since
// 2001; they are split back into the whole seconds and microseconds the
// file held so the sum comes out exactly as the file says.
NSValue fromPlist(const PlistValue& v) {
    switch (v.kind) {
    case PlistValue::Kind::Boolean: return NSValue::numberWithBool(v.boolean);
    case PlistValue::Kind::Integer: return NSValue::numberWithInteger(v.integer);
    case PlistValue::Kind::Real: return NSValue::numberWithDouble(v.real);
    case PlistValue::Kind::String: return NSValue(v.string);
    case PlistValue::Kind::Data: return NSValue::dataWithBytes(v.string.data(), v.string.size());
    case PlistValue::Kind::Date: {
        double sec = std::floor(v.real);
        double usec = static_cast<double>(std::lround((v.real - sec) * 1e6));
        return NSValue::dateWithTimeIntervalSince1970(kEpoch2001 + sec + usec / 1e6);
    }
    case PlistValue::Kind::Array: {
        NSArray a;
        a.reserve(v.items.size());
        for (const PlistValue& item : v.items) a.push_back(fromPlist(item));
        return NSValue(std::move(a));
    }
    case PlistValue::Kind::Dictionary: {
        NSDictionary d;
        for (const auto& entry : v.entries) d[entry.first] = fromPlist(entry.second);
        return NSValue(std::move(d));
    }
    }
    return NSValue();
}

// A reader for the XML form that this module (and the platform) write.
// libplist reads the same files, but builds every dictionary one
// compared key at a time, which made a defaults change in a large
// domain slow; anything this reader does not know (CDATA, odd
// entities, attributes) is left to libplist.
class FastXMLReader {
public:
    explicit FastXMLReader(const std::string& s) : m_s(s) {}

    bool read(NSValue* out) {
        skipMisc();
        if (!startsWith("<plist")) return false;
        size_t close = m_s.find('>', m_i);
        if (close == std::string::npos) return false;
        m_i = close + 1;
        skipMisc();
        if (!value(out, 0)) return false;
        skipMisc();
        if (!consume("</plist>")) return false;
        skipMisc();
        return m_i == m_s.size();
    }

private:
    bool startsWith(const char* t) const { return m_s.compare(m_i, std::strlen(t), t) == 0; }
    bool consume(const char* t) {
        if (!startsWith(t)) return false;
        m_i += std::strlen(t);
        return true;
    }
    void skipMisc() {
        for (;;) {
            while (m_i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_i]))) ++m_i;
            const char* end = nullptr;
            if (startsWith("<?")) end = "?>";
            else if (startsWith("<!--")) end = "-->";
            else if (startsWith("<!DOCTYPE")) end = ">";
            if (!end) return;
            size_t e = m_s.find(end, m_i + 2);
            m_i = e == std::string::npos ? m_s.size() : e + std::strlen(end);
        }
    }
    // Text up to the closing tag, entities decoded.
    bool text(const char* closeTag, std::string* out) {
        size_t end = m_s.find('<', m_i);
        if (end == std::string::npos) return false;
        out->clear();
        out->reserve(end - m_i);
        for (size_t i = m_i; i < end; ++i) {
            char c = m_s[i];
            if (c != '&') {
                *out += c;
                continue;
            }
            size_t semi = m_s.find(';', i);
            if (semi == std::string::npos || semi > end) return false;
            std::string ent = m_s.substr(i + 1, semi - i - 1);
            if (ent == "lt") *out += '<';
            else if (ent == "gt") *out += '>';
            else if (ent == "amp") *out += '&';
            else if (ent == "quot") *out += '"';
            else if (ent == "apos") *out += '\'';
            else return false;
            i = semi;
        }
        m_i = end;
        return consume(closeTag);
    }
    bool value(NSValue* out, int depth) {
        if (depth > kMaxDepth) return false;
        std::string t;
        if (consume("<dict>")) {
            NSDictionary d;
            for (;;) {
                skipMisc();
                if (consume("</dict>")) break;
                if (!consume("<key>") || !text("</key>", &t)) return false;
                skipMisc();
                NSValue v;
                if (!value(&v, depth + 1)) return false;
                d[t] = std::move(v);
            }
            *out = NSValue(std::move(d));
            return true;
        }
        if (consume("<dict/>")) {
            *out = NSValue(NSDictionary());
            return true;
        }
        if (consume("<array>")) {
            NSArray a;
            for (;;) {
                skipMisc();
                if (consume("</array>")) break;
                NSValue v;
                if (!value(&v, depth + 1)) return false;
                a.push_back(std::move(v));
            }
            *out = NSValue(std::move(a));
            return true;
        }
        if (consume("<array/>")) {
            *out = NSValue(NSArray());
            return true;
        }
        if (consume("<string/>")) {
            *out = NSValue(std::string());
            return true;
        }
        if (consume("<string>")) {
            if (!text("</string>", &t)) return false;
            *out = NSValue(t);
            return true;
        }
        if (consume("<true/>")) {
            *out = NSValue::numberWithBool(true);
            return true;
        }
        if (consume("<false/>")) {
            *out = NSValue::numberWithBool(false);
            return true;
        }
        if (consume("<integer>")) {
            if (!text("</integer>", &t) || t.empty()) return false;
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(t.c_str(), &end, 10);
            if (*end || errno) return false;
            *out = NSValue::numberWithInteger(v);
            return true;
        }
        if (consume("<real>")) {
            if (!text("</real>", &t) || t.empty()) return false;
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            if (*end) return false;
            *out = NSValue::numberWithDouble(v);
            return true;
        }
        if (consume("<date>")) {
            if (!text("</date>", &t)) return false;
            struct tm tmv {};
            char z = 0;
            if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tmv.tm_year, &tmv.tm_mon, &tmv.tm_mday,
                            &tmv.tm_hour, &tmv.tm_min, &tmv.tm_sec, &z) != 7 || z != 'Z')
                return false;
            tmv.tm_year -= 1900;
            tmv.tm_mon -= 1;
            *out = NSValue::dateWithTimeIntervalSince1970(static_cast<double>(timegm(&tmv)));
            return true;
        }
        if (consume("<data>")) {
            if (!text("</data>", &t)) return false;
            std::vector<uint8_t> bytes;
            uint32_t acc = 0;
            int bits = 0;
            for (char c : t) {
                int v;
                if (c >= 'A' && c <= 'Z') v = c - 'A';
                else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
                else if (c >= '0' && c <= '9') v = c - '0' + 52;
                else if (c == '+') v = 62;
                else if (c == '/') v = 63;
                else if (c == '=' || std::isspace(static_cast<unsigned char>(c))) continue;
                else return false;
                acc = (acc << 6) | static_cast<uint32_t>(v);
                bits += 6;
                if (bits >= 8) {
                    bits -= 8;
                    bytes.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
                }
            }
            *out = NSValue::dataWithBytes(bytes.data(), bytes.size());
            return true;
        }
        return false;
    }

    const std::string& m_s;
    size_t m_i = 0;
};

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
}  // namespace

bool propertyListFromData(const std::string& bytes, NSValue* out, std::string* error) {
    if (bytes.empty() || bytes.size() > kMaxBytes) {
        setError(error, "empty or oversized property list");
        return false;
    }
    if (bytes.compare(0, 5, "<?xml") == 0 || bytes.compare(0, 6, "<plist") == 0) {
        FastXMLReader reader(bytes);
        NSValue fast;
        if (reader.read(&fast)) {
            *out = std::move(fast);
            return true;
        }
    }
    PlistValue tree;
    PlistParseError why = PlistParseError::None;
    if (!parsePropertyList(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tree, true, &why)) {
        setError(error, why == PlistParseError::Unsupported ? "unsupported or too deeply nested property list"
                                                            : "not a property list");
        return false;
    }
    *out = fromPlist(tree);
    return true;
}

namespace {
// The XML form is written here rather than through libplist: building a
// large dictionary node by node there costs a key comparison per key
// already present, which made every defaults write quadratic.
void appendEscaped(std::string* out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        default: *out += c;
        }
    }
}

// XML 1.0 has no form for most control characters, and the text must be
// UTF-8; such strings cannot be stored.
bool isXMLText(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void appendBase64(std::string* out, const std::vector<uint8_t>& d) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 2 < d.size(); i += 3) {
        uint32_t v = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
        *out += abc[(v >> 18) & 63];
        *out += abc[(v >> 12) & 63];
        *out += abc[(v >> 6) & 63];
        *out += abc[v & 63];
    }
    if (i + 1 == d.size()) {
        uint32_t v = d[i] << 16;
        *out += abc[(v >> 18) & 63];
        *out += abc[(v >> 12) & 63];
        *out += "==";
    } else if (i + 2 == d.size()) {
        uint32_t v = (d[i] << 16) | (d[i + 1] << 8);
        *out += abc[(v >> 18) & 63];
        *out += abc[(v >> 12) & 63];
        *out += abc[(v >> 6) & 63];
        *out += '=';
    }
}

bool appendDictionaryXML(std::string* out, const NSDictionary& d, int depth);

bool appendXML(std::string* out, const NSValue& v, int depth) {
    if (depth > kMaxDepth) return false;
    std::string indent(static_cast<size_t>(depth), '\t');
    char buf[64];
    switch (v.kind()) {
    case NSValue::Kind::Bool: *out += indent + (v.boolValue() ? "<true/>\n" : "<false/>\n"); return true;
    case NSValue::Kind::Integer:
        *out += indent + "<integer>" + std::to_string(v.integerValue()) + "</integer>\n";
        return true;
    case NSValue::Kind::Real: {
        double d = v.doubleValue();
        if (!std::isfinite(d)) return false;
        std::snprintf(buf, sizeof buf, "%.17g", d);
        *out += indent + "<real>" + buf + "</real>\n";
        return true;
    }
    case NSValue::Kind::String: {
        std::string s = v.stringValue();
        if (!isXMLText(s)) return false;
        *out += indent + "<string>";
        appendEscaped(out, s);
        *out += "</string>\n";
        return true;
    }
    case NSValue::Kind::Data:
        *out += indent + "<data>";
        appendBase64(out, v.dataValue());
        *out += "</data>\n";
        return true;
    case NSValue::Kind::Date: {
        double t = std::floor(v.timeIntervalSince1970());
        if (!(t > -6.2e10 && t < 2.5e11)) return false;
        time_t secs = static_cast<time_t>(t);
        struct tm tmv;
        gmtime_r(&secs, &tmv);
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tmv);
        *out += indent + "<date>" + buf + "</date>\n";
        return true;
    }
    case NSValue::Kind::Array:
        *out += indent + "<array>\n";
        for (const NSValue& e : *v.arrayValue())
            if (!appendXML(out, e, depth + 1)) return false;
        *out += indent + "</array>\n";
        return true;
    case NSValue::Kind::Dictionary: return appendDictionaryXML(out, *v.dictionaryValue(), depth);
    default: return false;
    }
}
}  // namespace

bool isPropertyListValue(const NSValue& value) {
    std::string ignored;
    return appendXML(&ignored, value, 0);
}

namespace {
bool appendDictionaryXML(std::string* out, const NSDictionary& d, int depth) {
    std::string indent(static_cast<size_t>(depth), '\t');
    *out += indent + "<dict>\n";
    for (const auto& kv : d) {
        if (!isXMLText(kv.first)) return false;
        *out += indent + "\t<key>";
        appendEscaped(out, kv.first);
        *out += "</key>\n";
        if (!appendXML(out, kv.second, depth + 1)) return false;
    }
    *out += indent + "</dict>\n";
    return true;
}

bool documentXML(const std::string& body, std::string* out) {
    *out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n" +
        body + "</plist>\n";
    return true;
}
}  // namespace

bool propertyListToXML(const NSDictionary& dictionary, std::string* out, std::string* error) {
    std::string body;
    if (!appendDictionaryXML(&body, dictionary, 0)) {
        setError(error, "value has no property-list form");
        return false;
    }
    return documentXML(body, out);
}

bool propertyListToXML(const NSValue& value, std::string* out, std::string* error) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    std::string body;
    if (!appendXML(&body, value, 0)) {
        setError(error, "value has no property-list form");
        return false;
    }
    // The root element sits at the left margin, its contents one tab in.
    xml += body + "</plist>\n";
    *out = std::move(xml);
    return true;
}

bool readPropertyListFile(const std::string& path, NSValue* out, std::string* error) {
    std::vector<uint8_t> bytes;
    int err = 0;
    if (!readWholeFile(path, bytes, kMaxBytes, &err)) {
        setError(error, err == EFBIG ? "empty or oversized property list" : std::strerror(err));
        return false;
    }
    return propertyListFromData(std::string(bytes.begin(), bytes.end()), out, error);
}

bool writePropertyListFileAtomically(const std::string& path, const NSValue& value, std::string* error, bool durable) {
    std::string xml;
    if (!propertyListToXML(value, &xml, error)) return false;
    return writeFileAtomically(path, xml, error, durable);
}

bool writePropertyListFileAtomically(const std::string& path, const NSDictionary& dictionary, std::string* error,
                                     bool durable) {
    std::string xml;
    if (!propertyListToXML(dictionary, &xml, error)) return false;
    return writeFileAtomically(path, xml, error, durable);
}

}  // namespace sdk
