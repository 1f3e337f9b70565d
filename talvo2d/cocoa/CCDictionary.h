#ifndef TALVO2D_COCOA_CCDICTIONARY_H
#define TALVO2D_COCOA_CCDICTIONARY_H

#include "cocoa/CCDictElement.h"
#include "cocoa/CCObject.h"

#include <string>

// Walks a dictionary in insertion order. The next element is fetched
// before the body runs, so the body may remove the element it visits.
#define CCDICT_FOREACH(__dict__, __el__)                                                          \
    for (talvo2d::CCDictElement* __cc_next =                                                      \
             ((__el__) = (talvo2d::ccDictForeachTarget(__dict__) ? (__dict__)->m_pElements : nullptr)) \
                 ? static_cast<talvo2d::CCDictElement*>((__el__)->hh.next) : nullptr;             \
         (__el__) != nullptr;                                                                     \
         (__el__) = __cc_next,                                                                    \
         __cc_next = __cc_next ? static_cast<talvo2d::CCDictElement*>(__cc_next->hh.next) : nullptr)

NS_CC_BEGIN

// The walk tests the dictionary for null through this call, so that a walk
// over `this` inside a member function is not a comparison of `this` with
// null (which the compiler may fold away and warns about).
template <typename T>
inline T* ccDictForeachTarget(T* dict) {
    return dict;
}

class CCArray;
class CCString;

// Maps text or integer keys (never both) to retained objects; iteration
// follows insertion order.
class CC_DLL CCDictionary : public CCObject {
public:
    CCDictionary();
    ~CCDictionary() override;

    unsigned int count();
    CCArray* allKeys();
    CCArray* allKeysForObject(CCObject* object);

    CCObject* objectForKey(const std::string& key);
    CCObject* objectForKey(intptr_t key);
    const CCString* valueForKey(const std::string& key);
    const CCString* valueForKey(intptr_t key);

    void setObject(CCObject* pObject, const std::string& key);
    void setObject(CCObject* pObject, intptr_t key);

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeObjectsForKeys(CCArray* pKeyArray);
    void removeObjectForElememt(CCDictElement* pElement);
    void removeAllObjects();

    CCObject* randomObject();

    CCObject* copyWithZone(CCZone* pZone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;
    void heldObjects(CCHeldObjects& held) override;

    static CCDictionary* create();
    static CCDictionary* createWithDictionary(CCDictionary* srcDict);
    // Property lists through the file utilities; defined apart
    // (CCDictionaryFile.cpp) so that plain dictionaries do not need them.
    static CCDictionary* createWithContentsOfFile(const char* pFileName);
    static CCDictionary* createWithContentsOfFileThreadSafe(const char* pFileName);
    bool writeToFile(const char* fullPath);

    enum CCDictType { kCCDictUnknown = 0, kCCDictStr, kCCDictInt };

    // First element in insertion order (the hash table's head).
    CCDictElement* m_pElements;
    CCDictType m_eDictType;

private:
    void setObjectUnSafe(CCObject* pObject, intptr_t key);
};

NS_CC_END

#endif
