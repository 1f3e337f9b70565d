/*
 * Maps text or integer keys to retained objects in a hash table whose elements are also linked in
 * insertion order, which is the order every listing and copy follows. The first store settles the
 * key kind, and later calls with the other kind are refused. Storing retains the object, and
 * removal unlinks the element, releases the object and deletes the element. Copying first asks
 * CCContainerWalkEnds whether the nested containers can be walked at all.
 */
#include "cocoa/CCDictionary.h"
#include "cocoa/CCContainerWalk.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"

#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

// Lookups and insertions use the whole key: text keys by their bytes and
// length, integer keys by their 8 bytes as stored.
#define CC_DICT_FIND_STR(key, out) \
    HASH_FIND(hh, m_pElements, (key).data(), static_cast<unsigned>((key).size()), out)
#define CC_DICT_FIND_INT(key, out) HASH_FIND(hh, m_pElements, &(key), sizeof(intptr_t), out)

CCDictionary::CCDictionary() : m_pElements(nullptr), m_eDictType(kCCDictUnknown) {}

CCDictionary::~CCDictionary() { removeAllObjects(); }

unsigned int CCDictionary::count() { return m_pElements ? HASH_COUNT(m_pElements) : 0; }

CCArray* CCDictionary::allKeys() {
    unsigned int n = count();
    if (n == 0) return nullptr;
    CCArray* pArray = CCArray::createWithCapacity(n);
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(this, pElement) {
        CCObject* pKey;
        // Built from bytes and length, so a key with an embedded zero byte comes back whole.
        if (m_eDictType == kCCDictStr) pKey = new CCString(std::string(pElement->m_szKey, pElement->m_uKeyLength));
        else pKey = new CCInteger(static_cast<int>(pElement->m_iKey));  // cut to 32 bits
        pArray->addObject(pKey);
        // The array holds its own reference by now, so giving up the one from new leaves the array
        // as the key's only owner.
        pKey->release();
    }
    return pArray;
}

CCArray* CCDictionary::allKeysForObject(CCObject* object) {
    // Null is answered only for an empty dictionary; when there are entries but none matches, the
    // caller gets an empty array.
    if (count() == 0) return nullptr;
    CCArray* pArray = CCArray::create();
    CCDictElement* pElement = nullptr;
    CCDICT_FOREACH(this, pElement) {
        // Objects are matched by pointer, so an equal but distinct object does not count.
        if (pElement->m_pObject != object) continue;
        CCObject* pKey;
        if (m_eDictType == kCCDictStr) pKey = new CCString(std::string(pElement->m_szKey, pElement->m_uKeyLength));
        else pKey = new CCInteger(static_cast<int>(pElement->m_iKey));
        pArray->addObject(pKey);
        pKey->release();
    }
    return pArray;
}

CCObject* CCDictionary::objectForKey(const std::string& key) {
    // No key kind is settled yet, so either kind of lookup quietly finds nothing instead of being
    // refused.
    if (m_eDictType == kCCDictUnknown) return nullptr;
    if (m_eDictType != kCCDictStr) {
        refuseInput("this dictionary does not use string as key.");
        return nullptr;
    }
    CCDictElement* pElement = nullptr;
    CC_DICT_FIND_STR(key, pElement);
    return pElement ? pElement->m_pObject : nullptr;
}

CCObject* CCDictionary::objectForKey(intptr_t key) {
    if (m_eDictType == kCCDictUnknown) return nullptr;
    if (m_eDictType != kCCDictInt) {
        refuseInput("this dictionary does not use integer as key.");
        return nullptr;
    }
    CCDictElement* pElement = nullptr;
    CC_DICT_FIND_INT(key, pElement);
    return pElement ? pElement->m_pObject : nullptr;
}

const CCString* CCDictionary::valueForKey(const std::string& key) {
    CCString* pStr = dynamic_cast<CCString*>(objectForKey(key));
    // A missing key and a value that is not a CCString both lead to the fallback, so the answer
    // cannot tell them apart.
    return pStr ? pStr : CCString::create("");
}

const CCString* CCDictionary::valueForKey(intptr_t key) {
    CCString* pStr = dynamic_cast<CCString*>(objectForKey(key));
    return pStr ? pStr : CCString::create("");
}

