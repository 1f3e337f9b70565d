#ifndef SDK_FOUNDATION_PROPERTYLIST_H
#define SDK_FOUNDATION_PROPERTYLIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Property lists as a plain value tree, read from XML or binary files and
// written as XML, over libplist.
namespace sdk {

// Containers nested deeper than this are neither read nor written: the
// readers and writers recurse, files come from downloaded packages, and a
// dictionary that holds itself would never end.
constexpr int kPropertyListMaxDepth = 256;

struct PlistValue {
    enum class Kind { Dictionary, Array, String, Integer, Real, Boolean, Date, Data };

    Kind kind = Kind::String;
    std::string string;       // String; the bytes of Data
    int64_t integer = 0;      // Integer
    double real = 0;          // Real; seconds since 2001-01-01 for Date
    bool boolean = false;     // Boolean
    std::vector<std::pair<std::string, PlistValue>> entries;  // Dictionary, in file order
    std::vector<PlistValue> items;                            // Array

    static PlistValue makeString(std::string s) {
        PlistValue v;
        v.kind = Kind::String;
        v.string = std::move(s);
        return v;
    }
    static PlistValue makeDictionary() {
        PlistValue v;
        v.kind = Kind::Dictionary;
        return v;
    }
    static PlistValue makeArray() {
        PlistValue v;
        v.kind = Kind::Array;
        return v;
    }
    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Boolean; }
    // A number as the platform's number-to-text writes it: integers in
    // decimal, booleans as 1 and 0, reals in the shortest text that reads
    // back as the same value.
    std::string numberText() const;
    const PlistValue* find(const std::string& key) const;
};

// Parses XML or binary property-list bytes. False for anything else.
bool parsePropertyList(const uint8_t* data, size_t length, PlistValue& out);

// Why a parse failed.
enum class PlistParseError { None, NotAPropertyList, Unsupported };
// The same, for callers that report failures or must not guess: strict
// refuses node kinds the tree has no form for (instead of reading them as
// empty data). error (when given) says why a parse failed: Unsupported
// for such kinds and for nesting deeper than the reader allows.
bool parsePropertyList(const uint8_t* data, size_t length, PlistValue& out, bool strict, PlistParseError* error);
// Reads a property-list file (at most maxBytes long).
bool readPropertyListFile(const std::string& path, PlistValue& out, size_t maxBytes = size_t(64) << 20);
// The value as an XML property list.
bool serializePropertyListXML(const PlistValue& value, std::string& out);
// Writes an XML property list to path atomically.
bool writePropertyListFile(const std::string& path, const PlistValue& value);

}  // namespace sdk

#endif
