/*
 * Implements a tagged value: m_eKind says which member holds the payload, and the accessors test
 * it, giving a zero, empty or null result for kinds they do not convert. Strings, data, arrays and
 * dictionaries sit behind shared pointers to const, so copying a value shares its payload instead
 * of duplicating it. Text becomes a number through parseNumber, and reals and parsed text become
 * integers through saturate, which clamps what does not fit.
 */
#include "Foundation/NSValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

NSValue::NSValue() : m_eKind(Kind::Nil) {}
// A null pointer becomes an empty string, not nil.
NSValue::NSValue(const char* s) : m_eKind(Kind::String), m_pString(std::make_shared<std::string>(s ? s : "")) {}
NSValue::NSValue(const std::string& s) : m_eKind(Kind::String), m_pString(std::make_shared<std::string>(s)) {}
NSValue::NSValue(NSArray a) : m_eKind(Kind::Array), m_pArray(std::make_shared<NSArray>(std::move(a))) {}
NSValue::NSValue(NSDictionary d)
    : m_eKind(Kind::Dictionary), m_pDictionary(std::make_shared<NSDictionary>(std::move(d))) {}

NSValue NSValue::numberWithBool(bool b) {
    NSValue v;
    v.m_eKind = Kind::Bool;
    v.m_bBool = b;
    return v;
}

NSValue NSValue::numberWithInteger(int64_t i) {
    NSValue v;
    v.m_eKind = Kind::Integer;
    v.m_lInteger = i;
    return v;
}

NSValue NSValue::numberWithDouble(double d) {
    NSValue v;
    v.m_eKind = Kind::Real;
    v.m_dReal = d;
    return v;
}

NSValue NSValue::dataWithBytes(const void* bytes, size_t length) {
    NSValue v;
    v.m_eKind = Kind::Data;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A null pointer gives empty data whatever length says.
    v.m_pData = std::make_shared<std::vector<uint8_t>>(p, p + (p ? length : 0));
    return v;
}

NSValue NSValue::dateWithTimeIntervalSince1970(double seconds) {
    NSValue v;
    v.m_eKind = Kind::Date;
    // Dates share m_dReal with reals and only the kind tells them apart, so doubleValue of a date
    // is 0.
    v.m_dReal = seconds;
    return v;
}

NSValue NSValue::valueWithCGPoint(CGPoint p) {
    NSValue v;
    v.m_eKind = Kind::Point;
    v.m_tRect.origin = p;
    return v;
}

NSValue NSValue::valueWithCGSize(CGSize s) {
    NSValue v;
    v.m_eKind = Kind::Size;
    v.m_tRect.size = s;
    return v;
}

NSValue NSValue::valueWithCGRect(CGRect r) {
    NSValue v;
    v.m_eKind = Kind::Rect;
    v.m_tRect = r;
    return v;
}

namespace {
// Numbers out of a string: leading white space, then what strtod reads.
double parseNumber(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // "12abc" gives 12; "abc" leaves end at the start and gives 0, as does "nan".
    if (end == p || std::isnan(d)) return 0;
    return d;
}

// Casting a double outside the int64_t range is undefined, so both ends are tested first. The
// limit is 2^63, one above the largest int64_t. Fractions are cut toward zero: -2.7 gives -2.
int64_t saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}
}  // namespace

