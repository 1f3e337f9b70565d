/*
 * Turns property-list bytes into NSValue trees and NSValue trees back into XML, in memory or by
 * way of whole files. Reading tries the small XML reader first when the bytes begin like XML; if
 * it declines for whatever reason, the same bytes go from the start through parsePropertyList,
 * whose tree fromPlist converts. Writing walks the values recursively into a PropertyListWriter,
 * and the first value that cannot be stored refuses the whole document. Both directions hold
 * nesting to kPropertyListMaxDepth, with the outermost value at depth 0. Results are built in
 * locals and handed over on success, so a failed call leaves the caller's output as it was.
 */
#include "Foundation/SDKPropertyList.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/PropertyList.h"
#include "Foundation/PropertyListWriter.h"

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
        // floor, not truncation, keeps the fraction from 0 up for dates before 2001 too: -0.5
        // splits into -1 s and 500000 us, which gives 978307199.5. Rounding to whole microseconds
        // drops the noise the subtraction leaves.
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
        // A key that occurs twice keeps its last value, as in the fast reader.
        for (const auto& entry : v.entries) d[entry.first] = fromPlist(entry.second);
        return NSValue(std::move(d));
    }
    }
    // Reached for a kind that has no case above; it becomes an empty value, not an error.
    return NSValue();
}

// A reader for the XML form that this module (and the platform) write.
// libplist reads the same files, but builds every dictionary one
// compared key at a time, which made a defaults change in a large
// domain slow; anything this reader does not know (CDATA, odd
// entities, attributes) is left to libplist.
class FastXMLReader {
public:
    // Holds a reference, not a copy: the string must outlive the reader.
    explicit FastXMLReader(const std::string& s) : m_s(s) {}

