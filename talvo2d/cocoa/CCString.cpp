/*
 * Keeps text in a std::string, builds it from C strings, raw bytes or printf-style formats, and
 * converts it to numbers on request. The static creators return autoreleased objects, while
 * copyWithZone returns one that is not. Conversions, compare and copying read up to the first zero
 * byte, whereas isEqual and assignment take the whole text.
 */
#include "cocoa/CCString.h"

#include "cocoa/CCDataVisitor.h"
#include "support/PackageMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

NS_CC_BEGIN

CCString::CCString() : m_sString("") {}

// Null becomes empty text, because std::string may not be built from a null pointer.
CCString::CCString(const char* str) : m_sString(str ? str : "") {}

CCString::CCString(const std::string& str) : m_sString(str) {}

// The copying constructor goes through the zero-terminated text, so it
// stops at the first zero byte (assignment copies the whole text).
CCString::CCString(const CCString& str) : CCObject(), m_sString(str.getCString()) {}

CCString::~CCString() { m_sString.clear(); }

CCString& CCString::operator=(const CCString& other) {
    m_sString = other.m_sString;
    return *this;
}

bool CCString::initWithFormatAndValist(const char* format, va_list ap) {
    char* pBuf = new (std::nothrow) char[kMaxStringLen];
    // The nothrow form reports failure as null, so the caller gets false and the text stays
    // unchanged.
    if (!pBuf) return false;
    std::vsnprintf(pBuf, kMaxStringLen, format, ap);
    m_sString = pBuf;
    delete[] pBuf;
    return true;
}

bool CCString::initWithFormat(const char* format, ...) {
    // Cleared first, so a failed call leaves empty text, not the old one.
    m_sString.clear();
    va_list ap;
    va_start(ap, format);
    bool ok = initWithFormatAndValist(format, ap);
    va_end(ap);
    return ok;
}

int CCString::intValue() const {
    if (length() == 0) return 0;
    // atoi reads a leading number and ignores the rest: "12px" gives 12, "abc" gives 0.
    return std::atoi(m_sString.c_str());
}

unsigned int CCString::uintValue() const {
    if (length() == 0) return 0;
    return static_cast<unsigned int>(std::atoi(m_sString.c_str()));
}

float CCString::floatValue() const {
    if (length() == 0) return 0.0f;
    return static_cast<float>(std::atof(m_sString.c_str()));
}

double CCString::doubleValue() const {
    if (length() == 0) return 0.0;
    return std::atof(m_sString.c_str());
}

// Only empty text, "0" and "false" count as false; the match is exact, so "False" and "0.0" are
// true.
bool CCString::boolValue() const {
    if (length() == 0) return false;
    if (std::strcmp(m_sString.c_str(), "0") == 0 || std::strcmp(m_sString.c_str(), "false") == 0) return false;
    return true;
}

const char* CCString::getCString() const { return m_sString.c_str(); }

unsigned int CCString::length() const { return static_cast<unsigned int>(m_sString.length()); }

// Follows strcmp: 0 means equal, and null compares as empty text.
int CCString::compare(const char* str) const { return std::strcmp(getCString(), str ? str : ""); }

CCObject* CCString::copyWithZone(CCZone* pZone) {
    CCAssert(pZone == nullptr, "CCString should not be inherited.");
    return new CCString(m_sString.c_str());
}

bool CCString::isEqual(const CCObject* pObject) {
    // The cast gives null for a null argument or another type, and both then compare unequal.
    const CCString* pStr = dynamic_cast<const CCString*>(pObject);
    return pStr && m_sString == pStr->m_sString;
}

void CCString::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCString* CCString::create(const std::string& str) {
    CCString* pRet = new CCString(str);
    pRet->autorelease();
    return pRet;
}

CCString* CCString::createWithData(const unsigned char* pData, unsigned long nLen) {
    if (!pData) return nullptr;
    // The extra byte holds the terminator, as the data need not end in one.
    char* pStr = static_cast<char*>(std::malloc(nLen + 1));
    if (!pStr) return nullptr;
    std::memcpy(pStr, pData, nLen);
    pStr[nLen] = '\0';
    CCString* pRet = create(pStr);  // the text ends at the first zero byte
    std::free(pStr);
    return pRet;
}

// If the work buffer cannot be allocated, the result is an empty string, not null.
CCString* CCString::createWithFormat(const char* format, ...) {
    CCString* pRet = create("");
    va_list ap;
    va_start(ap, format);
    pRet->initWithFormatAndValist(format, ap);
    va_end(ap);
    return pRet;
}

NS_CC_END