void CCDictionary::setObject(CCObject* pObject, const std::string& key) {
    if (key.empty() || !pObject) {
        refuseInput("Invalid Argument!");
        return;
    }
    // Nothing in the removals resets the kind: a dictionary emptied by removeAllObjects still
    // accepts only the kind it was first used with.
    if (m_eDictType == kCCDictUnknown) m_eDictType = kCCDictStr;
    if (m_eDictType != kCCDictStr) {
        refuseInput("this dictionary doesn't use string as key.");
        return;
    }
    CCDictElement* pElement = nullptr;
    CC_DICT_FIND_STR(key, pElement);
    // Storing the same object under its key again changes nothing: no extra reference, and the key
    // keeps its place in the order.
    if (pElement && pElement->m_pObject == pObject) return;
    // The new element (its copy of the key) first: without memory for it
    // the dictionary stays as it was.
    CCDictElement* pAdded = new CCDictElement(key.data(), key.size(), pObject);
    if (!pAdded->m_szKey) {
        delete pAdded;
        refuseOutOfMemory("CCDictionary:setObject");
        return;
    }
    // The key moves to the end of the insertion order; the old object
    // lives until the new one is stored.
    CCObject* pOld = pElement ? pElement->m_pObject : nullptr;
    CC_SAFE_RETAIN(pOld);
    if (pElement) removeObjectForElememt(pElement);
    pObject->retain();
    // The table points at the element's own key bytes instead of copying them, so an element must
    // be unlinked before it is deleted.
    HASH_ADD_KEYPTR(hh, m_pElements, pAdded->m_szKey, static_cast<unsigned>(pAdded->m_uKeyLength), pAdded);
    CC_SAFE_RELEASE(pOld);
}

void CCDictionary::setObject(CCObject* pObject, intptr_t key) {
    if (!pObject) {
        refuseInput("Invalid Argument!");
        return;
    }
    if (m_eDictType == kCCDictUnknown) m_eDictType = kCCDictInt;
    if (m_eDictType != kCCDictInt) {
        refuseInput("this dictionary doesn't use integer as key.");
        return;
    }
    CCDictElement* pElement = nullptr;
    CC_DICT_FIND_INT(key, pElement);
    if (!pElement) {
        setObjectUnSafe(pObject, key);
    } else if (pElement->m_pObject != pObject) {
        CCObject* pOld = pElement->m_pObject;
        // The removal drops the dictionary's reference. This one delays the old object's
        // destruction until the key has its new value, so code run by that destructor does not
        // find the key missing.
        pOld->retain();
        removeObjectForElememt(pElement);
        setObjectUnSafe(pObject, key);
        pOld->release();
    }
}

void CCDictionary::removeObjectForKey(const std::string& key) {
    const CCObjectKeptAlive kept(this);
    if (m_eDictType == kCCDictUnknown) return;
    if (m_eDictType != kCCDictStr) {
        refuseInput("this dictionary doesn't use string as its key");
        return;
    }
    if (key.empty()) {
        refuseInput("Invalid Argument!");
        return;
    }
    CCDictElement* pElement = nullptr;
    CC_DICT_FIND_STR(key, pElement);
    // A key that was not found leaves pElement null, which the removal ignores.
    removeObjectForElememt(pElement);
}

void CCDictionary::removeObjectForKey(intptr_t key) {
    const CCObjectKeptAlive kept(this);
    if (m_eDictType == kCCDictUnknown) return;
    if (m_eDictType != kCCDictInt) {
        refuseInput("this dictionary doesn't use integer as its key");
        return;
    }
    CCDictElement* pElement = nullptr;
    CC_DICT_FIND_INT(key, pElement);
    removeObjectForElememt(pElement);
}

// Adds without looking for the key first. The caller must have made sure that the key is absent,
// or the table would hold two elements for it, and that pObject is not null.
void CCDictionary::setObjectUnSafe(CCObject* pObject, intptr_t key) {
    pObject->retain();
    CCDictElement* pElement = new CCDictElement(key, pObject);
    HASH_ADD(hh, m_pElements, m_iKey, sizeof(intptr_t), pElement);
}

