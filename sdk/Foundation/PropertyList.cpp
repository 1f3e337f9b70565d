/*
 * Turns property-list bytes into a PlistValue tree and such a tree back into XML. Reading runs the
 * precheck first, lets libplist build its own nodes, copies them into the tree with fromNode and
 * frees them, so nothing in the result points into the library. Writing walks the tree with
 * writePlistValue, which feeds PropertyListWriter piece by piece. Both walks are recursive and
 * stop at kPropertyListMaxDepth. The file functions only add reading or atomic writing around
 * this.
 */
#include "Foundation/PropertyList.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSLog.h"
#include "Foundation/PlistPrecheck.h"
#include "Foundation/PropertyListWriter.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace sdk {
namespace {

// Copies one libplist node and all below it. When it returns false, out may be half filled, so the
// caller must drop it. The nodes stay the library's, but keys, strings and data come back as
// allocated copies that have to be freed here.
bool fromNode(plist_t node, PlistValue& out, int depth, bool strict) {
    if (depth > kPropertyListMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        out = PlistValue::makeDictionary();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return true;
        while (true) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null value marks the end of the dictionary.
            if (!value) {
                std::free(key);
                break;
            }
            PlistValue child;
            bool ok = fromNode(value, child, depth + 1, strict);
            if (ok) out.entries.emplace_back(key ? key : "", std::move(child));
            std::free(key);
            if (!ok) {
                // The iterator is our allocation too, so leaving early has to free it as the
                // normal end does.
                std::free(it);
                return false;
            }
        }
        std::free(it);
        return true;
    }
    case PLIST_ARRAY: {
        out = PlistValue::makeArray();
        uint32_t n = plist_array_get_size(node);
        out.items.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            PlistValue child;
            if (!fromNode(plist_array_get_item(node, i), child, depth + 1, strict)) return false;
            out.items.push_back(std::move(child));
        }
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* s = nullptr;
        if (plist_get_node_type(node) == PLIST_KEY)
            plist_get_key_val(node, &s);
        else
            plist_get_string_val(node, &s);
        out = PlistValue::makeString(s ? s : "");
        std::free(s);
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        out = PlistValue();
        out.kind = PlistValue::Kind::Integer;
        // Negative integers are stored as their two's complement.
        out.integer = static_cast<int64_t>(v);
        return true;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        out = PlistValue();
        out.kind = PlistValue::Kind::Real;
        out.real = v;
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        out = PlistValue();
        out.kind = PlistValue::Kind::Boolean;
        out.boolean = v != 0;
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out = PlistValue();
        out.kind = PlistValue::Kind::Date;
        // Seconds from 2001 with the microseconds as fraction: 5 and 250000 give 5.25.
        out.real = double(sec) + double(usec) / 1e6;
        return true;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        out = PlistValue();
        out.kind = PlistValue::Kind::Data;
        // Copied by length, since data may hold zero bytes that would cut a C string short.
        if (bytes) out.string.assign(bytes, size_t(length));
        std::free(bytes);
        return true;
    }
    default:
        // Node types without a Kind of their own, a UID for instance, fail the whole list when
        // strict; otherwise an empty Data value keeps their place.
        if (strict) return false;
        out = PlistValue();
        out.kind = PlistValue::Kind::Data;
        return true;
    }
}

}  // namespace

std::string PlistValue::numberText() const {
    switch (kind) {
    case Kind::Integer: return std::to_string(integer);
    case Kind::Boolean: return boolean ? "1" : "0";
    case Kind::Real: {
        char buf[64];
        // Gives the shortest text that reads back as the same double, whatever the locale: 0.1
        // becomes "0.1". No NUL is written, so r.ptr marks the end.
        auto r = std::to_chars(buf, buf + sizeof buf, real);
        return std::string(buf, r.ptr);
    }
    default: return std::string();
    }
}

// A linear search in which the first matching entry wins. The pointer goes into entries and is
// good only until that vector changes.
const PlistValue* PlistValue::find(const std::string& key) const {
    for (const auto& entry : entries) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

bool parsePropertyList(const uint8_t* data, size_t length, PlistValue& out) {
    return parsePropertyList(data, length, out, false, nullptr);
}

bool parsePropertyList(const uint8_t* data, size_t length, PlistValue& out, bool strict, PlistParseError* error) {
    // Set before the first test, so the early returns below need not set it.
    if (error) *error = PlistParseError::NotAPropertyList;
    // plist_from_memory takes a 32-bit length; a longer one would be cut by the cast.
    if (data == nullptr || length == 0 || length > UINT32_MAX) return false;
    std::string why;
    bool malformed = false;
    if (!plistSafeForParser(data, length, &why, PlistPrecheckLimits(), &malformed)) {
        NSLog("property list refused: %s", why.c_str());
        if (error) *error = malformed ? PlistParseError::NotAPropertyList : PlistParseError::Unsupported;
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(length), &root);
    // Broken XML ends here, as the precheck does not judge its form; error still says
    // NotAPropertyList.
    if (!root) return false;
    // Built aside and moved at the end, so a failed parse leaves the caller's out as it was.
    PlistValue value;
    bool ok = fromNode(root, value, 0, strict);
    plist_free(root);
    if (error) *error = ok ? PlistParseError::None : PlistParseError::Unsupported;
    if (ok) out = std::move(value);
    return ok;
}

bool readPropertyListFile(const std::string& path, PlistValue& out, size_t maxBytes) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes, maxBytes)) return false;
    return parsePropertyList(bytes.data(), bytes.size(), out);
}