    // False means "not for this reader", not "malformed". *out may already be set when the closing
    // tag or the end check fails, so a caller must ignore it on false.
    bool read(NSValue* out) {
        skipMisc();
        if (!startsWith("<plist")) return false;
        // Whatever stands in the plist tag, such as its version, is skipped unread.
        size_t close = m_s.find('>', m_i);
        if (close == std::string::npos) return false;
        m_i = close + 1;
        skipMisc();
        if (!value(out, 0)) return false;
        skipMisc();
        if (!consume("</plist>")) return false;
        skipMisc();
        // Anything left after the closing tag, bar white space and comments, makes the read fail.
        return m_i == m_s.size();
    }

private:
    // m_i may equal the size, where compare sees an empty rest, but must never pass it: compare
    // would throw std::out_of_range. The other methods therefore move m_i over matched text or to
    // a position within the string.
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
            // An unterminated comment or declaration moves to the end of the input, so the next
            // tag expected is not found and the read fails, with no endless loop.
            m_i = e == std::string::npos ? m_s.size() : e + std::strlen(end);
        }
    }
    // Text up to the closing tag, entities decoded.
    bool text(const char* closeTag, std::string* out) {
        // The text ends at the first '<', whatever tag that opens. A nested tag, a comment or
        // CDATA is then not the closing tag, and consume below fails.
        size_t end = m_s.find('<', m_i);
        if (end == std::string::npos) return false;
        // Callers pass the same string for one key after another, so the old text must go first.
        out->clear();
        out->reserve(end - m_i);
        for (size_t i = m_i; i < end; ++i) {
            char c = m_s[i];
            if (c != '&') {
                *out += c;
                continue;
            }
            // The search can run past this element, hence the check against end: in "a & b"
            // followed by a tag, a semicolon further on must not count. Numeric references such as
            // "&#38;" match no name below and fail the read as well.
            size_t semi = m_s.find(';', i);
            if (semi == std::string::npos || semi > end) return false;
            std::string ent = m_s.substr(i + 1, semi - i - 1);
            if (ent == "lt") *out += '<';
            else if (ent == "gt") *out += '>';
            else if (ent == "amp") *out += '&';
            else if (ent == "quot") *out += '"';
            else if (ent == "apos") *out += '\'';
            else return false;
            // Stands on the semicolon; the loop's ++i steps past it, so "a&lt;b" gives "a<b".
            i = semi;
        }
        m_i = end;
        return consume(closeTag);
    }
    bool value(NSValue* out, int depth) {
        // Bounds the recursion, and so the stack a hostile or broken file can use. Plain values
        // count as a level too, the same as in writeNSValue, so what the writer accepts is not too
        // deep to read back.
        if (depth > kPropertyListMaxDepth) return false;
        std::string t;
        // Tags are matched whole, with the '>', so "<dict>" does not match "<dict/>" and a tag
        // with attributes matches nothing.
        if (consume("<dict>")) {
            NSDictionary d;
            for (;;) {
                skipMisc();
                if (consume("</dict>")) break;
                if (!consume("<key>") || !text("</key>", &t)) return false;
                skipMisc();
                NSValue v;
                if (!value(&v, depth + 1)) return false;
                // t still holds this entry's key: the nested call has a t of its own. A repeated
                // key replaces the earlier value.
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
            // strtoll reports overflow through errno and does not clear it on success, so a stale
            // error would reject a good number. 9223372036854775808, one above the largest, sets
            // it and is left to libplist; so is "0x10", where parsing stops at the x.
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
            // Takes the character after the seconds, which must be Z. A fraction such as "00.5Z"
            // puts '.' here and is declined.
            char z = 0;
            if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tmv.tm_year, &tmv.tm_mon, &tmv.tm_mday,
                            &tmv.tm_hour, &tmv.tm_min, &tmv.tm_sec, &z) != 7 || z != 'Z')
                return false;
            // struct tm counts years from 1900 and months from 0, so 2001-01-01T00:00:00Z becomes
            // 101 and 0. timegm reads the fields as UTC, whatever the local time zone, and gives
            // 978307200.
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
            // Base64: each character adds six bits, and a byte is taken off the top as soon as
            // eight are there. For "TWFu", T (19) and W (22) make 1238 in 12 bits; shifted right
            // by 4 that is 77, 'M', and 4 bits wait for the next. Padding and line breaks are
            // passed over, and fewer than eight bits left at the end are dropped.
            for (char c : t) {
                int v;
                if (c >= 'A' && c <= 'Z') v = c - 'A';
                else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
                else if (c >= '0' && c <= '9') v = c - '0' + 52;
                else if (c == '+') v = 62;
                else if (c == '/') v = 63;
                else if (c == '=' || std::isspace(static_cast<unsigned char>(c))) continue;
                else return false;
                // Older bits run off the top of acc, which is harmless: those bytes are already
                // stored, and fewer than 14 low bits are in use.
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

// Callers may pass null when they do not want the text.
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
        // A separate value, since a read that fails late may have filled it.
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
// XML 1.0 has no form for most control characters, and the text must be
// UTF-8; such strings cannot be stored.
bool isXMLText(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // The sequence length from the lead byte: 0xC3 shifted right by 5 is 6, so two bytes. A
        // continuation byte in lead position (0x80 to 0xBF) matches no form and gives 0, which is
        // refused, as is a sequence cut off by the end of the string.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The values as pieces of the one property-list writer, in the layout of
// the defaults files and the messages. Values with no property-list form
// (geometry, nil, texts XML cannot hold, reals that are no number, dates
// far out) stop it.
void writeNSValue(PropertyListWriter& w, const NSValue& v, int depth);

void writeDictionary(PropertyListWriter& w, const NSDictionary& d, int depth) {
    // Keys are written at the dictionary's own depth, their values one deeper. Opening and closing
    // are told alike whether it is empty, so the two must get the same answer.
    w.openDictionary(depth, d.empty());
    for (const auto& kv : d) {
        if (w.stopped()) return;
        if (!isXMLText(kv.first)) return w.refuse();
        w.key(depth, kv.first.data(), kv.first.size());
        writeNSValue(w, kv.second, depth + 1);
    }
    w.closeDictionary(depth, d.empty());
}

void writeNSValue(PropertyListWriter& w, const NSValue& v, int depth) {
    // After a refusal the rest of the walk falls through here; the array loop below relies on it,
    // having no check of its own.
    if (w.stopped()) return;
    if (depth > kPropertyListMaxDepth) return w.refuse();
    switch (v.kind()) {
    case NSValue::Kind::Bool: return w.boolean(depth, v.boolValue());
    case NSValue::Kind::Integer: return w.integer(depth, v.integerValue());
    case NSValue::Kind::Real: {
        const double d = v.doubleValue();
        if (!std::isfinite(d)) return w.refuse();
        return w.real(depth, d);
    }
    case NSValue::Kind::String: {
        const std::string s = v.stringValue();
        if (!isXMLText(s)) return w.refuse();
        return w.string(depth, s.data(), s.size());
    }
    case NSValue::Kind::Data: {
        const std::vector<uint8_t>& d = v.dataValue();
        return w.data(depth, d.data(), d.size());
    }
    case NSValue::Kind::Date: {
        // Stored in whole seconds, so a fraction is lost on a round trip: 0.9 becomes 0 and -0.5
        // becomes -1.
        const double t = std::floor(v.timeIntervalSince1970());
        // Roughly the years 5 to 9892, which keeps the year positive and within four digits.
        // Written as a negated range so that not-a-number, which fails both comparisons, is
        // refused before the integer conversion.
        if (!(t > -6.2e10 && t < 2.5e11)) return w.refuse();
        return w.date(depth, int64_t(t));
    }
    case NSValue::Kind::Array: {
        const NSArray& a = *v.arrayValue();
        w.openArray(depth, a.empty());
        for (const NSValue& e : a) writeNSValue(w, e, depth + 1);
        return w.closeArray(depth, a.empty());
    }
    case NSValue::Kind::Dictionary: return writeDictionary(w, *v.dictionaryValue(), depth);
    default: return w.refuse();
    }
}

bool writeDocument(const PropertyListWriter::Walk& walk, std::string* out, std::string* error) {
    PropertyListWriter writer(PropertyListWriter::Layout::Open);
    std::string xml;
    if (!writer.write(walk, xml)) {
        setError(error, "value has no property-list form");
        return false;
    }
    *out = std::move(xml);
    return true;
}
}  // namespace

// Answers by writing the whole document and dropping it, so it agrees with the writer by
// construction but costs as much as a real conversion.
bool isPropertyListValue(const NSValue& value) {
    std::string ignored;
    return propertyListToXML(value, &ignored);
}

// Starts at the same depth as a dictionary held in an NSValue, so both overloads give the same
// text, without wrapping the dictionary first.
bool propertyListToXML(const NSDictionary& dictionary, std::string* out, std::string* error) {
    return writeDocument([&](PropertyListWriter& w) { writeDictionary(w, dictionary, 0); }, out, error);
}

bool propertyListToXML(const NSValue& value, std::string* out, std::string* error) {
    return writeDocument([&](PropertyListWriter& w) { writeNSValue(w, value, 0); }, out, error);
}

bool readPropertyListFile(const std::string& path, NSValue* out, std::string* error) {
    std::vector<uint8_t> bytes;
    int err = 0;
    if (!readWholeFile(path, bytes, kMaxBytes, &err)) {
        // EFBIG gets the wording propertyListFromData uses for its own size check, so callers see
        // one message for both.
        setError(error, err == EFBIG ? "empty or oversized property list" : std::strerror(err));
        return false;
    }
    return propertyListFromData(std::string(bytes.begin(), bytes.end()), out, error);
}

bool writePropertyListFileAtomically(const std::string& path, const NSValue& value, std::string* error, bool durable) {
    std::string xml;
    // The text is complete before the file is touched: a value that cannot be stored leaves the
    // existing file alone.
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
