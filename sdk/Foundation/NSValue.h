#ifndef SDK_FOUNDATION_NSVALUE_H
#define SDK_FOUNDATION_NSVALUE_H

#include "Foundation/CGGeometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NSValue;
// Property-list containers: values are copied, nested containers shared
// and never changed in place.
typedef std::vector<NSValue> NSArray;
typedef std::map<std::string, NSValue> NSDictionary;

// One value of a property list, a user-info dictionary or a drawable
// description: nil, number (bool, integer, real), string, data, date,
// array, dictionary, or a boxed geometry value. It plays NSNumber,
// NSString, NSData, NSDate, NSArray, NSDictionary and NSValue at once;
// the accessors convert the way those classes do.
class NSValue {
public:
    enum class Kind { Nil, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Point, Size, Rect };

    NSValue();
    NSValue(const char* s);
    NSValue(const std::string& s);
    NSValue(NSArray a);
    NSValue(NSDictionary d);

    static NSValue numberWithBool(bool b);
    static NSValue numberWithInteger(int64_t i);
    static NSValue numberWithInt(int i) { return numberWithInteger(i); }
    static NSValue numberWithDouble(double d);
    static NSValue numberWithFloat(float f) { return numberWithDouble(f); }
    static NSValue stringWithUTF8String(const std::string& s) { return NSValue(s); }
    static NSValue dataWithBytes(const void* bytes, size_t length);
    // Seconds since 1 January 1970.
    static NSValue dateWithTimeIntervalSince1970(double seconds);
    static NSValue valueWithCGPoint(CGPoint p);
    static NSValue valueWithCGSize(CGSize s);
    static NSValue valueWithCGRect(CGRect r);

    Kind kind() const { return m_eKind; }
    bool isNil() const { return m_eKind == Kind::Nil; }
    bool isNumber() const { return m_eKind == Kind::Bool || m_eKind == Kind::Integer || m_eKind == Kind::Real; }

    // Numbers convert between each other; strings are parsed the way
    // the platform parses them ("YES", "true", leading digits); anything
    // else gives 0 / false.
    bool boolValue() const;
    int intValue() const;
    int64_t integerValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // The string itself, a number's decimal form, or "" for other kinds.
    std::string stringValue() const;
    const std::vector<uint8_t>& dataValue() const;
    double timeIntervalSince1970() const;
    // Null when the value is not of that kind.
    const NSArray* arrayValue() const;
    const NSDictionary* dictionaryValue() const;
    CGPoint CGPointValue() const;
    CGSize CGSizeValue() const;
    CGRect CGRectValue() const;

    // Looks a key up when this is a dictionary; nil otherwise.
    const NSValue& objectForKey(const std::string& key) const;

    bool operator==(const NSValue& o) const;
    bool operator!=(const NSValue& o) const { return !(*this == o); }

    static const NSValue& nil();

private:
    Kind m_eKind;
    bool m_bBool = false;
    int64_t m_lInteger = 0;
    double m_dReal = 0;
    CGRect m_tRect;  // also holds points (origin) and sizes (size)
    std::shared_ptr<const std::string> m_pString;
    std::shared_ptr<const std::vector<uint8_t>> m_pData;
    std::shared_ptr<const NSArray> m_pArray;
    std::shared_ptr<const NSDictionary> m_pDictionary;
};

#endif
