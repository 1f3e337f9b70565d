#include "Foundation/SDKPropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sdk {
namespace {
// Seconds between 1970 and the property-list epoch, 1 January 2001.
constexpr double kEpoch2001 = 978307200.0;
// Property lists nest; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 256;

bool fromNode(plist_t node, NSValue* out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        *out = NSValue::numberWithBool(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        *out = NSValue::numberWithInteger(static_cast<int64_t>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        *out = NSValue::numberWithDouble(d);
        return true;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        *out = NSValue(std::string(s ? s : ""));
        free(s);
        return true;
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        *out = NSValue(std::string(s ? s : ""));
        free(s);
        return true;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        *out = NSValue::dataWithBytes(d, static_cast<size_t>(len));
        free(d);
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        *out = NSValue::dateWithTimeIntervalSince1970(kEpoch2001 + sec + usec / 1e6);
        return true;
    }
    case PLIST_ARRAY: {
        NSArray a;
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            NSValue v;
            if (!fromNode(plist_array_get_item(node, i), &v, depth + 1)) return false;
            a.push_back(v);
        }
        *out = NSValue(std::move(a));
        return true;
    }
    case PLIST_DICT: {
        NSDictionary d;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        while (ok) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                free(key);
                break;
            }
            NSValue v;
            ok = fromNode(val, &v, depth + 1);
            if (ok) d[key ? key : ""] = v;
            free(key);
        }
        free(it);
        if (!ok) return false;
        *out = NSValue(std::move(d));
        return true;
    }
    default: return false;
    }
}

plist_t toNode(const NSValue& v, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (v.kind()) {
    case NSValue::Kind::Bool: return plist_new_bool(v.boolValue());
    case NSValue::Kind::Integer: return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
    case NSValue::Kind::Real: return plist_new_real(v.doubleValue());
    case NSValue::Kind::String: return plist_new_string(v.stringValue().c_str());
    case NSValue::Kind::Data: {
        const auto& d = v.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case NSValue::Kind::Date: {
        double t = v.timeIntervalSince1970() - kEpoch2001;
        double sec = t < 0 ? -static_cast<double>(static_cast<int64_t>(-t)) : static_cast<double>(static_cast<int64_t>(t));
        if (sec > 2147483647.0 || sec < -2147483648.0) return nullptr;
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((t - sec) * 1e6));
    }
    case NSValue::Kind::Array: {
        plist_t a = plist_new_array();
        for (const NSValue& e : *v.arrayValue()) {
            plist_t n = toNode(e, depth + 1);
            if (!n) {
                plist_free(a);
                return nullptr;
            }
            plist_array_append_item(a, n);
        }
        return a;
    }
    case NSValue::Kind::Dictionary: {
        plist_t d = plist_new_dict();
        for (const auto& kv : *v.dictionaryValue()) {
            plist_t n = toNode(kv.second, depth + 1);
            if (!n) {
                plist_free(d);
                return nullptr;
            }
            plist_dict_set_item(d, kv.first.c_str(), n);
        }
        return d;
    }
    default: return nullptr;
    }
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
}  // namespace

bool isPropertyListValue(const NSValue& value) {
    plist_t n = toNode(value, 0);
    if (!n) return false;
    plist_free(n);
    return true;
}

bool propertyListFromData(const std::string& bytes, NSValue* out, std::string* error) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) {
        setError(error, "empty or oversized property list");
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        setError(error, "not a property list");
        return false;
    }
    NSValue v;
    bool ok = fromNode(root, &v, 0);
    plist_free(root);
    if (!ok) {
        setError(error, "unsupported or too deeply nested property list");
        return false;
    }
    *out = v;
    return true;
}

bool propertyListToXML(const NSValue& value, std::string* out, std::string* error) {
    plist_t root = toNode(value, 0);
    if (!root) {
        setError(error, "value has no property-list form");
        return false;
    }
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    plist_free(root);
    if (!xml) {
        setError(error, "could not write XML");
        return false;
    }
    out->assign(xml, len);
    free(xml);
    return true;
}

bool readPropertyListFile(const std::string& path, NSValue* out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        setError(error, std::strerror(errno));
        return false;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return propertyListFromData(bytes, out, error);
}

bool writePropertyListFileAtomically(const std::string& path, const NSValue& value, std::string* error) {
    std::string xml;
    if (!propertyListToXML(value, &xml, error)) return false;
    std::string tmp = path + ".tmp." + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, std::string("cannot create ") + tmp + ": " + std::strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < xml.size()) {
        ssize_t w = write(fd, xml.data() + done, xml.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(w);
    }
    ok = ok && fdatasync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        setError(error, std::string("cannot write ") + path + ": " + std::strerror(errno));
        unlink(tmp.c_str());
    }
    return ok;
}

}  // namespace sdk
