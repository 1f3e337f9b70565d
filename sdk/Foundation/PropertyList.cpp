#include "Foundation/PropertyList.h"

#include "FileIO/AtomicWrite.h"
#include "Foundation/NSLog.h"
#include "Foundation/PlistPrecheck.h"

#include <plist/plist.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace sdk {
namespace {

// Nesting deeper than this is refused: the reader is recursive and the
// files come from downloaded packages.
const int kMaxDepth = 256;

bool fromNode(plist_t node, PlistValue& out, int depth, bool strict) {
    if (depth > kMaxDepth) return false;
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
            if (!value) {
                std::free(key);
                break;
            }
            PlistValue child;
            bool ok = fromNode(value, child, depth + 1, strict);
            if (ok) out.entries.emplace_back(key ? key : "", std::move(child));
            std::free(key);
            if (!ok) {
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
        out.real = double(sec) + double(usec) / 1e6;
        return true;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        out = PlistValue();
        out.kind = PlistValue::Kind::Data;
        if (bytes) out.string.assign(bytes, size_t(length));
        std::free(bytes);
        return true;
    }
    default:
        if (strict) return false;
        out = PlistValue();
        out.kind = PlistValue::Kind::Data;
        return true;
    }
}

plist_t toNode(const PlistValue& v, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (v.kind) {
    case PlistValue::Kind::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& entry : v.entries) {
            plist_t child = toNode(entry.second, depth + 1);
            if (!child) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, entry.first.c_str(), child);
        }
        return dict;
    }
    case PlistValue::Kind::Array: {
        plist_t array = plist_new_array();
        for (const PlistValue& item : v.items) {
            plist_t child = toNode(item, depth + 1);
            if (!child) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case PlistValue::Kind::String: return plist_new_string(v.string.c_str());
    case PlistValue::Kind::Integer: return plist_new_uint(static_cast<uint64_t>(v.integer));
    case PlistValue::Kind::Real: return plist_new_real(v.real);
    case PlistValue::Kind::Boolean: return plist_new_bool(v.boolean ? 1 : 0);
    case PlistValue::Kind::Date: {
        // Whole seconds toward minus infinity, so the microseconds stay in
        // [0, 1e6) for dates before the reference date too.
        double whole = std::floor(v.real);
        if (!(whole >= double(INT32_MIN) && whole <= double(INT32_MAX))) return nullptr;
        int32_t usec = int32_t(std::lround((v.real - whole) * 1e6));
        if (usec >= 1000000) usec = 999999;
        return plist_new_date(int32_t(whole), usec);
    }
    case PlistValue::Kind::Data: return plist_new_data(v.string.data(), v.string.size());
    }
    return nullptr;
}

}  // namespace

std::string PlistValue::numberText() const {
    switch (kind) {
    case Kind::Integer: return std::to_string(integer);
    case Kind::Boolean: return boolean ? "1" : "0";
    case Kind::Real: {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, real);
        return std::string(buf, r.ptr);
    }
    default: return std::string();
    }
}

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
    if (error) *error = PlistParseError::NotAPropertyList;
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
    if (!root) return false;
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

bool serializePropertyListXML(const PlistValue& value, std::string& out) {
    plist_t root = toNode(value, 0);
    if (!root) return false;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml) return false;
    out.assign(xml, length);
    std::free(xml);
    return true;
}

bool writePropertyListFile(const std::string& path, const PlistValue& value) {
    std::string xml;
    if (!serializePropertyListXML(value, xml)) return false;
    return writeFileAtomically(path, reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
}

}  // namespace sdk