namespace {

// Seconds between 1970 and 1 January 2001, where the tree's dates count
// from.
constexpr int64_t kSecondsTo2001 = 978307200;

// The tree as pieces of the one property-list writer, in the platform's
// file layout. A dictionary holds a key once: a key met again (also once
// cut at a NUL) gives its value to the entry where the key was first met.
void writePlistValue(PropertyListWriter& w, const PlistValue& v, int depth) {
    // A refusal deeper in the tree cannot be returned, so every level asks the writer and unwinds.
    if (w.stopped()) return;
    if (depth > kPropertyListMaxDepth) return w.refuse();
    switch (v.kind) {
    case PlistValue::Kind::Dictionary: {
        // order keeps the place of each key's first entry, last the value of its latest: a=1, b=2,
        // a=3 is written as a=3, b=2.
        std::unordered_map<std::string, const PlistValue*> last;
        std::vector<std::string> order;
        for (const auto& entry : v.entries) {
            std::string key = entry.first.substr(0, PropertyListWriter::textLength(entry.first));
            auto found = last.find(key);
            // The key must go into order before the next line moves it away.
            if (found == last.end()) order.push_back(key);
            last[std::move(key)] = &entry.second;
        }
        w.openDictionary(depth, order.empty());
        for (const std::string& key : order) {
            if (w.stopped()) return;
            w.key(depth, key.data(), key.size());
            writePlistValue(w, *last[key], depth + 1);
        }
        return w.closeDictionary(depth, order.empty());
    }
    case PlistValue::Kind::Array:
        w.openArray(depth, v.items.empty());
        for (const PlistValue& item : v.items) writePlistValue(w, item, depth + 1);
        return w.closeArray(depth, v.items.empty());
    case PlistValue::Kind::String: return w.string(depth, v.string.data(), PropertyListWriter::textLength(v.string));
    case PlistValue::Kind::Integer: return w.integer(depth, v.integer);
    case PlistValue::Kind::Real: return w.real(depth, v.real);
    case PlistValue::Kind::Boolean: return w.boolean(depth, v.boolean);
    case PlistValue::Kind::Date: {
        // Whole seconds (as many as the format's 32-bit count holds) and
        // microseconds; the text shows the seconds toward 2001, so a date
        // before it with a fraction shows the second after its floor.
        const double whole = std::floor(v.real);
        // Phrased as a negated range so that NaN, for which every comparison is false, is refused
        // as well. It must precede the conversions below, which need a finite value in range.
        if (!(whole >= double(INT32_MIN) && whole <= double(INT32_MAX))) return w.refuse();
        // A fraction such as 0.9999999 rounds to 1000000, which is no longer a part of a second,
        // hence the cap.
        const long micro = std::min(std::lround((v.real - whole) * 1e6), 999999L);
        // For -1.5 whole is -2 and micro 500000, so -1 is shown; -2.0 has no fraction and stays
        // -2, and 1.5 shows 1.
        const int64_t shown = whole < 0 && micro > 0 ? int64_t(whole) + 1 : int64_t(whole);
        return w.date(depth, shown + kSecondsTo2001);
    }
    case PlistValue::Kind::Data:
        return w.data(depth, reinterpret_cast<const uint8_t*>(v.string.data()), v.string.size());
    }
}

}  // namespace

bool serializePropertyListXML(const PlistValue& value, std::string& out) {
    PropertyListWriter writer(PropertyListWriter::Layout::Files);
    return writer.write([&](PropertyListWriter& w) { writePlistValue(w, value, 0); }, out);
}

// The text is complete before the file is touched, so a tree the writer refuses leaves an existing
// file as it is.
bool writePropertyListFile(const std::string& path, const PlistValue& value) {
    std::string xml;
    if (!serializePropertyListXML(value, xml)) return false;
    return writeFileAtomically(path, reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
}

}  // namespace sdk
