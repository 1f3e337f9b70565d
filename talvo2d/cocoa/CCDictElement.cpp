/*
 * Stores one dictionary key, either a private copy of text or an integer, beside a pointer to its
 * object. A non-null m_szKey marks the element as text-keyed, and both getters test it to refuse
 * the wrong kind. The object is neither retained nor released here; the dictionary does that.
 */
#include "cocoa/CCDictElement.h"

#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"

#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

CCDictElement::CCDictElement(const char* pszKey, CCObject* pObject)
    : m_szKey(nullptr), m_uKeyLength(0), m_iKey(0), m_pObject(pObject) {
    CCAssert(pszKey && std::strlen(pszKey) > 0, "Invalid key value.");
    if (!pszKey) pszKey = "";
    m_szKey = ccStrdup(pszKey);
    if (m_szKey) m_uKeyLength = std::strlen(pszKey);
    std::memset(&hh, 0, sizeof(hh));
}

CCDictElement::CCDictElement(const char* pKey, size_t uLength, CCObject* pObject)
    : m_szKey(nullptr), m_uKeyLength(0), m_iKey(0), m_pObject(pObject) {
    // The extra byte is for the terminator, so getStrKey can hand out a C string. m_uKeyLength
    // leaves it out and still covers bytes behind an embedded zero.
    m_szKey = static_cast<char*>(ccMalloc(uLength + 1));
    if (m_szKey) {
        std::memcpy(m_szKey, pKey, uLength);
        m_szKey[uLength] = '\0';
        m_uKeyLength = uLength;
    }
    std::memset(&hh, 0, sizeof(hh));
}

CCDictElement::CCDictElement(intptr_t iKey, CCObject* pObject)
    : m_szKey(nullptr), m_uKeyLength(0), m_iKey(iKey), m_pObject(pObject) {
    std::memset(&hh, 0, sizeof(hh));
}

CCDictElement::~CCDictElement() { std::free(m_szKey); }

// Scripts can walk a dictionary's elements, so asking for the wrong key
// kind is refused (empty text, key 0) rather than stopping the program.
const char* CCDictElement::getStrKey() const {
    if (!m_szKey) {
        refuseInput("Should not call this function for integer dictionary");
        return "";
    }
    return m_szKey;
}

intptr_t CCDictElement::getIntKey() const {
    if (m_szKey) {
        refuseInput("Should not call this function for string dictionary");
        return 0;
    }
    return m_iKey;
}

NS_CC_END