bool NSValue::boolValue() const {
    switch (m_eKind) {
    case Kind::Bool: return m_bBool;
    case Kind::Integer: return m_lInteger != 0;
    case Kind::Real: return m_dReal != 0;
    case Kind::String: {
        // The platform looks at the first character after white space
        // and an optional sign or leading zeros: Y, y, T, t or 1-9.
        const std::string& s = *m_pString;
        // " -0012" passes the space, the sign and the zeros, stops at 1 and is true; "0.5" stops
        // at the point and is false.
        size_t i = s.find_first_not_of(" \t\n\r");
        if (i == std::string::npos) return false;
        if (s[i] == '+' || s[i] == '-') ++i;
        while (i < s.size() && s[i] == '0') ++i;
        // Reached by text that is only a sign, zeros or both, such as "-" or "000".
        if (i >= s.size()) return false;
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

int64_t NSValue::integerValue() const {
    switch (m_eKind) {
    case Kind::Bool: return m_bBool ? 1 : 0;
    case Kind::Integer: return m_lInteger;
    case Kind::Real: return saturate(m_dReal);
    case Kind::String: return saturate(parseNumber(*m_pString));
    default: return 0;
    }
}

// Clamps instead of wrapping: 3000000000 gives 2147483647.
int NSValue::intValue() const {
    int64_t v = integerValue();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double NSValue::doubleValue() const {
    switch (m_eKind) {
    case Kind::Bool: return m_bBool ? 1 : 0;
    case Kind::Integer: return static_cast<double>(m_lInteger);
    case Kind::Real: return m_dReal;
    case Kind::String: return parseNumber(*m_pString);
    default: return 0;
    }
}

std::string NSValue::stringValue() const {
    switch (m_eKind) {
    case Kind::String: return *m_pString;
    case Kind::Bool: return m_bBool ? "1" : "0";
    case Kind::Integer: return std::to_string(m_lInteger);
    case Kind::Real: {
        char buf[64];
        // Seventeen digits are enough to read the same double back; 0.1 prints as
        // 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", m_dReal);
        return buf;
    }
    default: return "";
    }
}

const std::vector<uint8_t>& NSValue::dataValue() const {
    // Static, so the returned reference stays valid for kinds that hold no data.
    static const std::vector<uint8_t> empty;
    return m_eKind == Kind::Data ? *m_pData : empty;
}

double NSValue::timeIntervalSince1970() const { return m_eKind == Kind::Date ? m_dReal : 0; }

// The pointer leads into the shared payload and is usable only while some copy of this value keeps
// that alive.
const NSArray* NSValue::arrayValue() const { return m_eKind == Kind::Array ? m_pArray.get() : nullptr; }
const NSDictionary* NSValue::dictionaryValue() const {
    return m_eKind == Kind::Dictionary ? m_pDictionary.get() : nullptr;
}

// A rectangle also answers for its origin and its size, but a point or a size alone gives a zero
// rectangle from CGRectValue.
CGPoint NSValue::CGPointValue() const { return m_eKind == Kind::Point || m_eKind == Kind::Rect ? m_tRect.origin : CGPointZero; }
CGSize NSValue::CGSizeValue() const { return m_eKind == Kind::Size || m_eKind == Kind::Rect ? m_tRect.size : CGSizeZero; }
CGRect NSValue::CGRectValue() const { return m_eKind == Kind::Rect ? m_tRect : CGRectZero; }

const NSValue& NSValue::nil() {
    static const NSValue n;
    return n;
}

// An absent key and a value that is not a dictionary both give the static nil, so lookups can be
// chained through nested dictionaries without a check at each step.
const NSValue& NSValue::objectForKey(const std::string& key) const {
    if (m_eKind != Kind::Dictionary) return nil();
    auto it = m_pDictionary->find(key);
    return it == m_pDictionary->end() ? nil() : it->second;
}

// Numbers compare across their kinds, so true equals 1 and 1.0, but no number equals the string
// "1". Containers compare element by element through this same operator.
bool NSValue::operator==(const NSValue& o) const {
    if (isNumber() && o.isNumber()) {
        if (m_eKind == Kind::Real || o.m_eKind == Kind::Real) return doubleValue() == o.doubleValue();
        // With no real on either side the comparison stays in int64_t, because large integers lose
        // digits as doubles: 9007199254740993 would become 9007199254740992.
        return integerValue() == o.integerValue();
    }
    if (m_eKind != o.m_eKind) return false;
    switch (m_eKind) {
    case Kind::Nil: return true;
    case Kind::String: return *m_pString == *o.m_pString;
    case Kind::Data: return *m_pData == *o.m_pData;
    case Kind::Date: return m_dReal == o.m_dReal;
    case Kind::Array: return *m_pArray == *o.m_pArray;
    case Kind::Dictionary: return *m_pDictionary == *o.m_pDictionary;
    case Kind::Point: return CGPointEqualToPoint(m_tRect.origin, o.m_tRect.origin);
    case Kind::Size: return CGSizeEqualToSize(m_tRect.size, o.m_tRect.size);
    case Kind::Rect: return CGRectEqualToRect(m_tRect, o.m_tRect);
    default: return false;
    }
}