void CCDictionary::removeObjectsForKeys(CCArray* pKeyArray) {
    const CCObjectKeptAlive kept(this);
    if (!pKeyArray || pKeyArray->count() == 0) return;
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(pKeyArray, pObj) {
        // Only CCString entries are acted on; others, CCInteger included, are passed over.
        CCString* pStr = dynamic_cast<CCString*>(pObj);
        if (pStr) removeObjectForKey(pStr->m_sString);
    }
}

void CCDictionary::removeObjectForElememt(CCDictElement* pElement) {
    const CCObjectKeptAlive kept(this);
    if (!pElement) return;
    // Unlinked before the release, because the release can run a destructor that comes back to
    // this dictionary, and it must not find an element about to be deleted.
    HASH_DEL(m_pElements, pElement);
    pElement->m_pObject->release();
    delete pElement;
}

void CCDictionary::removeAllObjects() {
    const CCObjectKeptAlive kept(this);
    CCDictElement* pElement = nullptr;
    CCDictElement* tmp = nullptr;
    // tmp holds the next element, read before the body deletes the current one.
    HASH_ITER(hh, m_pElements, pElement, tmp) {
        HASH_DEL(m_pElements, pElement);
        pElement->m_pObject->release();
        delete pElement;
    }
}

CCObject* CCDictionary::randomObject() {
    if (m_eDictType == kCCDictUnknown || !m_pElements) return nullptr;
    // Straight to a random element: no key list to build.
    unsigned int n = count();
    float r = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    // When rand() gives RAND_MAX the quotient is exactly 1, which would index one past the end, so
    // it wraps to 0. With n = 4 and r = 0.6 the product is 2.4, the index 2, and two steps from
    // the head reach the third element.
    if (r >= 1.0f) r = 0.0f;
    unsigned int index = static_cast<unsigned int>(static_cast<float>(n) * r);
    // For large counts float rounding can still bring the product up to n.
    if (index >= n) index = 0;
    CCDictElement* pElement = m_pElements;
    while (index-- > 0) pElement = static_cast<CCDictElement*>(pElement->hh.next);
    return pElement->m_pObject;
}

CCObject* CCDictionary::copyWithZone(CCZone* pZone) {
    CCAssert(pZone == nullptr, "CCDictionary should not be inherited.");
    if (!CCContainerWalkEnds(this, "copy")) return nullptr;
    // Opened only after the look: CCContainerWalkEnds answers true at once while a scope is open,
    // so an earlier scope would switch the check off.
    CCContainerCopyScope scope;
    CCDictionary* pNewDict = new CCDictionary();
    CCDictElement* pElement = nullptr;
    // Elements that cannot be copied are shared, as for arrays.
    if (m_eDictType == kCCDictInt) {
        CCDICT_FOREACH(this, pElement) {
            CCObject* pTmp = CCCopyElement(pElement->m_pObject);
            pNewDict->setObject(pTmp, pElement->m_iKey);
            // setObject took its own reference, so the one received from CCCopyElement is given up
            // here.
            pTmp->release();
        }
    } else if (m_eDictType == kCCDictStr) {
        CCDICT_FOREACH(this, pElement) {
            CCObject* pTmp = CCCopyElement(pElement->m_pObject);
            pNewDict->setObject(pTmp, std::string(pElement->m_szKey, pElement->m_uKeyLength));
            pTmp->release();
        }
    }
    // With no key kind settled neither loop runs, and the copy is empty with its kind still open.
    return pNewDict;
}

void CCDictionary::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

// Takes part in two steps: when emptying, it drops all entries and with them the references they
// held; when listing, it reports each stored object. In other steps it does nothing.
void CCDictionary::heldObjects(CCHeldObjects& held) {
    if (held.step() == CCHeldObjects::kEmptying) {
        removeAllObjects();
        return;
    }
    if (!held.listing()) return;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(this, element) held.held(element->getObject());
}

CCDictionary* CCDictionary::create() {
    CCDictionary* pRet = new CCDictionary();
    pRet->autorelease();
    return pRet;
}

CCDictionary* CCDictionary::createWithDictionary(CCDictionary* srcDict) {
    if (!srcDict) return nullptr;
    CCDictionary* pNewDict = static_cast<CCDictionary*>(srcDict->copy());
    pNewDict->autorelease();
    return pNewDict;
}

NS_CC_END
