#ifndef TALVO2D_COCOA_CCDICTELEMENT_H
#define TALVO2D_COCOA_CCDICTELEMENT_H

#include "cocoa/CCObject.h"

#include <cstdint>
#include "support/HashTable.h"

NS_CC_BEGIN

class CCDictionary;

// One entry of a CCDictionary: its key (text or integer), its object and
// the hash-table handle that links it in insertion order.
class CC_DLL CCDictElement {
public:
    CCDictElement(const char* pszKey, CCObject* pObject);
    CCDictElement(intptr_t iKey, CCObject* pObject);
    ~CCDictElement();

    const char* getStrKey() const;
    intptr_t getIntKey() const;
    CCObject* getObject() const { return m_pObject; }

private:
    // A text key of the given byte length (it may hold zero bytes). Its
    // copy is null when the allocator refused it: the dictionary then
    // refuses the call and deletes the element.
    CCDictElement(const char* pKey, size_t uLength, CCObject* pObject);

    // The whole key, whatever its length (a fixed field would cut long
    // keys and make them unreachable); empty for integer keys.
    char* m_szKey;
    size_t m_uKeyLength;
    intptr_t m_iKey;
    CCObject* m_pObject;

public:
    UT_hash_handle hh;

    friend class CCDictionary;
};

NS_CC_END

#endif
