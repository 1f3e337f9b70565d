#ifndef TALVO2D_COCOA_CCSTRING_H
#define TALVO2D_COCOA_CCSTRING_H

#include "cocoa/CCObject.h"

#include <cstdarg>
#include <string>

NS_CC_BEGIN

// The engine's text value: property-list leaves, dictionary keys and
// printf-style formatted text, with numeric conversions on demand.
class CC_DLL CCString : public CCObject {
public:
    CCString();
    CCString(const char* str);
    CCString(const std::string& str);
    CCString(const CCString& str);
    ~CCString() override;

    CCString& operator=(const CCString& other);

    bool initWithFormatAndValist(const char* format, va_list ap) __attribute__((format(printf, 2, 0)));
    bool initWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    const char* getCString() const;
    unsigned int length() const;
    int compare(const char* str) const;

    CCObject* copyWithZone(CCZone* pZone) override;
    bool isEqual(const CCObject* pObject) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    static CCString* create(const std::string& str);
    static CCString* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static CCString* createWithData(const unsigned char* pData, unsigned long nLen);
    // Reads the file through the file utilities; defined apart
    // (CCStringFile.cpp) so that plain strings do not need them.
    static CCString* createWithContentsOfFile(const char* pszFileName);

    std::string m_sString;
};

// Size of the work buffer formatted text is built in; longer output is
// cut at this many bytes including the terminator.
#define kMaxStringLen (1024 * 100)

#define CCStringMake(str) talvo2d::CCString::create(str)
#define ccs CCStringMake

NS_CC_END

#endif
